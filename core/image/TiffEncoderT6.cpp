#include "core/image/TiffEncoderT6.h"

#include <cstdarg>
#include <cstring>
#include <memory>
#include <string>

#include <tiffio.h>

#include "core/foundation/Env.h"

namespace {

// A growing byte buffer that libtiff writes to, seeks in and reads back while it closes.
struct SMemoryFile {
  std::vector<uint8_t>* pData;
  uint64_t nPos = 0;
};

tmsize_t ReadProc(thandle_t h, void* pOut, tmsize_t n) {
  auto* file = static_cast<SMemoryFile*>(h);
  const uint64_t nSize = file->pData->size();
  const uint64_t nLeft = file->nPos < nSize ? nSize - file->nPos : 0;
  const uint64_t nCopy = static_cast<uint64_t>(n) < nLeft ? static_cast<uint64_t>(n) : nLeft;
  if (nCopy) std::memcpy(pOut, file->pData->data() + file->nPos, nCopy);
  file->nPos += nCopy;
  return static_cast<tmsize_t>(nCopy);
}

tmsize_t WriteProc(thandle_t h, void* pIn, tmsize_t n) {
  auto* file = static_cast<SMemoryFile*>(h);
  if (n < 0) return -1;
  const uint64_t nEnd = file->nPos + static_cast<uint64_t>(n);
  if (nEnd > file->pData->size()) file->pData->resize(nEnd);
  if (n) std::memcpy(file->pData->data() + file->nPos, pIn, static_cast<size_t>(n));
  file->nPos = nEnd;
  return n;
}

toff_t SeekProc(thandle_t h, toff_t nOffset, int nWhence) {
  auto* file = static_cast<SMemoryFile*>(h);
  const uint64_t nBase = nWhence == SEEK_CUR ? file->nPos : nWhence == SEEK_END ? file->pData->size() : 0;
  file->nPos = nBase + nOffset;
  return file->nPos;
}

int CloseProc(thandle_t) { return 0; }

toff_t SizeProc(thandle_t h) { return static_cast<SMemoryFile*>(h)->pData->size(); }

int MapProc(thandle_t, void**, toff_t*) { return 0; }

void UnmapProc(thandle_t, void*, toff_t) {}

// libtiff's messages would go to stderr; the encoder reports failures through its last error.
int Quiet(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct STiffCloser {
  void operator()(TIFF* p) const { TIFFClose(p); }
};

struct SOptionsFree {
  void operator()(TIFFOpenOptions* p) const { TIFFOpenOptionsFree(p); }
};

// Rows are packed eight pixels a byte, leftmost pixel in the top bit; the low bits of a row's
// last byte stay 0. Fits the line of an A4 page at 600 dpi without allocating.
constexpr size_t kStackLineBuffer = 1032;

void PackRow(const uint8_t* pRow, int nCols, uint8_t* pLine) {
  const size_t nBytes = (static_cast<size_t>(nCols) + 7) / 8;
  std::memset(pLine, 0, nBytes);
  for (int x = 0; x < nCols; ++x)
    if (pRow[x] != 0) pLine[x >> 3] |= static_cast<uint8_t>(0x80u >> (x & 7));
}

}  // namespace

TiffEncoderT6::TiffEncoderT6() { SetClassName("TiffEncoderT6"); }

bool TiffEncoderT6::EncodeToMemory(const cv::Mat& image, int nDPI, std::vector<uint8_t>& out) {
  if (image.channels() != 1) return SetLastError(eInvalidState, "channels %d not valid", image.channels());
  if (image.depth() != CV_8U) return SetLastError(eInvalidState, "Depth %d not valid", image.depth());

  out.clear();
  SMemoryFile file{&out};
  std::unique_ptr<TIFFOpenOptions, SOptionsFree> options(TIFFOpenOptionsAlloc());
  if (!options) return SetLastError(eOutOfMemory, "TIFFOpenOptionsAlloc failed");
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Quiet, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Quiet, nullptr);
  // "l": little-endian whatever the machine, as page files and the PDF writer expect "II*".
  std::unique_ptr<TIFF, STiffCloser> tiff(TIFFClientOpenExt("G4 page", "wl", &file, ReadProc, WriteProc, SeekProc,
                                                            CloseProc, SizeProc, MapProc, UnmapProc, options.get()));
  if (!tiff) return SetLastError(eInvalidState, "TIFFOpen %s failed", "memory");
  TIFF* t = tiff.get();

  if (nDPI != 0) {
    TIFFSetField(t, TIFFTAG_XRESOLUTION, static_cast<double>(nDPI));
    TIFFSetField(t, TIFFTAG_YRESOLUTION, static_cast<double>(nDPI));
  }
  TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
  TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  const uint32_t nCols = static_cast<uint32_t>(image.cols);
  const uint32_t nRows = static_cast<uint32_t>(image.rows);
  bool bSet =
      TIFFSetField(t, TIFFTAG_IMAGEWIDTH, nCols) && TIFFSetField(t, TIFFTAG_IMAGELENGTH, nRows) &&
      TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1) && TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4) &&
      TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK) && TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1) &&
      TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) && TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, nRows);
  if (!bSet) return SetLastError(eInvalidState, "TIFFSetField failed");

  const size_t nLineSize = static_cast<size_t>(TIFFScanlineSize(t)) + 32;
  uint8_t stackLine[kStackLineBuffer];
  std::vector<uint8_t> heapLine;
  uint8_t* pLine = stackLine;
  if (nLineSize > kStackLineBuffer) {
    heapLine.resize(nLineSize);
    pLine = heapLine.data();
  }
  for (int y = 0; y < image.rows; ++y) {
    PackRow(image.ptr<uint8_t>(y), image.cols, pLine);
    if (TIFFWriteScanline(t, pLine, static_cast<uint32_t>(y), 0) != 1)
      return SetLastError(eInvalidState, "TIFFWriteScanline line:%d failed", y);
  }
  // The strip is coded and the directory written here; libtiff refuses an image of zero size.
  if (TIFFWriteDirectory(t) != 1) return SetLastError(eInvalidState, "TIFFWriteDirectory failed");
  tiff.reset();
  return true;
}

bool TiffEncoderT6::writeLibTiff(const cv::Mat& image, const char* szPath, int nDPI, CEnv* pEnv) {
  std::vector<uint8_t> data;
  if (!EncodeToMemory(image, nDPI, data)) return false;
  CEnv* env = pEnv ? pEnv : CEnv::Default();
  if (env->WriteBytesToFile(szPath ? szPath : "", data) != kEnvOk)
    return SetLastError(eInvalidState, "TIFFOpen %s failed", szPath ? szPath : "");
  return true;
}
