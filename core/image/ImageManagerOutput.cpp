// The current image and the pages handed out as JPEG, RGBA and YUV.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageDecoder.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"
#include "core/image/ImageScaling.h"
#include "core/image/OutputBuffer.h"

namespace {

// Fixed JPEG quality for every encoding in this file; StoreToMemory takes its quality from the
// device configuration instead.
constexpr int kJpegQuality = 100;

// Needs more than 4 bytes and a leading "%PDF"; a buffer of exactly those 4 bytes is not taken for
// a PDF.
bool IsPDF(const uint8_t* pData, int nSize) { return nSize > 4 && std::memcmp(pData, "%PDF", 4) == 0; }

}  // namespace

// Produces a JPEG from either the encoded bytes in pSource or, when pSource is null, the current
// image. The width and height outputs receive the unscaled size only when scaling happens. A
// source that needs no scaling is returned byte for byte without being re-encoded.
bool CImageManager::AktImageJPGScaled(const uint8_t* pSource, int nSourceSize, uint8_t** ppOut, int* pnSize,
                                      int* pnWidth, int* pnHeight, int nMaxWidth, int nMaxHeight) {
  *ppOut = nullptr;
  *pnSize = 0;
  cv::Mat image;
  if (pSource != nullptr) {
    SDecodeStatus status;
    // A negative source size is clamped to 0, so the decoder sees an empty span.
    image = CImageDecoder::Decode({pSource, static_cast<size_t>(std::max(0, nSourceSize))}, cv::IMREAD_UNCHANGED,
                                  status);
    if (image.empty()) {
      // Undecodable bytes become an invalid-data error; any other decoding failure goes through
      // ReportDecodeFailure.
      if (status.IsUndecodable()) return SetLastError(eInvalidData, "ReadPage imdecode failed. Size: %d", nSourceSize);
      return ReportDecodeFailure(*this, status, "AktImageJPGScaled imdecode");
    }
  } else {
    // cv::Mat assignment shares the current image's pixels; only the resized or encoded result is
    // new memory.
    image = m_Image;
    if (image.empty()) return SetLastError(eInvalidData, "AktImageJPG m_Image.data");
  }
  std::vector<uint8_t> jpeg;
  cv::Mat scaled = image;
  if (NeedsScaling(image.cols, image.rows, nMaxWidth, nMaxHeight)) {
    const cv::Size size = ScaledSize(image.cols, image.rows, nMaxWidth, nMaxHeight);
    Tracer().Write(41, "AktImageJPGScaled scaledWidth:%d, Image.cols * 100:%d", size.width, image.cols * 100);
    Tracer().Write(41, "AktImageJPGScaled faktor:%d, Image.rows * 100:%d", size.height, image.rows * 100);
    *pnWidth = image.cols;
    *pnHeight = image.rows;
    cv::resize(image, scaled, size, 0, 0, cv::INTER_LINEAR);
  } else if (pSource != nullptr) {
    // With no scaling needed, the caller gets an exact copy of the source, in whatever format it
    // was decoded from.
    if (!CopyToMallocBuffer({pSource, static_cast<size_t>(nSourceSize)}, ppOut, pnSize))
      return SetLastError(eOutOfMemory, "AktImageJPGScaled malloc %d failed", nSourceSize);
    return true;
  }
  try {
    // Reached when scaling happened or when the current image was the source; both are encoded at
    // kJpegQuality.
    if (!cv::imencode(".jpg", scaled, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) {
      Tracer().Write(3, "StoreToMemory imencode failed");
      // This failure returns false without setting a last error.
      return false;
    }
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "AktImageJPGScaled imencode  cv Exception %s", e.what());
  }
  if (!CopyToMallocBuffer(jpeg, ppOut, pnSize)) return SetLastError(eOutOfMemory, "AktImageJPGScaled malloc failed");
  Tracer().Write(41, "AktImageJPGScaled Exit cols:%d, rows:%d, channels:%d, OrgWidth:%d, OrgHeight:%d", scaled.cols,
                 scaled.rows, scaled.channels(), image.cols, image.rows);
  return true;
}

