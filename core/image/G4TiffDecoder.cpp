/*
 * Decodes a one-bit TIFF held in memory into an 8-bit one-channel page, reading it through an
 * in-memory stream one scanline at a time. All header fields are read and checked (bit depth,
 * samples, non-zero size, pixel limit, page size) before the output image is allocated. Each
 * packed scanline is then expanded bit by bit, most significant bit first.
 */
#include "core/image/G4TiffDecoder.h"

#include <vector>

#include "core/pdf/TiffMemoryStream.h"

namespace {

// A page turned by a quarter after its original was stored keeps the original's data but the
// header of the turned version.
bool FitsPageSize(uint32_t nWidth, uint32_t nHeight, cv::Size pageSize) {
  // An empty page size means the caller knows no size, so every size passes.
  if (pageSize.empty()) return true;
  const auto nPageWidth = static_cast<uint32_t>(pageSize.width);
  const auto nPageHeight = static_cast<uint32_t>(pageSize.height);
  // Example: a header of 2480x3508 accepts a TIFF of 2480x3508 or of 3508x2480 and nothing else.
  return (nWidth == nPageWidth && nHeight == nPageHeight) || (nWidth == nPageHeight && nHeight == nPageWidth);
}

}  // namespace

cv::Mat DecodeBilevelTiff(std::span<const uint8_t> data, cv::Size pageSize, SDecodeStatus& status) {
  // Every early return that sets no result leaves this reset status, so nothing from an earlier
  // call shows through.
  status = {};
  // Eight bytes is the size of a TIFF header; anything shorter cannot be opened.
  if (data.size() < 8) return {};
  CTiffMemoryStream stream(data);
  TiffHandle tiff = stream.Open("G4 page", "rm");
  if (!tiff) return {};
  uint32_t nWidth = 0, nHeight = 0;
  // TIFFGetField leaves a variable untouched when its tag is absent, so a missing photometric tag
  // counts as white-is-zero.
  uint16_t nBits = 1, nSamples = 1, nPhotometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &nWidth);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &nHeight);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &nBits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &nSamples);
  TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &nPhotometric);
  if (nBits != 1 || nSamples != 1 || nWidth == 0 || nHeight == 0) return {};
  if (!CheckPixelLimit(nWidth, nHeight, status)) return {};
  if (!FitsPageSize(nWidth, nHeight, pageSize)) {
    status.result = SDecodeStatus::eWrongSize;
    return {};
  }
  const tmsize_t nLineSize = TIFFScanlineSize(tiff.get());
  // The scanline must hold one bit per pixel rounded up to bytes (width 10 needs 2 bytes), or the
  // bit indexing below would read past the buffer.
  if (nLineSize < static_cast<tmsize_t>((nWidth + 7) / 8)) return {};
  std::vector<uint8_t> line(static_cast<size_t>(nLineSize));
  // A set bit is white under black-is-zero and black under white-is-zero.
  const uint8_t nSet = nPhotometric == PHOTOMETRIC_MINISBLACK ? 255 : 0;
  cv::Mat decoded(static_cast<int>(nHeight), static_cast<int>(nWidth), CV_8UC1);
  for (uint32_t y = 0; y < nHeight; ++y) {
    // TIFFReadScanline returns 1 on success; one failed line discards the whole page.
    if (TIFFReadScanline(tiff.get(), line.data(), y, 0) != 1) return {};
    uint8_t* pRow = decoded.ptr<uint8_t>(static_cast<int>(y));
    // Pixel x lies in byte x>>3 under mask 0x80>>(x&7): x=10 reads byte 1 with mask 0x20.
    for (uint32_t x = 0; x < nWidth; ++x)
      pRow[x] = (line[x >> 3] & (0x80u >> (x & 7))) ? nSet : static_cast<uint8_t>(255 - nSet);
  }
  status.result = SDecodeStatus::eDecoded;
  return decoded;
}
