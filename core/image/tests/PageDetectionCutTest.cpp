/*
 * Tests of CImageManager's page-corner detection and of Cut, run through the CEngineTest fixture.
 * The detection tests give the live, still and segmentation detectors fixed 256 x 256 model maps
 * made from one page outline, so the expected corners are that outline scaled into a 312 x 416 or
 * 416 x 312 work frame. The cutting tests first add a photo with LoadOrgJPEGCamera, then call Cut
 * and check m_Image, the page file header, the stored corners and the files written. Every wrapper
 * writes its eight results into the fixture's shared m_c array, which the checks then read.
 */
#include <array>
#include <atomic>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/foundation/HostCallbacks.h"
#include "core/image/ColorMode.h"
#include "core/image/tests/EngineFixture.h"

namespace {

// A page outline on the edge model's 256 x 256 map: top-left, top-right, bottom-right, bottom-left.
const std::vector<cv::Point> kMapPage{{50, 40}, {200, 40}, {200, 220}, {50, 220}};
const cv::Size kPortraitFrame(312, 416);
const cv::Size kLandscapeFrame(416, 312);

// A two-pixel closed line of 1.0 on a zero float map, like an edge model's output, so the page is
// found from its outline alone.
cv::Mat OutlineMap() {
  cv::Mat map = cv::Mat::zeros(256, 256, CV_32F);
  cv::polylines(map, kMapPage, true, cv::Scalar(1.0), 2);
  return map;
}

// The same page filled solid, like a segmentation model's output, for the binary detectors.
cv::Mat RegionMap() {
  cv::Mat map = cv::Mat::zeros(256, 256, CV_32F);
  cv::fillConvexPoly(map, kMapPage, cv::Scalar(1.0));
  return map;
}

// The map page's corners in a work frame, reported as top-right, bottom-right, bottom-left, top-left.
std::array<int, 8> ExpectedCorners(cv::Size frame) {
  // Example: map point (200, 40) in the 312 x 416 portrait frame gives x = round(200 * 312 / 256)
  // = round(243.75) = 244 and y = round(40 * 416 / 256) = 65.
  std::array<int, 8> corners{};
  // kMapPage starts at top-left, so taking indices 1, 2, 3, 0 makes the list start at top-right,
  // the order the engine reports.
  const int order[4] = {1, 2, 3, 0};
  for (int i = 0; i < 4; ++i) {
    corners[2 * i] = cvRound(kMapPage[order[i]].x * frame.width / 256.0);
    corners[2 * i + 1] = cvRound(kMapPage[order[i]].y * frame.height / 256.0);
  }
  return corners;
}

// Four pixels of slack cover the rounding in the scaling and the two-pixel width of the drawn
// outline.
void ExpectCornersNear(const std::array<int, 8>& actual, const std::array<int, 8>& expected) {
  for (int i = 0; i < 8; ++i) EXPECT_NEAR(actual[i], expected[i], 4) << "value " << i;
}

class PageDetectionCutTest : public CEngineTest {
 protected:
  // Runs live detection on raw frame bytes with an optional crop; m_c is only expected to change
  // when a page is found.
  bool LiveFrame(cv::Mat& frame, bool bBGRA, int nWidth, int nHeight, cv::Rect crop = {}) {
    return m_engine.LoadAndCalcClipingColor(frame.data, nWidth, nHeight, &m_c[0], &m_c[1], &m_c[2], &m_c[3], &m_c[4],
                                            &m_c[5], &m_c[6], &m_c[7], bBGRA, crop.x, crop.y, crop.width, crop.height);
  }
  // Runs still detection on the engine's current image, m_Image, not on a new frame.
  bool StillImage() {
    return m_engine.CalcClipingAktImage(&m_c[0], &m_c[1], &m_c[2], &m_c[3], &m_c[4], &m_c[5], &m_c[6], &m_c[7]);
  }
  // Reads the corners stored for page nPage into m_c, in the same order Cut takes them.
  bool StoredCorners(uint32_t nPage) {
    return m_engine.ScannedPageGetCornerPoints(nPage, &m_c[0], &m_c[1], &m_c[2], &m_c[3], &m_c[4], &m_c[5], &m_c[6],
                                               &m_c[7]);
  }
  // c holds x, y pairs for top-right, bottom-right, bottom-left and top-left, matching the order
  // of m_c.
  bool Cut(const std::array<int, 8>& c) { return m_engine.Cut(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]); }
  // A new page whose photo is image.
  void TakePhoto(const cv::Mat& image) {
    cv::Mat bgra;
    cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA);
    // Zero bytes per row, no swap, no replace and a zero crop: the intake tests show that this
    // adds a new page with an uncropped photo.
    ASSERT_TRUE(m_engine.LoadOrgJPEGCamera(bgra.data, 0, image.cols, image.rows, false, false, 0, 0, 0, 0));
  }

  // Eight outputs as x, y pairs, shared by every wrapper above and read by the checks after each
  // call.
  std::array<int, 8> m_c{};
};

