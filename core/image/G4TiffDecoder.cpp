#include "core/image/G4TiffDecoder.h"

#include <cstring>
#include <memory>
#include <vector>

#include "core/pdf/TiffMemoryStream.h"

namespace {

// Pages beyond this are not ours: a damaged header must not make us allocate gigabytes.
constexpr uint32_t kMaxSide = 65535;

}  // namespace

bool DecodeBilevelTiff(std::span<const uint8_t> data, cv::Mat& image) {
  if (data.size() < 8) return false;
  CTiffMemoryStream stream(data);
  TiffHandle tiff = stream.Open("G4 page", "rm");
  if (!tiff) return false;
  uint32_t nWidth = 0, nHeight = 0;
  uint16_t nBits = 1, nSamples = 1, nPhotometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &nWidth);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &nHeight);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &nBits);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &nSamples);
  TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &nPhotometric);
  if (nBits != 1 || nSamples != 1 || nWidth == 0 || nHeight == 0 || nWidth > kMaxSide || nHeight > kMaxSide)
    return false;
  const tmsize_t nLineSize = TIFFScanlineSize(tiff.get());
  if (nLineSize < static_cast<tmsize_t>((nWidth + 7) / 8)) return false;
  std::vector<uint8_t> line(static_cast<size_t>(nLineSize));
  // A set bit is white under black-is-zero and black under white-is-zero.
  const uint8_t nSet = nPhotometric == PHOTOMETRIC_MINISBLACK ? 255 : 0;
  cv::Mat decoded(static_cast<int>(nHeight), static_cast<int>(nWidth), CV_8UC1);
  for (uint32_t y = 0; y < nHeight; ++y) {
    if (TIFFReadScanline(tiff.get(), line.data(), y, 0) != 1) return false;
    uint8_t* pRow = decoded.ptr<uint8_t>(static_cast<int>(y));
    for (uint32_t x = 0; x < nWidth; ++x)
      pRow[x] = (line[x >> 3] & (0x80u >> (x & 7))) ? nSet : static_cast<uint8_t>(255 - nSet);
  }
  image = decoded;
  return true;
}