// Hands out the current page as JPEG. In view mode the page comes from the open document;
// otherwise m_AktImageMode picks the current image, the stored page file or the original photo.
// Every output is zeroed first.
bool CImageManager::AktImageJPG(uint8_t** ppOut, int* pnSize, int* pnWidth, int* pnHeight, int nMaxWidth,
                                int nMaxHeight) {
  CImageLockGuard lock(*this, "AktImageJPG");
  Tracer().Write(41, "AktImageJPG Start nPage:%d, EditMode:%d, AktImageMode:%d, maxWidth:%d, maxHeight:%d",
                 m_nAktPage, m_EditMode, m_AktImageMode, nMaxWidth, nMaxHeight);
  *ppOut = nullptr;
  *pnSize = 0;
  *pnWidth = 0;
  *pnHeight = 0;
  if (m_EditMode == eViewAktDoc) {
    const uint8_t* pPage = nullptr;
    uint32_t nPageSize = 0;
    int nWidth = 0;
    int nHeight = 0;
    if (!m_AktDocument.GetPage(m_nAktPage, &pPage, &nPageSize, &nWidth, &nHeight)) return SetLastError(m_AktDocument);
    // The original size is reported before AktImageJPGScaled decodes and shrinks the page bytes.
    if (NeedsScaling(nWidth, nHeight, nMaxWidth, nMaxHeight)) {
      *pnWidth = nWidth;
      *pnHeight = nHeight;
      return AktImageJPGScaled(pPage, static_cast<int>(nPageSize), ppOut, pnSize, pnWidth, pnHeight, nMaxWidth,
                               nMaxHeight);
    }
    // A Fax Group 4 page is decoded into m_Image, which replaces the current image, and is then
    // encoded from m_Image with zero size limits.
    if (m_AktDocument.IsAktPageFaxGroup4(pPage, nPageSize)) {
      SDecodeStatus status;
      m_Image = CImageDecoder::DecodePage({pPage, nPageSize}, cv::Size(nWidth, nHeight), status);
      if (m_Image.empty()) {
        if (status.IsUndecodable()) return SetLastError(eInvalidData, "ReadPage imdecode failed. Size: %d", int(nPageSize));
        return ReportDecodeFailure(*this, status, "AktImageJPGScaled imdecode");
      }
      return AktImageJPGScaled(nullptr, 0, ppOut, pnSize, pnWidth, pnHeight, 0, 0);
    }
    Tracer().Write(41, "AktImageJPG Exit nPage:%d, Width:%d, Height:%d", m_nAktPage, nWidth, nHeight);
    // Other pages are copied out exactly as they are stored in the document.
    if (!CopyToMallocBuffer({pPage, nPageSize}, ppOut, pnSize)) return SetLastError(eOutOfMemory, "AktImageJPG malloc failed");
    return true;
  }
  switch (m_AktImageMode) {
    case eImageInMemory:
      if (m_Image.empty()) return SetLastError(eInvalidData, "AktImageJPG m_Image.data");
      Tracer().Write(41, "AktImageJPG cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows, m_Image.channels());
      return AktImageJPGScaled(nullptr, 0, ppOut, pnSize, pnWidth, pnHeight, nMaxWidth, nMaxHeight);
    // The stored page file is read at the requested maximum size; pages whose color mode marks a
    // native PDF or other native document are refused, and the buffer is released.
    case eImageAsStored: {
      CScannedPageContainer page(m_pEnv);
      uint32_t nSize = 0;
      if (!page.ReadPage(sFilenameOrgCutFile(m_nAktPage).c_str(), false, ppOut, &nSize, pnWidth, pnHeight, nMaxWidth,
                         nMaxHeight, nullptr))
        return SetLastError(page);
      *pnSize = static_cast<int>(nSize);
      const int nColorMode = page.m_ImageScanedPageFileHeader.m_ColorMode;
      if (nColorMode == eColorModeNativePDF || nColorMode == eColorModeNativeOther) {
        free(*ppOut);
        *ppOut = nullptr;
        *pnSize = 0;
        return SetLastError(eFailed, "AktImageJPG kein JPG. ColorMode:%d", nColorMode);
      }
      return true;
    }
    // The original photo is read from disk and goes through the same scale-or-pass-through path as
    // document pages.
    case eImageOriginal: {
      std::vector<uint8_t> photo;
      const std::string sPhoto = sFilenameOrgFile(m_nAktPage);
      if (m_pEnv->ReadFileToBytes(sPhoto, &photo) != kEnvOk || photo.empty())
        return SetLastError(eFailed, "AktImageJPG Open %s failed", sPhoto.c_str());
      return AktImageJPGScaled(photo.data(), static_cast<int>(photo.size()), ppOut, pnSize, pnWidth, pnHeight,
                               nMaxWidth, nMaxHeight);
    }
  }
  // A mode outside the three cases returns false without setting a last error.
  return false;
}

// Hands out any page of the open document, whatever the edit mode, without scaling.
bool CImageManager::AktImageJPGSpecificPage(int nPage, uint8_t** ppOut, int* pnSize) {
  CImageLockGuard lock(*this, "AktImageJPGSpecificPage");
  Tracer().Write(41, "AktImageJPGSpecificPage Start nPage:%d, EditMode:%d, AktImageMode:%d", nPage, m_EditMode,
                 m_AktImageMode);
  *ppOut = nullptr;
  *pnSize = 0;
  const uint8_t* pPage = nullptr;
  uint32_t nPageSize = 0;
  int nWidth = 0;
  int nHeight = 0;
  // A negative page is refused before it is cast to unsigned.
  if (nPage < 0 || !m_AktDocument.GetPage(static_cast<uint32_t>(nPage), &pPage, &nPageSize, &nWidth, &nHeight))
    return SetLastError(m_AktDocument);
  if (m_AktDocument.IsAktPageFaxGroup4(pPage, nPageSize)) {
    SDecodeStatus status;
    // As in AktImageJPG, a Fax Group 4 page replaces m_Image before it is encoded.
    m_Image = CImageDecoder::DecodePage({pPage, nPageSize}, cv::Size(nWidth, nHeight), status);
    if (m_Image.empty()) {
      if (status.IsUndecodable())
        return SetLastError(eInvalidData, "AktImageJPGSpecificPage imdecode failed. Size: %d", int(nPageSize));
      return ReportDecodeFailure(*this, status, "AktImageJPGSpecificPage imdecode");
    }
    // The width and height outputs are discarded, so both point at the same local.
    int nUnused = 0;
    return AktImageJPGScaled(nullptr, 0, ppOut, pnSize, &nUnused, &nUnused, 0, 0);
  }
  Tracer().Write(41, "AktImageJPG Exit nPage:%d, Width:%d, Height:%d", nPage, nWidth, nHeight);
  if (!CopyToMallocBuffer({pPage, nPageSize}, ppOut, pnSize))
    return SetLastError(eOutOfMemory, "AktImageJPGSpecificPage malloc failed");
  return true;
}

// Computes the RGBA output size: the image shrinks only when it is more than a tenth wider than
// nMaxWidth. For 2000 columns and nMaxWidth 1000, e is 200 and the width becomes 1000. With 1999
// columns, e truncates to 199 and the width becomes 1004. 1050 columns stay as they are, since
// 1050 < 1105.
bool CImageManager::AktImageRGBASize(int* pnWidth, int* pnHeight, int nMaxWidth) {
  CImageLockGuard lock(*this, "AktImageRGBASize");
  Tracer().Write(41, "AktImageRGBA Start");
  if (m_Image.empty()) return SetLastError(eNotFound, "AktImageRGBA kein aktuelles Image vorhanden");
  const int nCols = m_Image.cols;
  const int nRows = m_Image.rows;
  if (nMaxWidth > 0 && nCols > nMaxWidth + nCols / 10) {
    // nCols > nMaxWidth > 0 holds here, so e is at least 100 and never zero.
    const int64_t e = int64_t{nCols} * 100 / nMaxWidth;
    *pnWidth = static_cast<int>(int64_t{nCols} * 100 / e);
    *pnHeight = static_cast<int>(int64_t{nRows} * 100 / e);
  } else {
    *pnWidth = nCols;
    *pnHeight = nRows;
  }
  return true;
}

// Fills a caller buffer of nHeight rows of nRowBytes with the current image as RGBA, resized to
// nWidth x nHeight.
bool CImageManager::AktImageRGBAEx(uint8_t* pBuffer, int nWidth, int nHeight, int /*nUnused*/, int nRowBytes) {
  CImageLockGuard lock(*this, "AktImageRGBAEx");
  Tracer().Write(41, "AktImageRGBAEx Start");
  if (m_Image.empty()) return SetLastError(eNotFound, "AktImageRGBAEx kein aktuelles Image vorhanden");
  if (pBuffer == nullptr || nWidth <= 0 || nHeight <= 0)
    return SetLastError(eInvalidData, "AktImageRGBAEx ungueltiges Format line_size:%d != RowBytes:%d", nWidth * 4,
                        nRowBytes);
  // The conversion works on a copy: the current image stays the page the engine filters and saves.
  cv::Mat rgba;
  try {
    // Three-channel images are converted; any other channel count is used as is and must already
    // be four, so a grey image is refused.
    if (m_Image.channels() == 3) {
      cv::cvtColor(m_Image, rgba, cv::COLOR_BGR2RGBA);
      Tracer().Write(41, "AktImageRGBAEx nach cvtColor cols:%d, rows:%d, channels:%d", rgba.cols, rgba.rows,
                     rgba.channels());
    } else {
      rgba = m_Image;
    }
    if (rgba.channels() != 4)
      return SetLastError(eNotFound, "AktImageRGBAEx kein RGBA Image. channels:%d", rgba.channels());
    if (rgba.cols != nWidth || rgba.rows != nHeight) {
      cv::Mat resized;
      cv::resize(rgba, resized, cv::Size(nWidth, nHeight), 0, 0, cv::INTER_LINEAR);
      rgba = resized;
      Tracer().Write(41, "AktImageRGBAEx Resized to cols:%d, rows:%d, channels:%d", rgba.cols, rgba.rows,
                     rgba.channels());
    }
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "AktImageRGBAEx %s", e.what());
  }
  // Rows must be tightly packed: a width of 100 needs nRowBytes of exactly 400.
  if (rgba.cols * 4 != nRowBytes)
    return SetLastError(eInvalidData, "AktImageRGBAEx ungueltiges Format line_size:%d != RowBytes:%d", rgba.cols * 4,
                        nRowBytes);
  // Each row is copied through ptr(y), so the copy does not depend on the matrix being continuous.
  for (int y = 0; y < nHeight; ++y) std::memcpy(pBuffer + size_t(y) * nRowBytes, rgba.ptr(y), nRowBytes);
  Tracer().Write(41, "AktImageRGBAEx Exit cols:%d, rows:%d, channels:%d", rgba.cols, rgba.rows, rgba.channels());
  return true;
}

