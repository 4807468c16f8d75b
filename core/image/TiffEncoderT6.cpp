#include "core/image/TiffEncoderT6.h"

#include <cstring>
#include <memory>
#include <string>

#include "core/foundation/Env.h"
#include "core/pdf/TiffMemoryStream.h"

namespace {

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
  CTiffMemoryStream stream(out);
  // "l": little-endian whatever the machine, as page files and the PDF writer expect "II*".
  TiffHandle tiff = stream.Open("G4 page", "wl");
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
