// Colour modes, contrast and brightness, quarter turns and the filter previews of the current page.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/foundation/Tracer.h"
#include "core/image/ColorFilter.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// Longest side of the preview kept in memory by LoadPreviewImage.
constexpr double kColorPreviewSide = 360.0;
// Longest side of the preview file; smaller previews are not enlarged to it.
constexpr double kPreviewFileSide = 480.0;
// JPEG quality used when a page is converted for export.
constexpr int kConvertQuality = 100;

// The filter behind a colour mode; modes without one leave the image as it is.
void ApplyColorMode(cv::Mat& image, int nMode) {
  const ColorFilter filter;
  switch (nMode) {
    case eColorModeAuto: filter.filterDocumentAuto(image, true); break;
    case eColorModeGray:
      Tracer().Write(41, "convert to gray big  Mat cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
      filter.filterDocumentGray(image);
      Tracer().Write(41, "Gray Amount channel Mat cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
      break;
    case eColorModeBlackWhite:
      Tracer().Write(41, "convert to SW  Mat cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
      filter.filterDocumentSW(image);
      Tracer().Write(41, "SW Amount channel Mat cols:%d, rows:%d, channels:%d", image.cols, image.rows, image.channels());
      break;
    case eColorModeText: filter.filterDocumentText(image); break;
    case eColorModeAuto2: filter.filterDocumentAuto2(image); break;
    case eColorModeIllustration: filter.filterDocumentSegmentation(image); break;
    case eColorModePhoto: filter.filterDocumentPhoto(image); break;
    // Any other value, eColorModeOriginal among them, falls here and the image is left as it is.
    default: break;
  }
}

// Quarter turns clockwise, any sign, as 0..3.
int QuarterTurns(int nTurns) { return ((nTurns % 4) + 4) % 4; }

// Three quarter turns are done as one counterclockwise turn; e.g. -1 maps to 3 and 5 maps to 1.
void TurnClockwise(cv::Mat& image, int nTurns) {
  switch (QuarterTurns(nTurns)) {
    case 1: cv::rotate(image, image, cv::ROTATE_90_CLOCKWISE); break;
    case 2: cv::rotate(image, image, cv::ROTATE_180); break;
    case 3: cv::rotate(image, image, cv::ROTATE_90_COUNTERCLOCKWISE); break;
    default: break;
  }
}

}  // namespace

// Without bForce an unchanged mode returns at once, and an already filtered page is reread first
// so filters never stack; with bForce the filter runs on m_Image as it is.
bool CImageManager::Convert(int nMode, bool bForce) {
  _ImageScanedPageFileHeader& held = m_ScannedAktPage.m_ImageScanedPageFileHeader;
  Tracer().Write(41, "CImageManager::Convert AktPage:%d mode:%d, cols:%d, rows:%d, channels:%d", m_nAktPage, nMode,
                 m_Image.cols, m_Image.rows, m_Image.channels());
  if (!bForce) {
    if (nMode == held.m_ColorMode) {
      Tracer().Write(41, "CImageManager::Convert not needed mode:%d == AktColorMode:%d", nMode, held.m_ColorMode);
      return true;
    }
    // 100 is neutral for both values, as ChangeContBrightPara shows: factor 1.0 and offset 0.
    const bool bUnfiltered = held.m_ColorMode == eColorModeOriginal && held.nContrast == 100 && held.nBrightness == 100;
    if (!bUnfiltered) {
      Tracer().Write(41, "CImageManager::Convert need to LoadOrg mode:%d AktColorMode:%d, Brightness:%d, Contrast:%d",
                     nMode, held.m_ColorMode, held.nBrightness, held.nContrast);
      if (!ReadAktPage(true, false)) return false;
    }
  }
  CImageLockGuard lock(*this, "Convert");
  SetAktImageMode(eImageInMemory, true);
  // The new mode and the dirty flags are set before the filter runs, so they remain set even when
  // it throws.
  held.m_ColorMode = static_cast<int16_t>(nMode);
  m_bAktDocChanged = true;
  bPageIsDiry = true;
  try {
    ApplyColorMode(m_Image, nMode);
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "Convert %s", e.what());
  }
  Tracer().Write(41, "CImageManager::Convert Exit mode:%d, cols:%d, rows:%d, channels:%d", nMode, m_Image.cols,
                 m_Image.rows, m_Image.channels());
  return true;
}

// Works on the stored cut file of nPage in a local container, leaving the current page untouched;
// the JPEG comes back in a malloc buffer the caller frees.
bool CImageManager::Convert(uint32_t nPage, uint8_t** ppOut, int* pnSize, int nMode) {
  *ppOut = nullptr;
  *pnSize = 0;
  CScannedPageContainer page(m_pEnv);
  cv::Mat image;
  if (!page.ReadPage(sFilenameOrgCutFile(nPage).c_str(), true, image)) {
    SetLastError(page);
    return SetLastError(eFailed, "Convert ReadPage Image failed");
  }
  // The page for recognition: its small print as sharp as the photo has it.
  cv::Mat photoCut;
  // When no photo cut can be made, the stored image is used as read.
  if (PhotoCutOfPage(nPage, page.m_ImageScanedPageFileHeader.aCorners, image, photoCut)) image = photoCut;
  std::vector<uint8_t> jpeg;
  try {
    ApplyColorMode(image, nMode);
    Tracer().Write(41, "CImageManager::Convert Image Exit mode:%d, cols:%d, rows:%d, channels:%d", nMode, image.cols,
                   image.rows, image.channels());
    if (!cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kConvertQuality})) {
      Tracer().Write(3, "CImageManager::Convert Image imencode failed");
      // This failure returns false without setting a last error.
      return false;
    }
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "Convert %s", e.what());
  }
  *ppOut = static_cast<uint8_t*>(malloc(jpeg.size()));
  if (*ppOut == nullptr) return SetLastError(eOutOfMemory, "Convert malloc %d failed", int(jpeg.size()));
  std::memcpy(*ppOut, jpeg.data(), jpeg.size());
  *pnSize = static_cast<int>(jpeg.size());
  return true;
}