// Hands out the current three-channel image as planar I420 in a malloc'd buffer.
bool CImageManager::AktImageYUV(uint8_t** ppOut, int* pnSize, int* pnWidth, int* pnHeight) {
  CImageLockGuard lock(*this, "AktImageYUV");
  Tracer().Write(41, "AktImageYUV Start");
  *ppOut = nullptr;
  *pnSize = 0;
  if (m_Image.empty()) return SetLastError(eNotFound, "AktImageYUV kein aktuelles Image vorhanden");
  if (m_Image.channels() != 3)
    return SetLastError(eNotFound, "AktImageYUV kein gueltiges Image. Image hat %d channels, 3 erwartet.",
                        m_Image.channels());
  // Odd sizes are cropped to even ones, because I420 halves both sizes for chroma; 101x75 becomes
  // 100x74.
  const int nWidth = m_Image.cols & ~1;
  const int nHeight = m_Image.rows & ~1;
  // An image one pixel wide or high crops to zero and is refused.
  if (nWidth == 0 || nHeight == 0) return SetLastError(eNotFound, "AktImageYUV convert failed");
  cv::Mat yuv;
  try {
    cv::cvtColor(m_Image(cv::Rect(0, 0, nWidth, nHeight)), yuv, cv::COLOR_BGR2YUV_I420);
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "AktImageYUV %s", e.what());
  }
  if (yuv.empty()) return SetLastError(eNotFound, "AktImageYUV convert failed");
  // For 100x74 this is 11,100 bytes: 7,400 of luma, then 1,850 each of U and V.
  const size_t nSize = size_t(nWidth) * nHeight * 3 / 2;
  if (!CopyToMallocBuffer({yuv.ptr(), nSize}, ppOut, pnSize)) return SetLastError(eOutOfMemory, "AktImageYUV malloc failed");
  *pnWidth = nWidth;
  *pnHeight = nHeight;
  Tracer().Write(41, "AktImageYUV cols:%d, rows:%d, channels:%d, size:%d", nWidth, nHeight, 3, *pnSize);
  return true;
}

