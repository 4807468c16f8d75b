// Windows bitmaps of an image, in a file or in memory.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"

namespace {

// The 14-byte file header plus the 40-byte info header that BuildBitmap writes, so pixel data
// starts right after them unless a palette follows.
constexpr uint32_t kHeadersSize = 54;
// 256 palette entries of four bytes each (blue, green, red, reserved), used only for 8-bit output.
constexpr uint32_t kGreyPaletteSize = 256 * 4;

// Bitmap fields are little-endian, so the low byte goes first.
void PutBitmapU16(uint8_t* p, uint16_t n) {
  p[0] = static_cast<uint8_t>(n);
  p[1] = static_cast<uint8_t>(n >> 8);
}

// Written as two 16-bit halves, low half first.
void PutBitmapU32(uint8_t* p, uint32_t n) {
  PutBitmapU16(p, static_cast<uint16_t>(n));
  PutBitmapU16(p + 2, static_cast<uint16_t>(n >> 16));
}

// The whole bitmap: headers, a grey palette for 8 bits (so that ordinary readers show one
// channel as grey), then the rows from the last to the first, each padded to 4 bytes.
std::vector<uint8_t> BuildBitmap(const cv::Mat& image, int nBitsPerPixel, bool bMargins) {
  // Bytes per row, one per channel since only 8-bit depth reaches here; e.g. 101 columns of 3
  // channels give 303.
  const uint32_t nRowBytes = static_cast<uint32_t>(image.cols * image.channels());
  // Rounds up to a multiple of 4: 303 becomes 304, while 100 grey pixels stay 100.
  const uint32_t nPaddedRow = (nRowBytes + 3) & ~3u;
  const uint32_t nPalette = nBitsPerPixel == 8 ? kGreyPaletteSize : 0;
  // Pixels start at 54 without a palette and at 1078 with the grey palette.
  const uint32_t nPixelOffset = kHeadersSize + nPalette;
  // Zero-filled, so row padding and the header fields not set below (compression, image size,
  // resolution, colour counts) stay zero.
  std::vector<uint8_t> bitmap(nPixelOffset + size_t(nPaddedRow) * image.rows, 0);
  uint8_t* p = bitmap.data();
  p[0] = 'B';
  p[1] = 'M';
  PutBitmapU32(p + 2, static_cast<uint32_t>(bitmap.size()));
  PutBitmapU32(p + 10, nPixelOffset);
  PutBitmapU32(p + 14, 40);
  PutBitmapU32(p + 18, static_cast<uint32_t>(image.cols));
  // A positive height, as here, marks the rows as stored bottom-up.
  PutBitmapU32(p + 22, static_cast<uint32_t>(image.rows));
  PutBitmapU16(p + 26, 1);
  PutBitmapU16(p + 28, static_cast<uint16_t>(nBitsPerPixel));
  // Entry i gets blue, green and red all equal to i; the fourth byte stays zero.
  for (uint32_t i = 0; i < nPalette / 4; ++i) std::memset(p + kHeadersSize + i * 4, static_cast<int>(i), 3);
  // Source row y lands at bitmap row rows-1-y, so image row 0 ends up last in the buffer.
  for (int y = 0; y < image.rows; ++y)
    std::memcpy(p + nPixelOffset + size_t(nPaddedRow) * (image.rows - 1 - y), image.ptr(y), nRowBytes);
  // Margins blacken the outer frame: the first and last stored rows fully, and the first and last
  // pixel of every other row; on four channels only the first three bytes of each end pixel are
  // cleared.
  if (bMargins) {
    const int nPixelBytes = image.channels() == 1 ? 1 : 3;
    for (int y = 0; y < image.rows; ++y) {
      uint8_t* pRow = p + nPixelOffset + size_t(nPaddedRow) * y;
      if (y == 0 || y == image.rows - 1) {
        std::memset(pRow, 0, nRowBytes);
      } else {
        std::memset(pRow, 0, nPixelBytes);
        std::memset(pRow + nRowBytes - image.channels(), 0, nPixelBytes);
      }
    }
  }
  return bitmap;
}

}  // namespace

