// Native documents in the stack, the current image exchanged as encoded bytes, and stored
// documents that arrive in the background.
#include <cstring>
#include <memory>
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"
#include "core/image/ImageDecoder.h"

namespace {

// Names handed in by the host or another device must stay inside the document folder.
bool IsNameInsideDocumentFolder(const char* szName) {
  // A null pointer or an empty name is refused before any string is built, so a missing name never
  // reaches the folder path.
  if (szName == nullptr || *szName == '\0') return false;
  const std::string sName = szName;
  // Refuses "." and "..", any name containing a slash or backslash, and names of kMaxPath
  // characters or more; for example "b.doc" passes while "x/b.doc" fails, so the name always names
  // one entry directly inside the folder.
  return sName != "." && sName != ".." && sName.find_first_of("/\\") == std::string::npos &&
         sName.size() < CImageManager::kMaxPath;
}

// Copies nSize bytes into a buffer from ExternDataAlloc and hands its ownership to the caller
// through ppOut and pnSize; if allocation fails the outputs are left untouched and false is
// returned.
bool HandOutExtern(const uint8_t* pData, size_t nSize, uint8_t** ppOut, int* pnSize) {
  uint8_t* pBuffer = static_cast<uint8_t*>(ExternDataAlloc(nSize));
  if (pBuffer == nullptr) return false;
  std::memcpy(pBuffer, pData, nSize);
  *ppOut = pBuffer;
  *pnSize = static_cast<int>(nSize);
  return true;
}

}  // namespace

// Makes the document at szPath page 1 of the stack: the format and current page are set first,
// then the document is written as page 1's cut file; the page count is taken from the caller only
// when the write succeeded.
bool CImageManager::LoadNativeDocFile(const char* szPath, enDocumentType type, uint32_t nPageCount) {
  m_AktDocument.SetAktDocFormat(type);
  m_nAktPage = 1;
  CScannedPageContainer page(m_pEnv);
  if (!page.WriteNativeDocFile(sFilenameOrgCutFile(1).c_str(), type, szPath)) {
    // The container's own error is recorded first, then a call-specific invalid-data error with
    // the path.
    SetLastError(page);
    return SetLastError(eInvalidData, "LoadNativeDocFile ScannedPageContainer AddPDF failed. %s", szPath ? szPath : "");
  }
  m_nPages = nPageCount;
  return true;
}

// Same as the path variant, but a null buffer or a size of zero or less fails before the container
// is touched.
bool CImageManager::LoadNativeDocFile(const uint8_t* pData, int nSize, enDocumentType type, uint32_t nPageCount) {
  m_AktDocument.SetAktDocFormat(type);
  m_nAktPage = 1;
  CScannedPageContainer page(m_pEnv);
  if (pData == nullptr || nSize <= 0 ||
      !page.WriteNativeDocFile(sFilenameOrgCutFile(1).c_str(), type, {pData, static_cast<size_t>(nSize)})) {
    SetLastError(page);
    return SetLastError(eInvalidData, "LoadNativeDocFile ScannedPageContainer AddPDF Memory failed.  Size:%d", nSize);
  }
  m_nPages = nPageCount;
  return true;
}

bool CImageManager::LoadFromMemory(const uint8_t* pData, int nSize) {
  CImageLockGuard lock(*this, "LoadFromMemory");
  Tracer().Write(41, "LoadFromMemory size:%d", nSize);
  SDecodeStatus status;
  cv::Mat image;
  if (pData != nullptr && nSize > 0)
    image = CImageDecoder::Decode({pData, static_cast<size_t>(nSize)}, cv::IMREAD_UNCHANGED, status);
  // An empty result whose status is not "undecodable" goes through ReportDecodeFailure; only
  // undecodable bytes, or no input at all, get the plain invalid-data error below.
  if (image.empty() && !status.IsUndecodable()) return ReportDecodeFailure(*this, status, "LoadFromMemory imdecode");
  if (image.empty()) return SetLastError(eInvalidData, "LoadFromMemory imdecode failed. Size: %d", nSize);
  try {
    // Only four-channel images are reduced to BGR; one- and three-channel images are kept as
    // decoded.
    if (image.channels() == 4) cv::cvtColor(image, image, cv::COLOR_BGRA2BGR);
  } catch (const std::bad_alloc& e) {
    return SetLastError(eOutOfMemory, "LoadFromMemory imdecode  bad_alloc Exception  %s", e.what());
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "LoadFromMemory imdecode  cv Exception %s", e.what());
  }
  // The current image is replaced only after decoding and conversion succeeded, so any failure
  // leaves the previous image in place.
  m_Image = image;
  Tracer().Write(41, "LoadFromMemory cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows, m_Image.channels());
  return true;
}