// Reads a stored page file of the scan stack; it is not available in view mode. With pWantedMode
// given and bOriginal false, a page stored in another mode is converted to the wanted mode
// instead.
bool CImageManager::ImagePageJPG(uint32_t nPage, uint8_t** ppOut, int* pnSize, bool bOriginal,
                                 const int* pWantedMode) {
  *ppOut = nullptr;
  *pnSize = 0;
  if (m_EditMode == eViewAktDoc) return SetLastError(eFailed, "ImagePageJPG nicht f\xFCr Anzeige verwendbar");
  CScannedPageContainer page(m_pEnv);
  const bool bCheckMode = pWantedMode != nullptr && !bOriginal;
  // The stored mode starts as the wanted one; ReadPage gets its address only when the mode is
  // checked.
  int16_t nStoredMode = bCheckMode ? static_cast<int16_t>(*pWantedMode) : 0;
  uint32_t nSize = 0;
  int nWidth = 0;
  int nHeight = 0;
  if (!page.ReadPage(sFilenameOrgCutFile(nPage).c_str(), bOriginal, ppOut, &nSize, &nWidth, &nHeight, 0, 0,
                     bCheckMode ? &nStoredMode : nullptr)) {
    Tracer().Write(41, "ImagePageJPG ScannedAktPage.ReadPage failed. bOriginal:%d, pFilter:%X *pFilter:%d, FilterToUse:%d",
                   bOriginal, pWantedMode != nullptr, pWantedMode ? *pWantedMode : 0, nStoredMode);
    // A failure with no mode check, or with the mode still equal to the wanted one, is a plain
    // read failure; any other mode leads to Convert.
    if (!bCheckMode || nStoredMode == *pWantedMode) {
      SetLastError(page);
      return SetLastError(eFailed, "ImagePageJPG ScannedAktPage.ReadPage failed");
    }
    if (!Convert(nPage, ppOut, pnSize, *pWantedMode))
      return SetLastError(eFailed, "ImagePageJPG ScannedAktPage.ReadPage new Filter failed");
  } else {
    *pnSize = static_cast<int>(nSize);
  }
  // PDF content is refused, the buffer is released, and both outputs are reset.
  if (IsPDF(*ppOut, *pnSize)) {
    free(*ppOut);
    *ppOut = nullptr;
    *pnSize = 0;
    return SetLastError(eInvalidData, "ImagePageJPG PDF files not supported");
  }
  return true;
}