// ---------------------------------------------------------------------------------------------
// Corner detection

TEST_F(PageDetectionCutTest, LiveFramesReportCornersFromTopRightInTheWorkFrame) {
  m_engine.m_DetectorLive.TEST_SetModelOutput(OutlineMap());
  // A 1080-wide, 1920-high BGRA frame is upright, so its corners come out in the 312 x 416 frame.
  cv::Mat portrait(1920, 1080, CV_8UC4, cv::Scalar(90, 120, 150, 255));
  ASSERT_TRUE(LiveFrame(portrait, true, 1080, 1920));
  ExpectCornersNear(m_c, ExpectedCorners(kPortraitFrame));

  // A landscape frame is turned upright first, so its corners are in the portrait frame too.
  cv::Mat landscape(1080, 1920, CV_8UC4, cv::Scalar(90, 120, 150, 255));
  ASSERT_TRUE(LiveFrame(landscape, true, 1920, 1080));
  ExpectCornersNear(m_c, ExpectedCorners(kPortraitFrame));

  // The crop comes first; the turn follows the frame's own width and height, so this upright
  // crop ends up wider than high.
  ASSERT_TRUE(LiveFrame(landscape, true, 1920, 1080, cv::Rect(100, 0, 800, 1000)));
  ExpectCornersNear(m_c, ExpectedCorners(kLandscapeFrame));
}

TEST_F(PageDetectionCutTest, NV21FramesAreDetected) {
  m_engine.m_DetectorLive.TEST_SetModelOutput(OutlineMap());
  // NV21 layout for a 640 x 480 frame: 480 rows of luma, then 240 rows of interleaved chroma at
  // half height.
  cv::Mat nv21(480 + 240, 640, CV_8UC1, cv::Scalar(128));
  ASSERT_TRUE(LiveFrame(nv21, false, 640, 480));
  // Unlike the BGRA landscape frame above, this frame is expected in the 416 x 312 frame, so it is
  // not turned upright.
  ExpectCornersNear(m_c, ExpectedCorners(kLandscapeFrame));
}

TEST_F(PageDetectionCutTest, NoPageLeavesTheOutputsAndTheLastErrorAlone) {
  m_engine.m_DetectorLive.TEST_SetModelOutput(cv::Mat::zeros(256, 256, CV_32F));
  m_engine.m_DetectorStill.TEST_SetModelOutput(cv::Mat::zeros(256, 256, CV_32F));
  // A prior error is set so that the test can show that finding no page does not overwrite it.
  m_engine.SetLastError(eNothingChanged, "before");
  // A sentinel value that no detection writes, so any change to an output would show.
  m_c.fill(-7);
  cv::Mat frame(640, 480, CV_8UC4, cv::Scalar::all(100));
  EXPECT_FALSE(LiveFrame(frame, true, 480, 640));
  m_engine.m_Image = cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(100));
  EXPECT_FALSE(StillImage());
  for (int v : m_c) EXPECT_EQ(v, -7);
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNothingChanged));
}

