// Writing page files: new originals, edited versions, black-and-white pages and native documents.
#include <limits>
#include <new>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/image/ScannedPageContainer.h"
#include "core/image/TiffEncoderT6.h"

namespace {

// Resolution recorded in both directions for pages stored through WritePageCut.
constexpr int kCutDPI = 200;

// Width, height and resolution are 16-bit header fields: 70000 columns is refused here rather than
// stored as 4464.
bool FitsU16(int nValue) { return nValue >= 0 && nValue <= std::numeric_limits<uint16_t>::max(); }

}  // namespace

bool CScannedPageContainer::WriteWholeFile(const char* szPath, std::span<const uint8_t> original,
                                           std::span<const uint8_t> edited) {
  // The complete file goes to path + ".TMP" and replaces the page file in one rename after a sync.
  SetFilePath(szPath);
  m_bTmpSave = 1;
  // The header goes first and must already carry the sizes of both spans, since its data sizes
  // locate the versions; an empty edited span adds nothing.
  const auto header = m_ImageScanedPageFileHeader.ToBytes();
  if (!OpenWrite(0)) return false;
  if (!Write(header.data(), PageFileFormat::kHeaderSize) ||
      !Write(original.data(), static_cast<uint32_t>(original.size())) ||
      !Write(edited.data(), static_cast<uint32_t>(edited.size())))
    return Abort();
  return Close();
}

bool CScannedPageContainer::StoreVersion(const char* szPath, bool bOriginal, std::span<const uint8_t> encoded,
                                         const char* szOperation) {
  if (bOriginal) return WriteWholeFile(szPath, encoded, {});
  // The edited version sits behind the stored original: keep the original's bytes and size, take
  // everything else from the held header the caller prepared.
  const _ImageScanedPageFileHeader held = m_ImageScanedPageFileHeader;
  std::vector<uint8_t> original;
  bool bEdited = false;
  if (!ReadVersion(szPath, true, original, &bEdited, szOperation)) {
    m_ImageScanedPageFileHeader = held;
    return false;
  }
  // Only the original's size comes from the file: a stored original of 50000 bytes and a new
  // edited version of 30000 give sizes 50000 and 30000, written in that order.
  const uint32_t nOriginalSize = m_ImageScanedPageFileHeader.m_nSizePageData;
  m_ImageScanedPageFileHeader = held;
  m_ImageScanedPageFileHeader.m_nSizePageData = nOriginalSize;
  m_ImageScanedPageFileHeader.m_nSizePageData2 = static_cast<uint32_t>(encoded.size());
  return WriteWholeFile(szPath, original, encoded);
}

bool CScannedPageContainer::WritePage(const char* szPath, bool bOriginal, const cv::Mat& image, int nColorMode,
                                      int nDPIx, int nDPIy) {
  // An empty matrix is error 7 before any encoding or file access.
  if (image.empty() || image.cols == 0 || image.rows == 0)
    return SetLastError(eInvalidData, "WritePage failed. Image NULL. cols:%d, rows:%d, channels:%d", image.cols,
                        image.rows, image.channels());
  if (!FitsU16(image.cols) || !FitsU16(image.rows) || !FitsU16(nDPIx) || !FitsU16(nDPIy))
    return SetLastError(eInvalidData, "WritePage Bild zu gross. cols:%d, rows:%d, DPI:%d/%d", image.cols, image.rows,
                        nDPIx, nDPIy);
  // An explicit mode decides; -1 keeps the held one, and a black-and-white page stays one.
  const bool bBlackWhite =
      nColorMode == eColorModeBlackWhite ||
      (nColorMode == -1 && !bOriginal && m_ImageScanedPageFileHeader.m_ColorMode == eColorModeBlackWhite);
  // Black-and-white pages get one resolution: nDPIx is used for both directions and nDPIy is
  // dropped.
  if (bBlackWhite) return WritePageSW(szPath, bOriginal, image, nDPIx);

  std::vector<uint8_t> jpeg;
  // The JPEG quality is read from the device configuration at each write.
  const int nQuality = DeviceConfigStorage().m_Configdata.JPG_Quality;
  try {
    if (!cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, nQuality}))
      return SetLastError(eFailed, "WritePage imencode failed");
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "WritePage imencode cv Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return SetLastError(eFailed, "WritePage imencode bad_alloc Exception  %s", e.what());
  }

  auto& h = m_ImageScanedPageFileHeader;
  // A new original starts as a fresh scanned page without an edited version; an edited version
  // keeps direction, contrast and brightness from the held header, so the page is read first.
  if (bOriginal) {
    h.m_FileType = ePageFileScanned;
    h.nDirection = 0;
    h.m_ColorMode = eColorModeOriginal;
    h.nContrast = 100;
    h.nBrightness = 100;
    h.m_nSizePageData = static_cast<uint32_t>(jpeg.size());
    h.m_nSizePageData2 = 0;
  }
  // The explicit mode overrides the original's default 3: an original written with mode 5 stores
  // 5, while -1 keeps 3 for an original and the held mode for an edited version.
  if (nColorMode != -1) h.m_ColorMode = static_cast<int16_t>(nColorMode);
  h.nWidth = static_cast<uint16_t>(image.cols);
  h.nHeight = static_cast<uint16_t>(image.rows);
  h.nDPIx = static_cast<uint16_t>(nDPIx);
  h.nDPIy = static_cast<uint16_t>(nDPIy);
  return StoreVersion(szPath, bOriginal, jpeg, "WritePage");
}