// Hands out the original photo file of a page as raw bytes, in a buffer from ExternDataAlloc.
bool CImageManager::ScannedImagePageJPG(uint32_t nPage, uint8_t** ppOut, int* pnSize) {
  *ppOut = nullptr;
  *pnSize = 0;
  const std::string sPhoto = sFilenameOrgFile(nPage);
  CSerializer loader(sPhoto.c_str(), false, m_pEnv);
  bool bMissing = false;
  // A missing file gives invalid data; any other open failure gives a generic failure.
  if (!loader.OpenReadCheckExists(&bMissing)) {
    if (bMissing) return SetLastError(eInvalidData, "ScannedImagePage %d not available", nPage);
    return SetLastError(eFailed, "ScannedImagePage %d open read failed", nPage);
  }
  const uint32_t nSize = loader.FileSize();
  uint8_t* pBuffer = static_cast<uint8_t*>(ExternDataAlloc(nSize));
  // On allocation or read failure the buffer is released (free accepts null) and nothing is handed
  // out.
  if (pBuffer == nullptr || !loader.Read(pBuffer, nSize)) {
    free(pBuffer);
    return SetLastError(eFailed, "ScannedImagePageJPG %d read failed", nPage);
  }
  // A failed Close is recorded, but the bytes already read are still returned.
  if (!loader.Close()) SetLastError(eFailed, "ScannedImagePageJPG %d Loader.Close failed", nPage);
  if (IsPDF(pBuffer, static_cast<int>(nSize))) {
    free(pBuffer);
    return SetLastError(eInvalidData, "ScannedImagePageJPG PDF files not supported");
  }
  *ppOut = pBuffer;
  *pnSize = static_cast<int>(nSize);
  return true;
}

