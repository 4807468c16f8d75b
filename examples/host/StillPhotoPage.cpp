/*
 * Finds a page on a still photo with at most two runs of the engine's still detection. The first
 * run uses the edge detector with its angle and parallel limits set to the region detector's
 * values for the run; if that finds nothing, the second run uses the region detector. Corners come
 * back in the detectors' work frame and are mapped to photo pixels in top-left-first order.
 * CutCorners turns them back into the order Cut takes.
 */
#include "examples/host/StillPhotoPage.h"

#include <cmath>

#include "core/detection/DocumentDetector.h"
#include "core/detection/DocumentDetectorBinarySegmentation.h"
#include "core/image/ImageManager.h"

namespace {

// The edge detector's shape window, widened to the region detector's for as long as it lives.
class CWidenedEdgeWindow {
 public:
  CWidenedEdgeWindow() {
    using Region = DocumentDetectorBinarySegmentation;
    DocumentDetector::angleSmallerAsVertical = Region::angleSmallerAsVertical;
    DocumentDetector::angleGreaterAsVertical = Region::angleGreaterAsVertical;
    DocumentDetector::angleSmallerAsHorizontal = Region::angleSmallerAsHorizontal;
    DocumentDetector::angleGreaterAsHorizontal = Region::angleGreaterAsHorizontal;
    DocumentDetector::parallelV = Region::parallelV;
    DocumentDetector::parallelH = Region::parallelH;
  }
  ~CWidenedEdgeWindow() {
    DocumentDetector::angleSmallerAsVertical = m_nSmallerAsVertical;
    DocumentDetector::angleGreaterAsVertical = m_nGreaterAsVertical;
    DocumentDetector::angleSmallerAsHorizontal = m_nSmallerAsHorizontal;
    DocumentDetector::angleGreaterAsHorizontal = m_nGreaterAsHorizontal;
    DocumentDetector::parallelV = m_nParallelV;
    DocumentDetector::parallelH = m_nParallelH;
  }
  // Not copyable, so the saved values are restored exactly once.
  CWidenedEdgeWindow(const CWidenedEdgeWindow&) = delete;
  CWidenedEdgeWindow& operator=(const CWidenedEdgeWindow&) = delete;

 private:
  // Default member initialisers run before the constructor body, so these capture the edge
  // detector's values before the body overwrites them, and the destructor puts those back.
  const int32_t m_nSmallerAsVertical = DocumentDetector::angleSmallerAsVertical;
  const int32_t m_nGreaterAsVertical = DocumentDetector::angleGreaterAsVertical;
  const int32_t m_nSmallerAsHorizontal = DocumentDetector::angleSmallerAsHorizontal;
  const int32_t m_nGreaterAsHorizontal = DocumentDetector::angleGreaterAsHorizontal;
  const int32_t m_nParallelV = DocumentDetector::parallelV;
  const int32_t m_nParallelH = DocumentDetector::parallelH;
};

// The detectors answer in their work frame (312 x 416, or 416 x 312 for a landscape photo); both
// it and the photo are resized with pixel centres aligned, so map centre to centre.
cv::Point2d ToPhoto(int nX, int nY, cv::Size photo) {
  const bool bLandscape = photo.width > photo.height;
  const double dWorkWidth = bLandscape ? 416.0 : 312.0;
  const double dWorkHeight = bLandscape ? 312.0 : 416.0;
  // For a 960 x 1280 photo, work x 0 maps to 0.5 * 960 / 312 - 0.5 ≈ 1.04 and work x 311 to about
  // 957.96, so the frame's edge pixels land near the photo's edges.
  return {(nX + 0.5) * photo.width / dWorkWidth - 0.5, (nY + 0.5) * photo.height / dWorkHeight - 0.5};
}

// The engine's still detection with the given detector; false when it finds no page.
bool Detect(CImageManager& engine, bool bRegionDetector, SStillPhotoPage& page) {
  engine.SetUseBinaryDocumentDetector(bRegionDetector);
  int c[8] = {};  // corner 1 top-right .. corner 4 top-left
  // On failure page is left untouched, so the caller still sees eNone.
  if (!engine.CalcClipingAktImage(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7])) return false;
  const cv::Size photo = engine.m_Image.size();
  // The work frame's corner pairs run top-right, bottom-right, bottom-left, top-left; this
  // reorders them to start at the top-left.
  page.corners = {ToPhoto(c[6], c[7], photo), ToPhoto(c[0], c[1], photo), ToPhoto(c[2], c[3], photo),
                  ToPhoto(c[4], c[5], photo)};
  page.finder = bRegionDetector ? enPageFinder::eRegionDetector : enPageFinder::eEdgeDetector;
  return true;
}

}  // namespace

SStillPhotoPage FindPageOnStillPhoto(CImageManager& engine) {
  SStillPhotoPage page;
  if (engine.m_Image.empty()) return page;
  // The caller's detector choice, put back before returning.
  const bool bChoice = engine.bUseBinaryDocumentDetector();
  bool bFound = false;
  {
    // The block ends the widened window before the region detector runs, so that detector and any
    // later one see the original values.
    const CWidenedEdgeWindow window;
    bFound = Detect(engine, false, page);
  }
  // The region detector's answer is returned, or eNone when it finds nothing either.
  if (!bFound) Detect(engine, true, page);
  engine.SetUseBinaryDocumentDetector(bChoice);
  return page;
}

const char* sPageFinderName(enPageFinder finder) {
  switch (finder) {
    case enPageFinder::eEdgeDetector:
      return "edge detector";
    case enPageFinder::eRegionDetector:
      return "region detector";
    case enPageFinder::eNone:
      // eNone, and any value outside the enum, gives "no detector".
      break;
  }
  return "no detector";
}

std::array<int, 8> CutCorners(const SStillPhotoPage& page) {
  std::array<int, 8> cut{};
  if (page.finder == enPageFinder::eNone) return cut;
  // Starts at corners[1], the top-right, and wraps round to corners[0], the top-left, last.
  const cv::Point2d* order[4] = {&page.corners[1], &page.corners[2], &page.corners[3], &page.corners[0]};
  for (int i = 0; i < 4; ++i) {
    // std::lround rounds halves away from zero, so 957.5 becomes 958.
    cut[2 * i] = int(std::lround(order[i]->x));
    cut[2 * i + 1] = int(std::lround(order[i]->y));
  }
  return cut;
}
