#include "core/pdf/ImageHeader.h"

#include <cstring>

#include "core/pdf/TiffMemoryStream.h"

namespace {

// Deflate codes at best 258 repeated bytes in two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;
constexpr size_t kPngHeaderEnd = 26;     // signature, IHDR length and type, width .. colour type
constexpr size_t kBmpCoreHeaderSize = 12;  // OS/2 header with 16-bit sides
constexpr size_t kBmpShortHeaderSize = 16;  // OS/2 2.x header cut after the bit count
constexpr size_t kBmpInfoHeaderSize = 40;   // Windows info header and its longer versions
constexpr size_t kBmpInfoHeaderEnd = 34;    // up to the compression field of the info header
constexpr uint32_t kBmpRGB = 0;
constexpr uint32_t kBmpBitfields = 3;

uint32_t BigEndian32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | p[2] << 8 | p[3]; }
uint32_t Little16(const uint8_t* p) { return uint32_t{p[0]} | uint32_t{p[1]} << 8; }
uint32_t Little24(const uint8_t* p) { return Little16(p) | uint32_t{p[2]} << 16; }
uint32_t Little32(const uint8_t* p) { return Little24(p) | uint32_t{p[3]} << 24; }

bool StartsWith(std::span<const uint8_t> data, const char* szSignature, size_t nOffset = 0) {
  const size_t n = std::strlen(szSignature);
  return data.size() >= nOffset + n && std::memcmp(data.data() + nOffset, szSignature, n) == 0;
}

bool ReadJpeg(std::span<const uint8_t> data, SImageHeader& header) {
  size_t nPos = 2;
  while (nPos + 4 <= data.size()) {
    if (data[nPos] != 0xFF) return false;
    const uint8_t marker = data[nPos + 1];
    if (marker == 0xFF) {  // fill byte
      ++nPos;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      nPos += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image or scan before any frame header
    const size_t nSegment = size_t{data[nPos + 2]} << 8 | data[nPos + 3];
    if (nSegment < 2) return false;
    // Start-of-frame markers C0..CF, except C4 (Huffman tables), C8 (reserved), CC (arithmetic).
    if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
      if (nSegment < 8 || nPos + 9 > data.size()) return false;
      header.nHeight = uint32_t{data[nPos + 5]} << 8 | data[nPos + 6];
      header.nWidth = uint32_t{data[nPos + 7]} << 8 | data[nPos + 8];
      return true;
    }
    nPos += 2 + nSegment;
  }
  return false;
}

bool ReadPng(std::span<const uint8_t> data, SImageHeader& header) {
  if (data.size() < kPngHeaderEnd || !StartsWith(data, "IHDR", 12)) return false;
  header.nWidth = BigEndian32(&data[16]);
  header.nHeight = BigEndian32(&data[20]);
  const uint32_t nBits = data[24];
  uint32_t nChannels = 0;
  switch (data[25]) {
    case 0: case 3: nChannels = 1; break;
    case 4: nChannels = 2; break;
    case 2: nChannels = 3; break;
    case 6: nChannels = 4; break;
    default: return false;
  }
  if (nBits == 0 || nBits > 16 || header.nWidth > INT32_MAX || header.nHeight > INT32_MAX) return false;
  // The filtered rows are what the compressed stream holds: a row's bytes plus its filter byte.
  const uint64_t nRowBytes = (uint64_t{header.nWidth} * nChannels * nBits + 7) / 8 + 1;
  return nRowBytes * header.nHeight <= data.size() * kDeflateMaxRatio;
}

bool ReadBmp(std::span<const uint8_t> data, SImageHeader& header) {
  if (data.size() < 14 + 4) return false;
  const uint32_t nPixelOffset = Little32(&data[10]);
  const uint32_t nInfoSize = Little32(&data[14]);
  uint32_t nBits = 0;
  uint32_t nCompression = kBmpRGB;
  if (nInfoSize == kBmpCoreHeaderSize) {
    if (data.size() < 14 + kBmpCoreHeaderSize) return false;
    header.nWidth = Little16(&data[18]);
    header.nHeight = Little16(&data[20]);
    nBits = Little16(&data[24]);
  } else {
    if (nInfoSize < kBmpShortHeaderSize || data.size() < kBmpInfoHeaderEnd) return false;
    const int32_t nWidth = static_cast<int32_t>(Little32(&data[18]));
    const int32_t nHeight = static_cast<int32_t>(Little32(&data[22]));  // negative: rows top-down
    if (nWidth <= 0 || nHeight == 0 || nHeight == INT32_MIN) return false;
    header.nWidth = static_cast<uint32_t>(nWidth);
    header.nHeight = static_cast<uint32_t>(nHeight < 0 ? -nHeight : nHeight);
    nBits = Little16(&data[28]);
    if (nInfoSize >= kBmpInfoHeaderSize) nCompression = Little32(&data[30]);
  }
  if (nBits != 1 && nBits != 4 && nBits != 8 && nBits != 16 && nBits != 24 && nBits != 32) return false;
  if (nCompression != kBmpRGB && nCompression != kBmpBitfields) return true;  // run lengths: no bound
  const uint64_t nRowBytes = (uint64_t{header.nWidth} * nBits + 31) / 32 * 4;
  return nPixelOffset <= data.size() && nRowBytes * header.nHeight <= data.size() - nPixelOffset;
}