// Writes the current image to szPath in the format named by the text after the last dot;
// "/x/page.png" gives ".png". A path without a dot returns false.
bool CImageManager::WriteAktImageToLocalFile(const char* szPath) {
  CImageLockGuard lock(*this, "WriteAktImageToLocalFile");
  if (m_Image.empty()) return SetLastError(eInvalidData, "WriteAktImageToLocalFile m_Image.data");
  const std::string sPath = szPath ? szPath : "";
  const size_t nDot = sPath.rfind('.');
  std::vector<uint8_t> encoded;
  try {
    if (nDot == std::string::npos ||
        !cv::imencode(sPath.substr(nDot), m_Image, encoded, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality}) ||
        m_pEnv->WriteBytesToFile(sPath, encoded) != kEnvOk) {
      Tracer().Write(3, "WriteAktImageToLocalFile imwrite failed");
      // Encoding and write failures return false without setting a last error; only exceptions set
      // one.
      return false;
    }
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "WriteAktImageToLocalFile imwrite exception %s", e.what());
  }
  return true;
}

// Only in view mode; page 0 means the open document's current page.
bool CImageManager::GetAktPageTextData(const uint8_t** ppText, uint32_t* pnSize, int nPage) {
  if (m_EditMode != eViewAktDoc) return SetLastError(eInvalidState, "GetAktPageTextData EditMode:%d not valid", m_EditMode);
  const uint32_t nResolved = nPage == 0 ? m_AktDocument.nAktPage() : static_cast<uint32_t>(nPage);
  if (!m_AktDocument.GetPageText(nResolved, ppText, pnSize)) return SetLastError(m_AktDocument);
  return true;
}

bool CImageManager::PageSize(uint32_t nPage, int* pnWidth, int* pnHeight, int* pnResolution) {
  *pnWidth = 0;
  *pnHeight = 0;
  // Outside view mode the outputs stay zero and false is returned without a last error; the image
  // lock is taken only after this check.
  if (m_EditMode != eViewAktDoc) return false;
  CImageLockGuard lock(*this, "PageSize");
  if (!m_AktDocument.GetPageSize(nPage, pnWidth, pnHeight, pnResolution)) return SetLastError(m_AktDocument);
  return true;
}