// Converts a four-channel image to BGR in the caller's own Mat before writing, so the caller sees
// the changed image afterwards.
bool CImageManager::ToBitmap(cv::Mat& image, const char* szPath) {
  int nBits = 0;
  switch (image.channels()) {
    case 4:
      Tracer().Write(41, "ToBitmap File Bittiefe:%d, Image Mat cols:%d, rows:%d, Channels:%d", -1, image.cols,
                     image.rows, image.channels());
      cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
      nBits = 24;
      break;
    case 3: nBits = 24; break;
    case 1: nBits = 8; break;
    default: return SetLastError(eInvalidData, "ToBitmap Bittiefe ungueltig. channels:%d", image.channels());
  }
  // The depth is checked only after any conversion; anything but 8-bit channels is refused.
  if (image.depth() != CV_8U) return SetLastError(eInvalidData, "ToBitmap Bittiefe ungueltig. channels:%d", image.channels());
  const std::vector<uint8_t> bitmap = BuildBitmap(image, nBits, false);
  Tracer().Write(41, "ToBitmap File Bittiefe:%d, Size:%d, Image Mat cols:%d, rows:%d, isContinuous:%d %s", nBits,
                 int(bitmap.size()), image.cols, image.rows, image.isContinuous(), szPath ? szPath : "");
  // A null path yields EINVAL without touching the file system.
  const EnvErrno nErr = szPath ? m_pEnv->WriteBytesToFile(szPath, bitmap) : EINVAL;
  if (nErr != kEnvOk) return SetLastError(eFailed, "ToBitmap fopen %s failed errno:%d", szPath ? szPath : "", nErr);
  return true;
}

// The buffer comes from malloc and must be released by the caller with free; on every failure the
// outputs stay null and zero.
bool CImageManager::ToBitmap(const cv::Mat& image, uint8_t** ppOut, int* pnSize, int nBitsPerPixel, bool bMargins) {
  *ppOut = nullptr;
  *pnSize = 0;
  if (image.empty()) return SetLastError(eNotFound, "CImageManager::ToBitmap Image leer");
  // Asking for 32 bits on a three-channel image quietly falls back to 24, so nWanted becomes 3.
  if (nBitsPerPixel == 32 && image.channels() == 3) nBitsPerPixel = 24;
  const int nWanted = nBitsPerPixel / 8;
  if (nBitsPerPixel != 32 && nBitsPerPixel != 24 && nBitsPerPixel != 8)
    return SetLastError(eFailed, "ToBitmap Bittiefe:%d, Channels:%d. must 4", nBitsPerPixel, image.channels());
  // The channel count must equal bits divided by 8: 8 needs 1, 24 needs 3, 32 needs 4.
  if (image.channels() != nWanted || image.depth() != CV_8U)
    return SetLastError(eFailed, "ToBitmap Bittiefe:%d, Channels:%d. must %d", nBitsPerPixel, image.channels(), nWanted);
  const std::vector<uint8_t> bitmap = BuildBitmap(image, nBitsPerPixel, bMargins);
  // Copied out of the vector because the vector is freed on return.
  uint8_t* pBuffer = static_cast<uint8_t*>(malloc(bitmap.size()));
  if (pBuffer == nullptr) return SetLastError(eOutOfMemory, "ToBitmap malloc %d failed", int(bitmap.size()));
  std::memcpy(pBuffer, bitmap.data(), bitmap.size());
  Tracer().Write(11, "ToBitmap malloc Memory:%p, Size:%d muss manuell freigegeben werden", static_cast<void*>(pBuffer),
                 int(bitmap.size()));
  Tracer().Write(41, "ToBitmap Bittiefe:%d, Size:%d, Image Mat cols:%d, rows:%d, isContinuous:%d, Margins:%d",
                 nBitsPerPixel, int(bitmap.size()), image.cols, image.rows, image.isContinuous(), bMargins);
  *ppOut = pBuffer;
  *pnSize = static_cast<int>(bitmap.size());
  return true;
}