// Rereads the page, applies the new contrast and brightness, then reapplies the previous colour
// mode with bForce so Convert does not reload and discard the adjustment.
bool CImageManager::ChangeContBrightPara(uint16_t nContrast, uint16_t nBrightness) {
  _ImageScanedPageFileHeader& held = m_ScannedAktPage.m_ImageScanedPageFileHeader;
  Tracer().Write(41, "CImageManager::ChangeContBrightPara Contrast:%d, Brightness:%d, ColorMode:%d", nContrast,
                 nBrightness, held.m_ColorMode);
  // Kept from before the reread so the same mode is reapplied at the end.
  const int nColorMode = held.m_ColorMode;
  if (nContrast == held.nContrast && nBrightness == held.nBrightness) {
    Tracer().Write(41,
                   "CImageManager::ChangeContBrightPara not needed Contrast:%d==AktContrast:%d, Brightness:%d == "
                   "AktBrightness:%d",
                   nContrast, held.nContrast, nBrightness, held.nBrightness);
    return true;
  }
  if (!ReadAktPage(true, false)) return false;
  {
    // The block ends this lock before Convert, which takes its own.
    CImageLockGuard lock(*this, "ChangeContBrightPara");
    SetAktImageMode(eImageInMemory, true);
    bPageIsDiry = true;
    m_bAktDocChanged = true;
    held.nContrast = nContrast;
    held.nBrightness = nBrightness;
    try {
      // Factor contrast/100 and offset brightness-100; e.g. 120 and 90 give value*1.2-10 per
      // channel, saturated to the 8-bit range, with -1 keeping the depth.
      m_Image.convertTo(m_Image, -1, nContrast / 100.0, static_cast<double>(nBrightness) - 100.0);
    } catch (const cv::Exception& e) {
      return SetLastError(eFailed, "ChangeContBrightPara %s", e.what());
    }
  }
  return Convert(nColorMode, true);
}

bool CImageManager::Rotate(int16_t nDirection, bool bRotateRestore) {
  _ImageScanedPageFileHeader& held = m_ScannedAktPage.m_ImageScanedPageFileHeader;
  Tracer().Write(41, "CImageManager::Rotate direction:%d, AktDirection:%d, Cols:%d, Rows:%d, RotateRestore:%d",
                 nDirection, held.nDirection, m_Image.cols, m_Image.rows, bRotateRestore);
  // Restoring bypasses everything below, including the direction update.
  if (bRotateRestore) return RestoreDirection();
  m_bAktDocChanged = true;
  // The stored direction accumulates modulo 4 (e.g. held 3 plus 2 gives 1) and is set before the
  // checks below, while the image is turned only by nDirection.
  held.nDirection = static_cast<uint8_t>(QuarterTurns(nDirection + held.nDirection));
  CImageLockGuard lock(*this, "Rotate");
  if (!SetAktImageMode(eImageInMemory, true))
    return SetLastError(eInvalidData, "Rotate SetAktImageMode failed. Cols:%d, Rows:%d, nSizePageData:%d",
                        m_Image.cols, m_Image.rows, held.m_nSizePageData);
  bPageIsDiry = true;
  if (m_Image.empty())
    return SetLastError(eInvalidData, "Rotate m_Image.data == NULL, Cols:%d, Rows:%d", m_Image.cols, m_Image.rows);
  try {
    TurnClockwise(m_Image, nDirection);
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "Rotate %s", e.what());
  }
  return true;
}

bool CImageManager::GetColorModeAktPage(ColorMode& mode) const {
  m_ScannedAktPage.GetColorModeAktPage(mode);
  Tracer().Write(41, "CImageManager::GetColorModeAktPage  ColorMode:%d, Direction:%d", mode.nColorMode,
                 mode.nDirection);
  return true;
}