bool ReadTiff(std::span<const uint8_t> data, SImageHeader& header) {
  CTiffMemoryStream stream(data);
  TiffHandle tiff = stream.Open("image header", "rm");
  if (!tiff) return false;
  uint16_t nBits = 1;
  uint16_t nSamples = 1;
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &nBits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &nSamples);
  // Scans and photos have at most four samples of at most 16 bits; wider ones would multiply
  // the memory the size check allows.
  if (nBits == 0 || nBits > 16 || nSamples == 0 || nSamples > 4) return false;
  return TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &header.nWidth) == 1 &&
         TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &header.nHeight) == 1;
}

// RIFF container: "RIFF", size, "WEBP", then the first chunk's type and size at 12 and 16.
bool ReadWebP(std::span<const uint8_t> data, SImageHeader& header) {
  constexpr size_t kChunk = 20;
  if (StartsWith(data, "VP8X", 12)) {  // extended: canvas size minus one, 24 bits each
    if (data.size() < kChunk + 10) return false;
    header.nWidth = Little24(&data[kChunk + 4]) + 1;
    header.nHeight = Little24(&data[kChunk + 7]) + 1;
    return true;
  }
  if (StartsWith(data, "VP8 ", 12)) {  // lossy: frame tag, start code 9D 01 2A, 14-bit sides
    if (data.size() < kChunk + 10 || data[kChunk + 3] != 0x9D || data[kChunk + 4] != 0x01 ||
        data[kChunk + 5] != 0x2A)
      return false;
    header.nWidth = Little16(&data[kChunk + 6]) & 0x3FFF;
    header.nHeight = Little16(&data[kChunk + 8]) & 0x3FFF;
    return true;
  }
  if (StartsWith(data, "VP8L", 12)) {  // lossless: signature 2F, then 14-bit sides minus one
    if (data.size() < kChunk + 5 || data[kChunk] != 0x2F) return false;
    const uint32_t nBits = Little32(&data[kChunk + 1]);
    header.nWidth = (nBits & 0x3FFF) + 1;
    header.nHeight = (nBits >> 14 & 0x3FFF) + 1;
    return true;
  }
  return false;
}

}  // namespace

enImageFormat SniffImageFormat(std::span<const uint8_t> data) {
  if (StartsWith(data, "\xFF\xD8\xFF")) return enImageFormat::eJPEG;
  if (StartsWith(data, "\x89PNG\r\n\x1A\n")) return enImageFormat::ePNG;
  if (StartsWith(data, "BM")) return enImageFormat::eBMP;
  if (data.size() >= 4 && (std::memcmp(data.data(), "II*\0", 4) == 0 || std::memcmp(data.data(), "MM\0*", 4) == 0))
    return enImageFormat::eTIFF;
  if (StartsWith(data, "RIFF") && StartsWith(data, "WEBP", 8)) return enImageFormat::eWebP;
  // A file-type box: size, "ftyp", then the major brand.
  if (StartsWith(data, "ftyp", 4) && data.size() >= 12) {
    for (const char* szBrand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1"})
      if (StartsWith(data, szBrand, 8)) return enImageFormat::eHEIF;
  }
  return enImageFormat::eUnknown;
}

bool ReadImageHeader(std::span<const uint8_t> data, SImageHeader& header) {
  header = {};
  header.format = SniffImageFormat(data);
  bool bRead = false;
  switch (header.format) {
    case enImageFormat::eJPEG: bRead = ReadJpeg(data, header); break;
    case enImageFormat::ePNG: bRead = ReadPng(data, header); break;
    case enImageFormat::eBMP: bRead = ReadBmp(data, header); break;
    case enImageFormat::eTIFF: bRead = ReadTiff(data, header); break;
    case enImageFormat::eWebP: bRead = ReadWebP(data, header); break;
    case enImageFormat::eHEIF: case enImageFormat::eUnknown: break;
  }
  return bRead && header.nWidth != 0 && header.nHeight != 0;
}

bool IsJpegCutShort(std::span<const uint8_t> data) {
  if (SniffImageFormat(data) != enImageFormat::eJPEG) return false;
  size_t nPos = 2;
  // The segments before the scan carry their lengths (an embedded thumbnail's end marker among them).
  while (nPos + 4 <= data.size()) {
    if (data[nPos] != 0xFF) return false;
    const uint8_t marker = data[nPos + 1];
    if (marker == 0xFF || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      nPos += marker == 0xFF ? 1 : 2;
      continue;
    }
    if (marker == 0xD9) return false;
    if (marker == 0xDA) break;
    nPos += 2 + (size_t{data[nPos + 2]} << 8 | data[nPos + 3]);
  }
  if (nPos + 4 > data.size()) return false;
  // Scan data stuff every 0xFF byte, so the end marker is the only 0xFF 0xD9 after the scan begins.
  for (size_t i = nPos + 2; i + 1 < data.size(); ++i)
    if (data[i] == 0xFF && data[i + 1] == 0xD9) return false;
  return true;
}
