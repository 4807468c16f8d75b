// Cutting the current page out of its photo along four corners, and reading stored corners back.
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// Corners move this share of the page's width and height inwards, so that no desk shows at the
// edges of the cut page.
constexpr double kInwardShare = 0.0075;
constexpr uint32_t kCurrentPage = 0xFFFFFFFF;

// Lengths are computed in double precision and kept in single precision.
float Length(cv::Point2f a, cv::Point2f b) {
  return static_cast<float>(std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y)));
}

cv::Point2f Moved(int x, int y, double dx, double dy) {
  return {static_cast<float>(x + dx), static_cast<float>(y + dy)};
}

}  // namespace

bool CImageManager::Cut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Tracer().Write(41, "imageCut AktImageMode:%d, Rotate %d P1:%d-%d, P2:%d-%d, P3:%d-%d, P4:%d-:%d", m_AktImageMode, 0,
                 x1, y1, x2, y2, x3, y3, x4, y4);
  CImageLockGuard lock(*this, "Cut");
  if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0 && x3 == 0 && y3 == 0 && x4 == 0 && y4 == 0) {
    Tracer().Write(41, "CImageManager::Cut ohne schneiden Mat cols:%d, rows:%d, channels:%d", m_Image.cols,
                   m_Image.rows, m_Image.channels());
  } else {
    Tracer().Write(41, "CImageManager::Cut Mat cols:%d, rows:%d, channels:%d", m_Image.cols, m_Image.rows,
                   m_Image.channels());
    try {
      const cv::Point2f p1{float(x1), float(y1)};
      const cv::Point2f p2{float(x2), float(y2)};
      const cv::Point2f p4{float(x4), float(y4)};
      // Corner 1 is the top-right, 2 the bottom-right, 3 the bottom-left, 4 the top-left corner.
      const float fWidth = Length(p4, p1);
      const float fHeight = Length(p2, p1);
      Tracer().Write(41, "Cut Size vor Innen gehen Width:%.f, Height:%.f", fWidth, fHeight);
      const double dx = kInwardShare * fWidth;
      const double dy = kInwardShare * fHeight;
      const cv::Point2f source[4] = {Moved(x1, y1, -dx, dy), Moved(x2, y2, -dx, -dy), Moved(x3, y3, dx, -dy),
                                     Moved(x4, y4, dx, dy)};
      const float fCutWidth = Length(source[3], source[0]);
      const float fCutHeight = Length(source[1], source[0]);
      Tracer().Write(41, "Cut Size nach Innen gehen Width:%.f, Height:%.f", fCutWidth, fCutHeight);
      // A size below one pixel would make the warp fall back to the source's size.
      if (static_cast<int>(fCutWidth) < 1 || static_cast<int>(fCutHeight) < 1)
        return SetLastError(eInvalidData, "Cut Size ungueltig Width:%.f, Height:%.f", fCutWidth, fCutHeight);
      const cv::Point2f target[4] = {{fCutWidth, 0}, {fCutWidth, fCutHeight}, {0, fCutHeight}, {0, 0}};
      Tracer().Write(41, "Source P1:%.f-%.f, P2:%.f-%.f, P3:%.f-%.f, P4:%.f-:%.f", source[0].x, source[0].y,
                     source[1].x, source[1].y, source[2].x, source[2].y, source[3].x, source[3].y);
      const cv::Mat transform = cv::getPerspectiveTransform(source, target, cv::DECOMP_LU);
      cv::Mat cut;
      cv::warpPerspective(m_Image, cut, transform,
                          cv::Size(static_cast<int>(fCutWidth), static_cast<int>(fCutHeight)), cv::INTER_CUBIC,
                          cv::BORDER_CONSTANT, cv::Scalar());
      m_Image = cut;
      Tracer().Write(41, "croppedSize: width:%d-height:%d m_Image cols:%d-rows:%d", static_cast<int>(fCutWidth),
                     static_cast<int>(fCutHeight), m_Image.cols, m_Image.rows);
    } catch (const std::exception& e) {
      return SetLastError(eFailed, "Cut %s", e.what());
    }
  }
  const bool bWritten = WriteAktPageCut(x1, y1, x2, y2, x3, y3, x4, y4);
  Tracer().Write(bWritten ? 41 : 3, "CImageManager::Cut Exit Page:%d rc:%d  cols:%d, rows:%d, channels:%d, %s",
                 m_nAktPage, bWritten, m_Image.cols, m_Image.rows, m_Image.channels(),
                 sFilenameOfKind(ePageFile, m_nAktPage).c_str());
  // Still under the lock: leaving image mode 2 releases m_Image.
  LeaveInMemoryMode();
  m_AktImageMode = eImageAsStored;
  return bWritten;
}

bool CImageManager::WriteAktPageCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
  Tracer().Write(21, "CImageManager::WriteAktPageCut bPageIsDiry %d, AktPage:%d, cols:%d, rows:%d, channels:%d",
                 bPageIsDiry, m_nAktPage, m_Image.cols, m_Image.rows, m_Image.channels());
  if (!m_ScannedAktPage.WritePageCut(sFilenameOrgCutFile(m_nAktPage).c_str(), m_Image, x1, y1, x2, y2, x3, y3, x4,
                                     y4))
    return SetLastError(m_ScannedAktPage);
  bPageIsDiry = false;
  if (!WriteStamp(false, m_Image, nullptr))
    return SetLastError(eFailed, "WriteAktPage WriteStamp failed. cols:%d, rows:%d, channels:%d", m_Image.cols,
                        m_Image.rows, m_Image.channels());
  return true;
}

bool CImageManager::ScannedPageGetCornerPoints(uint32_t nPage, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3,
                                               int* x4, int* y4) {
  const uint32_t nResolved = nPage == kCurrentPage ? m_nAktPage : nPage;
  if (nResolved > m_nPages)
    return SetLastError(eFailed, "ScannedPageGetCornerPoints Page:%u > Max:%u", nResolved, m_nPages);
  const std::string sPath = sFilenameOrgCutFile(nResolved);
  Tracer().Write(41, "ScannedPageGetCornerPoints %s", sPath.c_str());
  CScannedPageContainer page(m_pEnv);
  int aCorners[8] = {};
  if (!page.GetCornerPoints(sPath.c_str(), aCorners)) return SetLastError(page);
  int* const aOutputs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  for (int i = 0; i < 8; ++i)
    if (aOutputs[i] != nullptr) *aOutputs[i] = aCorners[i];
  return true;
}