TEST_F(PageDetectionCutTest, EmptyOrBadFramesAreErrors) {
  // m_Image is still empty here, so its data pointer is null, which the engine reports as
  // eNullPointer.
  EXPECT_FALSE(LiveFrame(m_engine.m_Image, true, 0, 0));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNullPointer));
  EXPECT_STREQ(m_engine.sLastError(), "CalcClipingImage Image 1 Mat.data == NULL ");

  cv::Mat frame(100, 100, CV_8UC4, cv::Scalar::all(100));
  // The crop reaches to 130 in both directions, past the 100 x 100 frame, and is refused as
  // eFailed.
  EXPECT_FALSE(LiveFrame(frame, true, 100, 100, cv::Rect(50, 50, 80, 80)));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));

  cv::Mat nv21(15, 10, CV_8UC1, cv::Scalar::all(100));  // odd height: no NV21 layout
  // A height of 9 is odd, so no luma-plus-half-height chroma layout fits.
  EXPECT_FALSE(LiveFrame(nv21, false, 10, 9));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
}

TEST_F(PageDetectionCutTest, CancelStopsOnlyARunningCalculation) {
  m_engine.m_DetectorLive.TEST_SetModelOutput(OutlineMap());
  cv::Mat frame(640, 480, CV_8UC4, cv::Scalar::all(100));
  // Cancelling with no calculation running still sets the abort flag.
  m_engine.CancelCalcCliping();
  EXPECT_TRUE(m_engine.ShouldAbortCliping(0));
  // A new frame clears the flag and runs.
  EXPECT_TRUE(LiveFrame(frame, true, 480, 640));
  EXPECT_FALSE(m_engine.ShouldAbortCliping(0));
  // A cancel arriving while the detector runs makes that frame return false.
  cv::Mat image = cv::Mat(640, 480, CV_8UC4, cv::Scalar::all(100));
  m_engine.CancelCalcCliping();
  // Called directly with a Mat, so the test can check that the engine released the frame after the
  // aborted run.
  EXPECT_FALSE(m_engine.CalcClipingImage(image, &m_c[0], &m_c[1], &m_c[2], &m_c[3], &m_c[4], &m_c[5], &m_c[6], &m_c[7]));
  EXPECT_TRUE(image.empty());
}

TEST_F(PageDetectionCutTest, StillDetectionRunsOnTheCurrentImageAndKeepsIt) {
  m_engine.m_DetectorStill.TEST_SetModelOutput(OutlineMap());
  // With no image, StillImage returns false but leaves the error code at 0.
  EXPECT_FALSE(StillImage());  // no current image: no page, no error
  EXPECT_EQ(m_engine.nLastError(), 0u);
  TakePhoto(cv::Mat(600, 800, CV_8UC3, cv::Scalar::all(120)));
  ASSERT_TRUE(StillImage());
  ExpectCornersNear(m_c, ExpectedCorners(kLandscapeFrame));
  // The kept image keeps its 800 x 600 photo size, while the corners come from the 416 x 312 work
  // frame.
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(800, 600));
}

TEST_F(PageDetectionCutTest, SegmentationDetectorsAreUsedWhenSwitchedOn) {
  // The edge detector gets an empty map, so any corners found can only come from the filled region
  // maps of the binary detectors.
  m_engine.SetUseBinaryDocumentDetector(true);
  m_engine.m_DetectorLive.TEST_SetModelOutput(cv::Mat::zeros(256, 256, CV_32F));
  m_engine.m_BinaryDetectorLive.TEST_SetModelOutput(RegionMap());
  m_engine.m_BinaryDetectorStill.TEST_SetModelOutput(RegionMap());
  cv::Mat frame(640, 480, CV_8UC4, cv::Scalar::all(100));
  ASSERT_TRUE(LiveFrame(frame, true, 480, 640));
  ExpectCornersNear(m_c, ExpectedCorners(kPortraitFrame));
  m_engine.m_Image = cv::Mat(640, 480, CV_8UC3, cv::Scalar::all(100));
  ASSERT_TRUE(StillImage());
  ExpectCornersNear(m_c, ExpectedCorners(kPortraitFrame));
}