bool CImageManager::LoadAktPageColorMode(const ColorMode& mode) {
  Tracer().Write(21, "CImageManager::LoadAktPageColorMode bPageIsDiry %d, AktPage:%d, ColorMode:%d, Direction:%d",
                 bPageIsDiry, m_nAktPage, mode.nColorMode, mode.nDirection);
  // Rotation, colour mode, then contrast and brightness run in this order, and the first failure
  // ends the chain.
  if (!ReadAktPage(true, false)) return false;
  if (mode.nDirection != m_ScannedAktPage.m_ImageScanedPageFileHeader.nDirection && !Rotate(mode.nDirection, false))
    return false;
  if (!Convert(mode.nColorMode, false)) return false;
  m_bAktDocChanged = true;
  return ChangeContBrightPara(mode.nContrast, mode.nBrightness);
}

// Drops the in-memory edits and marks the page as stored, so the following reread shows the page
// without them.
bool CImageManager::CancelColorEdit() {
  Tracer().Write(21, "CImageManager::CancelColorEdit bPageIsDiry %d, AktPage:%d", bPageIsDiry, m_nAktPage);
  LeaveInMemoryMode();
  m_AktImageMode = eImageAsStored;
  bPageIsDiry = false;
  return ReadAktPage(false, false);
}

bool CImageManager::AutoFilterScannedPage(cv::Mat& image) {
  CImageLockGuard lock(*this, "AutoFilterScannedPage");
  try {
    ColorFilter().filterDocumentIllustrated(image);
  } catch (const std::exception& e) {  // a large page can also run out of memory
    return SetLastError(eFailed, "AutoFilterScannedPage %s", e.what());
  }
  return true;
}

bool CImageManager::LoadPreviewImage() {
  CImageLockGuard lock(*this, "LoadPreviewImage");
  // Its result is not checked; only the emptiness test below decides.
  ReadAktPage(true, true);
  Tracer().Write(41, "LoadPreviewImage ReadAktPage rc:");
  if (m_Image.empty()) return SetLastError(eFailed, "LoadPreviewImage %s", "m_Image empty");
  try {
    // Capped at 1 so small pages are not enlarged; e.g. 3600 by 2400 gives 0.1 and a 360 by 240
    // preview.
    const double f = std::min(1.0, kColorPreviewSide / std::max(m_Image.cols, m_Image.rows));
    cv::Mat preview;
    cv::resize(m_Image, preview, cv::Size(), f, f, cv::INTER_AREA);
    m_PreviewImage = preview;
  } catch (const cv::Exception& e) {
    return SetLastError(eFailed, "LoadPreviewImage %s", e.what());
  }
  Tracer().Write(41, "LoadPreviewImage height:%d width:%d", m_PreviewImage.rows, m_PreviewImage.cols);
  return true;
}

// Filters a copy of the stored preview, writes it as a JPEG under Temp named by the mode and
// returns that path as text, or empty text on any failure.
char* CImageManager::GetFilterPreviewImage(uint32_t nMode) {
  CReturnTextGenerator text(false);
  if (m_PreviewImage.empty()) {
    SetLastError(eFailed, "GetFilterPreviewImage m_PreviewImage empty");
    return text.sTextOnly("");
  }
  // The clone keeps the filter from altering the preview that later modes start from.
  cv::Mat preview = m_PreviewImage.clone();
  const std::string sFile = sInternalAppPath + "/Temp/FilterPreview" + std::to_string(nMode) + ".jpg";
  try {
    ApplyColorMode(preview, static_cast<int>(nMode));
  } catch (const cv::Exception& e) {
    SetLastError(eFailed, "GetFilterPreviewImage colorMode:%d channels:%d %s", nMode, m_PreviewImage.channels(),
                 e.what());
    return text.sTextOnly("");
  }
  std::vector<uint8_t> jpeg;
  try {
    // Not capped; e.g. a 360-pixel preview gives about 1.33 and is written unscaled.
    const double f = kPreviewFileSide / std::max(preview.cols, preview.rows);
    if (f < 1) cv::resize(preview, preview, cv::Size(), f, f, cv::INTER_AREA);
    // Default JPEG quality here, unlike the export in Convert.
    if (!cv::imencode(".jpg", preview, jpeg) || m_pEnv->WriteBytesToFile(sFile, jpeg) != kEnvOk) {
      Tracer().Write(3, "GetFilterPreviewImage colorMode:%d channels:%d imwrite failed", nMode,
                     m_PreviewImage.channels());
      return text.sTextOnly("");
    }
  } catch (const cv::Exception& e) {
    SetLastError(eFailed, "GetFilterPreviewImage imwrite colorMode:%d channels:%d exception %s", nMode,
                 m_PreviewImage.channels(), e.what());
    return text.sTextOnly("");
  }
  Tracer().Write(41, "GetFilterPreviewImage exit. File:%s", sFile.c_str());
  return text.sTextOnly(sFile.c_str());
}

// After this, GetFilterPreviewImage returns empty text until LoadPreviewImage runs again.
bool CImageManager::ReleasePreviewImage() {
  m_PreviewImage.release();
  return true;
}