bool CImageManager::StoreToMemory(uint8_t** ppData, int* pnSize) {
  *ppData = nullptr;
  *pnSize = 0;
  // Native documents are not encoded from m_Image: outside the scan stack page 1 of the open
  // document is copied, inside it page 1's stored file is read.
  if (m_AktDocument.AktDocFormat() != eDocumentTypeScan) {
    Tracer().Write(41, "StoreToMemory m_EditMode:%d, AktDocFormat:%d", m_EditMode, m_AktDocument.AktDocFormat());
    if (m_EditMode != eEditScannedPages) {
      const uint8_t* pImage = nullptr;
      _DocumentContainerPageHeader page;
      // The byte count comes from page 1's header (m_nImageSize), and HandOutExtern gives the
      // caller its own copy.
      if (!m_AktDocument.GetPageData(1, &pImage, nullptr, &page) ||
          !HandOutExtern(pImage, page.m_nImageSize, ppData, pnSize))
        return SetLastError(eInvalidData, "StoreToMemory GetPageData failed");
      return true;
    }
    // In the scan stack the current page is reset to 1 and the buffer ReadPage fills is passed to
    // the caller unchanged.
    m_nAktPage = 1;
    CScannedPageContainer page(m_pEnv);
    uint8_t* pDocument = nullptr;
    uint32_t nDocument = 0;
    int nWidth = 0;
    int nHeight = 0;
    if (!page.ReadPage(sFilenameOrgCutFile(1).c_str(), true, &pDocument, &nDocument, &nWidth, &nHeight, 0, 0, nullptr))
      return SetLastError(page);
    *ppData = pDocument;
    *pnSize = static_cast<int>(nDocument);
    return true;
  }
  // Scanned documents hand out the current image, which must exist.
  if (m_Image.empty())
    return SetLastError(eInvalidData, "StoreToMemory failed. Image NULL. cols:%d, rows:%d, channels:%d", m_Image.cols,
                        m_Image.rows, m_Image.channels());
  Tracer().Write(41, "StoreToMemory cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows, m_Image.channels());
  std::vector<uint8_t> jpeg;
  try {
    // The JPEG quality comes from the device configuration, unlike the fixed quality used for the
    // other JPEG outputs.
    if (!cv::imencode(".jpg", m_Image, jpeg, {cv::IMWRITE_JPEG_QUALITY, DeviceConfigStorage().m_Configdata.JPG_Quality})) {
      Tracer().Write(3, "StoreToMemory imencode failed");
      // An encoding failure returns false without setting a last error.
      return false;
    }
  } catch (const cv::Exception& e) {
    Tracer().Write(3, "StoreToMemory imencode failed %s", e.what());
    return false;
  }
  // The encoded bytes are copied into an ExternDataAlloc buffer, which the caller must release.
  if (!HandOutExtern(jpeg.data(), jpeg.size(), ppData, pnSize))
    return SetLastError(eOutOfMemory, "StoreToMemory ExternDataAlloc %d failed", int(jpeg.size()));
  Tracer().Write(11, "StoreToMemory malloc Memory:%p, Size:%d muss manuell freigegeben werden",
                 static_cast<void*>(*ppData), *pnSize);
  return true;
}

bool CImageManager::LoadYuv420888(const uint8_t* pData, int nWidth, int nHeight) {
  CImageLockGuard lock(*this, "LoadYuv420888");
  Tracer().Write(41, "LoadYuv420888 Image width:%d, height:%d", nWidth, nHeight);
  // With at most 2^28 pixels the frame holds at most 2^28 * 3 / 2 = 402,653,184 bytes, well below
  // INT_MAX (2,147,483,647).
  constexpr int64_t kMaxPixels = int64_t{1} << 28;  // the frame's byte count stays far inside an int
  // Both dimensions must be even because the chroma plane has half the width and half the height;
  // a 640x480 frame is read as 720 rows of 640 bytes.
  if (pData == nullptr || nWidth <= 0 || nHeight <= 0 || nWidth % 2 != 0 || nHeight % 2 != 0 ||
      int64_t{nWidth} * nHeight > kMaxPixels)
    return SetLastError(eInvalidData, "LoadYuv420888 ungueltiges Format width:%d, height:%d", nWidth, nHeight);
  // The changed flag is set before conversion, so it stays set even when the conversion below
  // fails.
  m_bAktDocChanged = true;
  // The camera's frame: the Y plane, then the chroma samples interleaved V, U (NV21). The converted
  // image owns its pixels, so the caller's buffer is not referred to after the call.
  const cv::Mat frame(nHeight * 3 / 2, nWidth, CV_8UC1, const_cast<uint8_t*>(pData));
  try {
    cv::Mat image;
    cv::cvtColor(frame, image, cv::COLOR_YUV2BGR_NV21);
    m_Image = image;
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "LoadYuv420888 %s", e.what());
  }
  return true;
}

