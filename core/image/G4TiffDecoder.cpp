#include "core/image/G4TiffDecoder.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <vector>

#include <tiffio.h>

namespace {

struct SMemoryView {
  std::span<const uint8_t> data;
  uint64_t nPos = 0;
};

tmsize_t ReadProc(thandle_t h, void* pOut, tmsize_t n) {
  auto* view = static_cast<SMemoryView*>(h);
  const uint64_t nLeft = view->nPos < view->data.size() ? view->data.size() - view->nPos : 0;
  const uint64_t nCopy = static_cast<uint64_t>(n) < nLeft ? static_cast<uint64_t>(n) : nLeft;
  if (nCopy) std::memcpy(pOut, view->data.data() + view->nPos, nCopy);
  view->nPos += nCopy;
  return static_cast<tmsize_t>(nCopy);
}

tmsize_t WriteProc(thandle_t, void*, tmsize_t) { return -1; }

toff_t SeekProc(thandle_t h, toff_t nOffset, int nWhence) {
  auto* view = static_cast<SMemoryView*>(h);
  const uint64_t nBase = nWhence == SEEK_CUR ? view->nPos : nWhence == SEEK_END ? view->data.size() : 0;
  view->nPos = nBase + nOffset;
  return view->nPos;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t h) { return static_cast<SMemoryView*>(h)->data.size(); }

int MapProc(thandle_t, void**, toff_t*) { return 0; }

void UnmapProc(thandle_t, void*, toff_t) {}

int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct STiffCloser {
  void operator()(TIFF* p) const { TIFFClose(p); }
};

struct SOptionsFree {
  void operator()(TIFFOpenOptions* p) const { TIFFOpenOptionsFree(p); }
};

// Pages beyond this are not ours: a damaged header must not make us allocate gigabytes.
constexpr uint32_t kMaxSide = 65535;

}  // namespace

bool DecodeBilevelTiff(std::span<const uint8_t> data, cv::Mat& image) {
  if (data.size() < 8) return false;
  SMemoryView view{data};
  std::unique_ptr<TIFFOpenOptions, SOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return false;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  std::unique_ptr<TIFF, STiffCloser> tiff(TIFFClientOpenExt("G4 page", "rm", &view, ReadProc, WriteProc, SeekProc,
                                                            CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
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
