// The pixel eraser on the current page.
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

char* CImageManager::ErasePixels(const uint8_t* pMask, int nMaskSize, const char* szCacheFolder) {
  CImageLockGuard lock(*this, "ErasePixels");
  // The eraser works on the pixels in memory, so the page is switched to eImageInMemory first. On
  // failure null is returned.
  if (!SetAktImageMode(eImageInMemory, true)) {
    SetLastError(eInvalidData, "ErasePixels SetAktImageMode failed. Cols:%d, Rows:%d, nSizePageData:%d", m_Image.cols,
                 m_Image.rows, m_ScannedAktPage.m_ImageScanedPageFileHeader.m_nSizePageData);
    return nullptr;
  }
  return m_Annotator.ErasePixels(m_Image, pMask, nMaskSize, szCacheFolder);
}

bool CImageManager::SaveErasedImage() {
  CImageLockGuard lock(*this, "SaveErasedImage");
  // Only an annotated copy that reaches m_Image is written back as the page.
  if (!m_Annotator.CopyAnnotatedImage(m_Image)) return false;
  return WriteAktPage();
}
