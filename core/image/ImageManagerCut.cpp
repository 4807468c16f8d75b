// Cutting the current page out of its photo along four corners, cutting a stored page again from its
// photo, and reading stored corners back.
#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageDecoder.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// Corners move this share of the page's width and height inwards, so that no desk shows at the
// edges of the cut page.
constexpr double kInwardShare = 0.0075;
constexpr uint32_t kCurrentPage = 0xFFFFFFFF;
// The cut made again from the photo must show the stored cut: their greys, averaged over cells of
// about a 64th of the page's width, may differ by this much (JPEG loss stays below 3; a turned,
// shifted or retouched page differs by tens).
constexpr int kThumbnailWidth = 64;
constexpr double kMaxThumbnailDifference = 10.0;
// From this JPEG quality on the page file's copy loses too little to pay for decoding and warping the
// photo again.
constexpr int kSharpJpegQuality = 90;

// Lengths are computed in double precision and kept in single precision.
float Length(cv::Point2f a, cv::Point2f b) {
  return static_cast<float>(std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y)));
}

cv::Point2f Moved(int x, int y, double dx, double dy) {
  return {static_cast<float>(x + dx), static_cast<float>(y + dy)};
}

// Where a cut along the corners (top-right, bottom-right, bottom-left, top-left) takes the page from:
// the corners moved inwards, and the page's size before and after.
struct SPageOutline {
  float fWidth = 0;
  float fHeight = 0;
  cv::Point2f source[4];
  float fCutWidth = 0;
  float fCutHeight = 0;
};

SPageOutline OutlineOf(const int (&c)[8]) {
  SPageOutline outline;
  const cv::Point2f p1{float(c[0]), float(c[1])};
  const cv::Point2f p2{float(c[2]), float(c[3])};
  const cv::Point2f p4{float(c[6]), float(c[7])};
  outline.fWidth = Length(p4, p1);
  outline.fHeight = Length(p2, p1);
  const double dx = kInwardShare * outline.fWidth;
  const double dy = kInwardShare * outline.fHeight;
  outline.source[0] = Moved(c[0], c[1], -dx, dy);
  outline.source[1] = Moved(c[2], c[3], -dx, -dy);
  outline.source[2] = Moved(c[4], c[5], dx, -dy);
  outline.source[3] = Moved(c[6], c[7], dx, dy);
  outline.fCutWidth = Length(outline.source[3], outline.source[0]);
  outline.fCutHeight = Length(outline.source[1], outline.source[0]);
  return outline;
}

// The page of the outline, straightened; the outline's cut size is at least one pixel each way (a
// smaller one would make the warp fall back to the photo's size). Throws what OpenCV throws.
cv::Mat Straightened(const cv::Mat& photo, const SPageOutline& outline) {
  const float w = outline.fCutWidth;
  const float h = outline.fCutHeight;
  const cv::Point2f target[4] = {{w, 0}, {w, h}, {0, h}, {0, 0}};
  const cv::Mat transform = cv::getPerspectiveTransform(outline.source, target, cv::DECOMP_LU);
  cv::Mat cut;
  cv::warpPerspective(photo, cut, transform, cv::Size(static_cast<int>(w), static_cast<int>(h)), cv::INTER_CUBIC,
                      cv::BORDER_CONSTANT, cv::Scalar());
  return cut;
}

cv::Mat GreyThumbnail(const cv::Mat& image) {
  cv::Mat grey = image;
  if (image.channels() == 3) cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
  if (image.channels() == 4) cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
  const int nHeight = std::max(1, static_cast<int>(std::lround(double(image.rows) * kThumbnailWidth / image.cols)));
  cv::Mat thumbnail;
  cv::resize(grey, thumbnail, cv::Size(kThumbnailWidth, nHeight), 0, 0, cv::INTER_AREA);
  return thumbnail;
}

bool ShowsTheSamePage(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.depth() != CV_8U || b.depth() != CV_8U) return false;
  cv::Mat difference;
  cv::absdiff(GreyThumbnail(a), GreyThumbnail(b), difference);
  return cv::mean(difference)[0] <= kMaxThumbnailDifference;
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
      const SPageOutline outline = OutlineOf({x1, y1, x2, y2, x3, y3, x4, y4});
      Tracer().Write(41, "Cut Size vor Innen gehen Width:%.f, Height:%.f", outline.fWidth, outline.fHeight);
      Tracer().Write(41, "Cut Size nach Innen gehen Width:%.f, Height:%.f", outline.fCutWidth, outline.fCutHeight);
      if (static_cast<int>(outline.fCutWidth) < 1 || static_cast<int>(outline.fCutHeight) < 1)
        return SetLastError(eInvalidData, "Cut Size ungueltig Width:%.f, Height:%.f", outline.fCutWidth,
                            outline.fCutHeight);
      const cv::Point2f* source = outline.source;
      Tracer().Write(41, "Source P1:%.f-%.f, P2:%.f-%.f, P3:%.f-%.f, P4:%.f-:%.f", source[0].x, source[0].y,
                     source[1].x, source[1].y, source[2].x, source[2].y, source[3].x, source[3].y);
      m_Image = Straightened(m_Image, outline);
      Tracer().Write(41, "croppedSize: width:%d-height:%d m_Image cols:%d-rows:%d", static_cast<int>(outline.fCutWidth),
                     static_cast<int>(outline.fCutHeight), m_Image.cols, m_Image.rows);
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

bool CImageManager::PhotoCutOfPage(uint32_t nPage, const int16_t (&aCorners)[8], const cv::Mat& stored, cv::Mat& cut) {
  if (DeviceConfigStorage().m_Configdata.JPG_Quality >= kSharpJpegQuality) return false;
  const std::string sPhoto = sFilenameOrgFile(nPage);
  std::vector<uint8_t> data;
  if (m_pEnv->ReadFileToBytes(sPhoto, &data) != kEnvOk) return false;
  try {
    SDecodeStatus status;
    cv::Mat photo = CImageDecoder::Decode(data, cv::IMREAD_COLOR, status);
    if (photo.empty()) return false;
    const bool bWhole = std::all_of(std::begin(aCorners), std::end(aCorners), [](int16_t c) { return c == 0; });
    if (!bWhole) {
      const SPageOutline outline = OutlineOf({aCorners[0], aCorners[1], aCorners[2], aCorners[3], aCorners[4],
                                              aCorners[5], aCorners[6], aCorners[7]});
      if (static_cast<int>(outline.fCutWidth) < 1 || static_cast<int>(outline.fCutHeight) < 1) return false;
      photo = Straightened(photo, outline);
    }
    if (!ShowsTheSamePage(photo, stored)) {
      Tracer().Write(41, "PhotoCutOfPage %u: the photo's cut %dx%d is not the stored page %dx%d", nPage, photo.cols,
                     photo.rows, stored.cols, stored.rows);
      return false;
    }
    cut = photo;
    return true;
  } catch (const cv::Exception& e) {
    Tracer().Write(3, "PhotoCutOfPage %u: %s", nPage, e.what());
  } catch (const std::bad_alloc&) {
    Tracer().Write(3, "PhotoCutOfPage %u: out of memory", nPage);
  }
  return false;
}