TEST_F(PageDetectionCutTest, GreyFrameIsDetectedAndReleased) {
  m_engine.m_DetectorLive.TEST_SetModelOutput(OutlineMap());
  cv::Mat grey(640, 480, CV_8UC1, cv::Scalar(100));
  ASSERT_TRUE(m_engine.LoadAndCalcCliping(grey.data, 480, 640, &m_c[0], &m_c[1], &m_c[2], &m_c[3], &m_c[4], &m_c[5],
                                          &m_c[6], &m_c[7]));
  ExpectCornersNear(m_c, ExpectedCorners(kPortraitFrame));
  // After detection on a grey frame, the engine is expected to hold no image.
  EXPECT_TRUE(m_engine.m_Image.empty());
}

TEST_F(PageDetectionCutTest, StillDetectionSendsTheStatisticsEvent) {
  // Static so that the captureless lambda, which is converted to a plain function pointer, can
  // count without capturing anything.
  static std::atomic<int> s_nEvents{0};
  SHostCallbacks callbacks;
  callbacks.pfnSendEventToAppCenter = [](const char* szEvent, uint32_t) {
    if (std::string(szEvent) == "Calc Rect Preprocess Stats") ++s_nEvents;
  };
  SetHostCallbacks(callbacks);
  StillImage();
  m_engine.SendRectStats();
  // The handler is removed before the check, so later tests do not count into it.
  SetHostCallbacks(SHostCallbacks());
  // One event from StillImage, which is sent even though there is no current image here, and one
  // from SendRectStats.
  EXPECT_EQ(s_nEvents, 2);
}

// ---------------------------------------------------------------------------------------------
// Cutting

TEST_F(PageDetectionCutTest, CutMovesTheCornersInwardAndStoresThemAsPassed) {
  TakePhoto(cv::Mat(1400, 1000, CV_8UC3, cv::Scalar::all(200)));
  // The corners are the full 1000 x 1400 photo, given top-right first.
  const std::array<int, 8> corners{1000, 0, 1000, 1400, 0, 1400, 0, 0};
  ASSERT_TRUE(Cut(corners)) << m_engine.sLastError();
  // The cut comes out smaller than the passed rectangle, so the corners are moved inward, while
  // the stored corners below are the ones that were passed.
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(985, 1379));
  const _ImageScanedPageFileHeader header = PageHeader(1);
  EXPECT_EQ(header.nWidth, 985);
  EXPECT_EQ(header.nHeight, 1379);
  EXPECT_EQ(header.m_ColorMode, eColorModeOriginal);
  EXPECT_TRUE(Exists("StampImage", 1, ".dat"));
  // The page number 0xFFFFFFFF still returns the corners just cut.
  ASSERT_TRUE(StoredCorners(0xFFFFFFFF));
  EXPECT_EQ(m_c, corners);
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageAsStored);
}

TEST_F(PageDetectionCutTest, CutStraightensATiltedPageTheRightWayRound) {
  // A white sheet with a black mark near its top-left corner lies tilted on a dark desk.
  cv::Mat desk(600, 500, CV_8UC3, cv::Scalar(40, 40, 40));
  const std::vector<cv::Point> sheet{{110, 60}, {400, 90}, {380, 520}, {80, 500}};  // TL, TR, BR, BL
  cv::fillConvexPoly(desk, sheet, cv::Scalar::all(255));
  cv::circle(desk, {140, 110}, 15, cv::Scalar::all(0), cv::FILLED);
  TakePhoto(desk);
  // Reordered from sheet's TL, TR, BR, BL into the top-right-first order that Cut takes.
  ASSERT_TRUE(Cut({sheet[1].x, sheet[1].y, sheet[2].x, sheet[2].y, sheet[3].x, sheet[3].y, sheet[0].x, sheet[0].y}));
  const cv::Mat& page = m_engine.m_Image;
  // A sheet taller than wide must come out taller than wide, so the cut did not turn it a quarter.
  ASSERT_GT(page.rows, page.cols);
  cv::Mat grey;
  cv::cvtColor(page, grey, cv::COLOR_BGR2GRAY);
  // No desk shows at the edges, and the mark sits in the top-left corner.
  const int nBand = 3;
  // Bands three pixels wide along all four edges must be white; any desk (value 40) left in by the
  // cut would pull their mean below 200.
  for (const cv::Rect edge : {cv::Rect(0, 0, page.cols, nBand), cv::Rect(0, page.rows - nBand, page.cols, nBand),
                              cv::Rect(0, 0, nBand, page.rows), cv::Rect(page.cols - nBand, 0, nBand, page.rows)})
    EXPECT_GT(cv::mean(grey(edge))[0], 200) << edge;
  // The mark's centre lies about 11 % of the page across and 10 % down.
  EXPECT_LT(cv::mean(grey(cv::Rect(page.cols * 9 / 100, page.rows * 9 / 100, 10, 10)))[0], 60);
  // White near the top right and bottom left shows that the mark was not mirrored or turned into
  // those corners.
  EXPECT_GT(cv::mean(grey(cv::Rect(page.cols * 85 / 100, page.rows * 9 / 100, 10, 10)))[0], 200);
  EXPECT_GT(cv::mean(grey(cv::Rect(page.cols * 9 / 100, page.rows * 85 / 100, 10, 10)))[0], 200);
}

