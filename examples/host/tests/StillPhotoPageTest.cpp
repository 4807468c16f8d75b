/*
 * Tests the still-photo page finder on synthetic photos: a light sheet with dark text bars, turned
 * about the photo's centre on a darker desk, with its true corners returned alongside. Found
 * corners must lie within a few work-frame pixels of those. The engine's detector choice and the
 * edge detector's shared limits must be back afterwards.
 */
#include "examples/host/StillPhotoPage.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include "core/detection/DocumentDetector.h"
#include "core/image/ImageManager.h"

namespace {

const cv::Size kPhoto{960, 1280};
// The detectors work on a 312 x 416 frame: a few of its pixels, in pixels of the photo.
const double kTolerance = 5.0 * kPhoto.height / 416;

// A printed A4 page turned by dDegrees about the photo's centre on a plain desk; its corners go to
// corners (top-left, top-right, bottom-right, bottom-left).
cv::Mat TurnedPage(double dDegrees, std::array<cv::Point2d, 4>& corners) {
  // 420 x 594 keeps A4's side ratio of about 1 : 1.414.
  const cv::Size page(420, 594);
  cv::Mat sheet(page, CV_8UC3, cv::Scalar(236, 240, 242));
  for (int y = 80; y < page.height - 60; y += 28)
    cv::rectangle(sheet, cv::Rect(50, y, 250 + (y * 7) % 60, 10), cv::Scalar::all(50), cv::FILLED);
  const cv::Point2d centre(kPhoto.width / 2.0, kPhoto.height / 2.0);
  const double dTurn = dDegrees * CV_PI / 180.0;
  const cv::Point2d halves[4] = {{-page.width / 2.0, -page.height / 2.0}, {page.width / 2.0, -page.height / 2.0},
                                 {page.width / 2.0, page.height / 2.0}, {-page.width / 2.0, page.height / 2.0}};
  std::vector<cv::Point2f> source = {{0, 0}, {float(page.width), 0}, {float(page.width), float(page.height)},
                                     {0, float(page.height)}};
  std::vector<cv::Point2f> target;
  for (int i = 0; i < 4; ++i) {
    // A plain rotation of each corner's offset from the centre; with y pointing down, positive
    // degrees turn the page clockwise on screen.
    corners[i] = centre + cv::Point2d(halves[i].x * std::cos(dTurn) - halves[i].y * std::sin(dTurn),
                                      halves[i].x * std::sin(dTurn) + halves[i].y * std::cos(dTurn));
    target.emplace_back(corners[i]);
  }
  cv::Mat photo(kPhoto, CV_8UC3, cv::Scalar(70, 90, 120));
  // BORDER_TRANSPARENT leaves the desk colour wherever the turned sheet does not reach.
  cv::warpPerspective(sheet, photo, cv::getPerspectiveTransform(source, target), kPhoto, cv::INTER_LINEAR,
                      cv::BORDER_TRANSPARENT);
  return photo;
}

class StillPhotoPageTest : public ::testing::Test {
 protected:
  void SetUp() override { m_engine.SetClipingModelPath(VELUNORA_RESOURCE_DIR "/model.onnx"); }

  // The edge detector alone, as the engine runs it by default.
  bool EdgeDetectorFinds() {
    int c[8];
    return m_engine.CalcClipingAktImage(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]);
  }

  CImageManager m_engine;
};

TEST_F(StillPhotoPageTest, WidenedEdgeDetectorFindsAPageTurnedBeyondItsLiveWindow) {
  std::array<cv::Point2d, 4> expected;
  m_engine.m_Image = TurnedPage(12, expected);
  // At 12 degrees the edge detector with its default limits finds nothing, which the rest of the
  // test relies on.
  ASSERT_FALSE(EdgeDetectorFinds());
  // Two of the shared limits, saved to show afterwards that they were restored.
  const int32_t nGreaterAsHorizontal = DocumentDetector::angleGreaterAsHorizontal;
  const int32_t nParallelV = DocumentDetector::parallelV;

  // Run with either stored choice: the edge detector must answer first, and the choice must come
  // back unchanged.
  for (const bool bChoice : {false, true}) {
    m_engine.SetUseBinaryDocumentDetector(bChoice);
    const SStillPhotoPage page = FindPageOnStillPhoto(m_engine);
    ASSERT_EQ(page.finder, enPageFinder::eEdgeDetector);
    EXPECT_STREQ(sPageFinderName(page.finder), "edge detector");
    for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(page.corners[i] - expected[i]), kTolerance) << "corner " << i;
    EXPECT_EQ(m_engine.bUseBinaryDocumentDetector(), bChoice);
  }
  // The live window is back for every other detection.
  EXPECT_EQ(DocumentDetector::angleGreaterAsHorizontal, nGreaterAsHorizontal);
  EXPECT_EQ(DocumentDetector::parallelV, nParallelV);
  m_engine.SetUseBinaryDocumentDetector(false);
  // With the limits restored, the 12-degree page is missed again.
  EXPECT_FALSE(EdgeDetectorFinds());
}

TEST_F(StillPhotoPageTest, EdgeDetectorAnswersFirstForAnUprightPage) {
  std::array<cv::Point2d, 4> expected;
  // A nearly upright page is found on the first attempt, by the edge detector.
  m_engine.m_Image = TurnedPage(2, expected);
  const SStillPhotoPage page = FindPageOnStillPhoto(m_engine);
  ASSERT_EQ(page.finder, enPageFinder::eEdgeDetector);
  for (int i = 0; i < 4; ++i) EXPECT_LT(cv::norm(page.corners[i] - expected[i]), kTolerance) << "corner " << i;
  // Cut takes them from the top-right corner on.
  const std::array<int, 8> cut = CutCorners(page);
  EXPECT_EQ(cut[0], int(std::lround(page.corners[1].x)));
  EXPECT_EQ(cut[7], int(std::lround(page.corners[0].y)));
}

TEST_F(StillPhotoPageTest, PlainDeskKeepsTheWholePhoto) {
  m_engine.m_Image = cv::Mat(kPhoto, CV_8UC3, cv::Scalar(70, 90, 120));
  const SStillPhotoPage page = FindPageOnStillPhoto(m_engine);
  // Both detectors failed, so page keeps eNone.
  EXPECT_EQ(page.finder, enPageFinder::eNone);
  EXPECT_EQ(CutCorners(page), (std::array<int, 8>{}));
  // The choice, false here, is restored after both attempts.
  EXPECT_FALSE(m_engine.bUseBinaryDocumentDetector());
}

}  // namespace