bool CScannedPageContainer::WritePageSW(const char* szPath, bool bOriginal, const cv::Mat& image, int nDPI) {
  if (!FitsU16(image.cols) || !FitsU16(image.rows) || !FitsU16(nDPI))
    return SetLastError(eInvalidData, "WritePageSW Bild zu gross. cols:%d, rows:%d, DPI:%d", image.cols, image.rows,
                        nDPI);
  TiffEncoderT6 encoder;
  std::vector<uint8_t> tiff;
  // The encoder wants one channel of 8-bit data, any non-zero pixel white; its error is taken over
  // by this container.
  if (!encoder.EncodeToMemory(image, nDPI, tiff)) return SetLastError(encoder);

  auto& h = m_ImageScanedPageFileHeader;
  if (bOriginal) {
    h.m_FileType = ePageFileScanned;
    h.nDirection = 0;
    h.nContrast = 100;
    h.nBrightness = 100;
    h.m_nSizePageData = static_cast<uint32_t>(tiff.size());
    h.m_nSizePageData2 = 0;
  }
  // Mode 2 is set for both versions, so a colour page whose edited version is written here becomes
  // a black-and-white page.
  h.m_ColorMode = eColorModeBlackWhite;
  h.nWidth = static_cast<uint16_t>(image.cols);
  h.nHeight = static_cast<uint16_t>(image.rows);
  h.nDPIx = h.nDPIy = static_cast<uint16_t>(nDPI);
  return StoreVersion(szPath, bOriginal, tiff, "WritePageSW");
}

bool CScannedPageContainer::WritePageCut(const char* szPath, const cv::Mat& image, int x1, int y1, int x2, int y2,
                                         int x3, int y3, int x4, int y4) {
  const int corners[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  // The corners go into the held header first, each as 16 bits; WritePage does not touch aCorners,
  // so they reach the file.
  for (int i = 0; i < 8; ++i) m_ImageScanedPageFileHeader.aCorners[i] = static_cast<int16_t>(corners[i]);
  return WritePage(szPath, true, image, eColorModeOriginal, kCutDPI, kCutDPI);
}

bool CScannedPageContainer::WriteNativeDocFile(const char* szPath, int nDocumentType,
                                               std::span<const uint8_t> document) {
  // A zeroed header: corners, size, resolution and direction 0; any document type other than PDF
  // is stored as the native-other kind.
  m_ImageScanedPageFileHeader = {};
  auto& h = m_ImageScanedPageFileHeader;
  const bool bPDF = nDocumentType == eDocumentTypePDF;
  h.m_ColorMode = bPDF ? eColorModeNativePDF : eColorModeNativeOther;
  h.m_FileType = bPDF ? ePageFileNativePDF : ePageFileNativeOther;
  h.m_nSizePageData = static_cast<uint32_t>(document.size());
  return WriteWholeFile(szPath, document, {});
}

bool CScannedPageContainer::WriteNativeDocFile(const char* szPath, int nDocumentType, const char* szSource) {
  std::vector<uint8_t> document;
  // A null source or an unreadable file is a file error.
  if (szSource == nullptr || pEnv()->ReadFileToBytes(szSource, &document) != kEnvOk)
    return SetLastError(eFailed,
                        "WriteNativeDocFile File kann nicht ge\xF6"
                        "ffnet werden");
  // The header's data size is 32-bit, so larger files are refused rather than stored with a
  // truncated size.
  if (document.size() > std::numeric_limits<uint32_t>::max())
    return SetLastError(eTooLong, "WriteNativeDocFile Datei zu gross. Size:%zu", document.size());
  return WriteNativeDocFile(szPath, nDocumentType, std::span<const uint8_t>(document));
}