TEST_F(PageDetectionCutTest, CutWithoutCornersKeepsTheWholeImage) {
  TakePhoto(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(200)));
  // All-zero corners mean the whole photo is kept: width 64, and zeros are stored as the corners.
  ASSERT_TRUE(Cut({}));
  EXPECT_EQ(PageHeader(1).nWidth, 64);
  ASSERT_TRUE(StoredCorners(1));
  EXPECT_EQ(m_c, (std::array<int, 8>{}));
}

TEST_F(PageDetectionCutTest, CutDiscardsAnEarlierFilter) {
  TakePhoto(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(200)));
  ASSERT_TRUE(Cut({}));
  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(page.ReadPageFile(PageName("OrgCutImage", 1, ".dat").c_str()));
  page.Close();
  // Rewriting the page in text mode with other pixels stands for an earlier filter on the page.
  ASSERT_TRUE(page.WritePage(PageName("OrgCutImage", 1, ".dat").c_str(), false, cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(90)),
                             eColorModeText, 200, 200));
  ASSERT_EQ(PageHeader(1).m_ColorMode, eColorModeText);
  // The original is reloaded so that the next cut works from the photo and not from the filtered
  // page.
  ASSERT_TRUE(m_engine.LoadOrg());
  ASSERT_TRUE(Cut({60, 2, 60, 45, 2, 45, 2, 2}));
  const _ImageScanedPageFileHeader header = PageHeader(1);
  EXPECT_EQ(header.m_ColorMode, eColorModeOriginal);
  // After the cut, the colour mode is back to original and the second data block is empty, so
  // nothing of the filter is left.
  EXPECT_EQ(header.m_nSizePageData2, 0u);
}

TEST_F(PageDetectionCutTest, DegenerateCornersAreRefusedAndWriteNothing) {
  TakePhoto(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(200)));
  ASSERT_TRUE(Cut({}));
  // All four corners on one point enclose no area; the cut is refused and the zeros stored by the
  // first cut stay.
  EXPECT_FALSE(Cut({10, 10, 10, 10, 10, 10, 10, 10}));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eInvalidData));
  ASSERT_TRUE(StoredCorners(1));
  EXPECT_EQ(m_c, (std::array<int, 8>{}));
}

TEST_F(PageDetectionCutTest, StoredCornersOfAPageAboveTheCountAreAnError) {
  TakePhoto(cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(200)));
  ASSERT_TRUE(Cut({}));
  // Only one page exists, so asking for page 2 fails with the page and the maximum in the message.
  EXPECT_FALSE(StoredCorners(2));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
  EXPECT_STREQ(m_engine.sLastError(), "ScannedPageGetCornerPoints Page:2 > Max:1");
}

// Fine print on a tilted sheet: two-pixel stripes, which a JPEG of quality 50 smears.
cv::Mat FinePrintPhoto() {
  cv::Mat desk(400, 360, CV_8UC3, cv::Scalar(40, 40, 40));
  cv::fillConvexPoly(desk, std::vector<cv::Point>{{40, 30}, {320, 44}, {310, 380}, {30, 366}}, cv::Scalar::all(255));
  // Lines two pixels thick every four rows, each sloping 8 pixels over 230, so the fine detail is
  // what JPEG quality 50 blurs.
  for (int y = 60; y < 340; y += 4) cv::line(desk, {60, y}, {290, y + 8}, cv::Scalar::all(0), 2);
  return desk;
}