// Checks an arriving document by opening it with its access key, stores it under szFileName when
// requested, then writes its stamp.
bool CImageManager::BackgroudDocLoaded(const uint8_t* pData, uint32_t nSize, uint32_t nAccessKey,
                                       const char* szFileName, enBackgroundDocLoadedMode mode) {
  const DeviceConfig& config = DeviceConfigStorage().m_Configdata;
  Tracer().Write(41, "BackgroudDocLoaded Start nAccessKey:%d, DokumenteLocalApp:%d, enBackgroundDocLoadedMode:%d, sFilename:%s",
                 nAccessKey, config.DokumenteLocalApp, mode, szFileName ? szFileName : "");
  if (pData == nullptr || nSize == 0)
    return SetLastError(eInvalidData, "BackgroudDocLoaded keine Daten. AccessKey:%d", nAccessKey);
  // Storing happens only outside stamp-only mode and only when local document storage is
  // configured, so the name is checked only in that case.
  const bool bStore = mode != eDocLoadedStampOnly && config.DokumenteLocalApp != 0;
  if (bStore && !IsNameInsideDocumentFolder(szFileName))
    return SetLastError(eInvalidData, "BackgroudDocLoaded ungueltiger Dateiname %s", szFileName ? szFileName : "");
  // The container is checked before it is stored: a damaged arrival must not replace a good
  // document of the same name.
  CDocumentContainer document(m_pEnv);
  // The device's last error is replaced by the container's only when the container reports a
  // nonzero code.
  if (!document.OpenMemory(nAccessKey, pData, nSize)) {
    Tracer().Write(3, "BackgroudDocLoaded !m_AktDocument.Open Memory returned false");
    if (document.nLastError() != 0) SetLastError(document);
    return false;
  }
  if (bStore) {
    // Safe save: the stored document is replaced only once the new one is complete on disk.
    CSerializer writer((sAppPath + "/dokumentes/" + szFileName).c_str(), true, m_pEnv);
    if (!writer.OpenWrite(0) || !writer.Write(pData, nSize)) {
      // On an open or write failure Abort discards the partial output, and the writer's error is
      // returned.
      writer.Abort();
      return SetLastError(writer);
    }
    // A failing Close records the writer's error, then a generic one.
    if (!writer.Close()) {
      SetLastError(writer);
      return SetLastError(eFailed, "BackgroudDocLoaded Close failed");
    }
  }
  Tracer().Write(41, "BackgroudDocLoaded m_AktDocument.AktDocFormat():%d", document.AktDocFormat());
  // The stamp is written whether or not the document was stored, and its result becomes the result
  // of the call.
  return WriteStamp(document, nAccessKey);
}