// The page handed out for recognition in another colour mode is cut again from the photo (JPEG
// quality 100), not taken from the page file's copy at the device's quality 50, as long as the photo
// still shows the stored page.
TEST_F(PageDetectionCutTest, PageForRecognitionIsCutFromThePhotoWhileItShowsTheStoredPage) {
  const std::array<int, 8> corners{320, 44, 310, 380, 30, 366, 40, 30};
  // The first run at quality 100 gives the sharp reference cut.
  DeviceConfigStorage().m_Configdata.JPG_Quality = 100;
  TakePhoto(FinePrintPhoto());
  ASSERT_TRUE(Cut(corners));
  const cv::Mat sharp = m_engine.m_Image.clone();
  DeviceConfigStorage().m_Configdata.JPG_Quality = 50;
  // The page stack is reset, so the second photo becomes page 1 again and its page file is written
  // at quality 50.
  m_engine.TEST_SetPages(0, 0);
  TakePhoto(FinePrintPhoto());
  ASSERT_TRUE(Cut(corners));
  cv::Mat smeared;
  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(page.ReadPage(PageFile(1).c_str(), true, smeared));
  ASSERT_EQ(smeared.size(), sharp.size());
  // The reference only counts if the stored copy really differs from the sharp cut by more than 3
  // on average.
  ASSERT_GT(MeanDifference(smeared, sharp), 3) << "the page file's copy must show the loss";
  // Converting to grey and saving makes the stored page differ from the colour-mode-original
  // request below.
  ASSERT_TRUE(m_engine.Convert(eColorModeGray, false));
  ASSERT_TRUE(m_engine.SaveDirtyPage());

  // The unfiltered page (colour mode 3) differs from the stored grey version: it is converted.
  const auto forRecognition = [&] {
    uint8_t* pOut = nullptr;
    int nSize = 0;
    const int nOriginal = eColorModeOriginal;
    EXPECT_TRUE(m_engine.ImagePageJPG(1, &pOut, &nSize, false, &nOriginal)) << m_engine.sLastError();
    // The malloc'd buffer is freed when the lambda returns, after imdecode has decoded it into its
    // own Mat.
    auto owned = Owned(pOut);
    return pOut ? cv::imdecode(cv::Mat(1, nSize, CV_8UC1, pOut), cv::IMREAD_COLOR) : cv::Mat();
  };
  EXPECT_LT(MeanDifference(forRecognition(), sharp), 0.5);

  // A photo that no longer shows the page, or none, leaves the page file's copy.
  const std::string sPhoto = PageName("OrgImage", 1, ".jpg");
  std::vector<uint8_t> other;
  ASSERT_TRUE(cv::imencode(".jpg", cv::Mat(400, 360, CV_8UC3, cv::Scalar::all(128)), other));
  // A plain grey photo overwrites the page's photo, so it no longer shows the stored page.
  ASSERT_EQ(m_env.WriteBytesToFile(sPhoto, other), kEnvOk);
  EXPECT_LT(MeanDifference(forRecognition(), smeared), 0.5);
  // With the photo removed, the page is still expected to come from the page file's quality-50
  // copy.
  ASSERT_EQ(m_env.RemoveFile(sPhoto), kEnvOk);
  EXPECT_LT(MeanDifference(forRecognition(), smeared), 0.5);
}

TEST(ContourComparatorTest, PutsTheLargerAreaFirst) {
  const std::vector<cv::Point> small{{0, 0}, {10, 0}, {10, 10}};
  const std::vector<cv::Point> large{{0, 0}, {0, 30}, {30, 30}, {30, 0}};  // other winding
  // The triangle and the square wind in opposite directions, so their signed areas have opposite
  // signs; large only comes first if the comparison uses the area's size alone.
  EXPECT_TRUE(CImageManager::comparator(large, small));
  EXPECT_FALSE(CImageManager::comparator(small, large));
}

}  // namespace
