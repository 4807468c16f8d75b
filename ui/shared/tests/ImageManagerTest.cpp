/*
 * Tests ImageManager on the real core wrapped in CutLog, which records the corners of each cut and
 * each trace line before forwarding the call. SetUp gives the real core its clipping model and a
 * fresh page stack, installs the wrapper as current core and resets ImageManager's shared state.
 * TearDown resets that state before the harness goes and destroys the wrapper last, so the wrapper
 * outlives everything that points at it. The tests load pages through loadPage and check how
 * ImageManager moves points between the reference frame, core pixels, the displayed image and the
 * view.
 */
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <mutex>
#include <string>
#include <vector>

#include "platform/coreapi/FaultingCore.h"
#include "platform/testing/UiHarness.h"
#include "ui/shared/ImageManager.h"

namespace {

// The imencode result is ignored; a failed encoding leaves the vector empty.
std::vector<uint8_t> jpegOf(const cv::Mat& image) {
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", image, jpeg);
  return jpeg;
}

// A sample photo of a page (examples/photos), 750 x 1000.
std::vector<uint8_t> pagePhotoJpeg() {
  // IMREAD_REDUCED_COLOR_4 decodes the file at a quarter of each side, which gives the 750 x 1000
  // page the tests expect.
  return jpegOf(cv::imread(std::string(VELUNORA_RESOURCE_DIR) + "/../examples/photos/page-1.jpg",
                           cv::IMREAD_REDUCED_COLOR_4));
}

// The real core, with the corners of every cut and the trace lines written.
class CutLog : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  // Recorded under the mutex, then forwarded after the lock is released, so the real cut never
  // runs while the lock is held.
  bool libCut(const CoreCorners& corners) override {
    {
      std::lock_guard lock(mutex);
      // The corners are recorded before the real core decides whether the cut succeeds, so a
      // failed cut is recorded too.
      cuts.push_back(corners);
    }
    return FaultingCore::libCut(corners);
  }
  void libWriteTrace(int level, const std::string& text) override {
    {
      std::lock_guard lock(mutex);
      // Stored as level, a space, then the text, e.g. "3 ImageManager cutFromViewPoints() ...".
      traces.push_back(std::to_string(level) + " " + text);
    }
    FaultingCore::libWriteTrace(level, text);
  }
  std::mutex mutex;
  std::vector<CoreCorners> cuts;
  std::vector<std::string> traces;
};

class ImageManagerTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    CoreApi& real = useRealCore();
    real.libSetClipingModelPath(std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx");
    // A page stack is set up on the real core before the wrapper is created around it.
    real.libInitScanStapel();
    core = std::make_unique<CutLog>(real);
    CoreApi::setCurrentForTest(core.get());
    ImageManager::resetForTest();
  }
  void TearDown() override {
    ImageManager::resetForTest();
    UiHarness::TearDown();
    // Destroyed last, after ImageManager and the harness have stopped using the current core.
    core.reset();
  }

  // A new page stack holding one page of that image.
  void loadPage(const std::vector<uint8_t>& jpeg) {
    // Each call starts a new stack, so pageSize() reports the page just loaded.
    ASSERT_TRUE(core->libInitScanStapel());
    ASSERT_TRUE(core->libLoadOrgJPEGFile(jpeg)) << core->libGetLastError(nullptr);
  }
  // A uniform grey image gives the detection nothing to find.
  void loadPage(int width, int height) { loadPage(jpegOf(cv::Mat(height, width, CV_8UC3, cv::Scalar(200, 200, 200)))); }
  QSize pageSize() {
    int width = 0;
    int height = 0;
    // The result is ignored; a failed query leaves 0 x 0.
    core->libGetSizeAktImage(&width, &height);
    return QSize(width, height);
  }

  std::unique_ptr<CutLog> core;
};

TEST_F(ImageManagerTest, ReferenceFrameFollowsTheOrientationOfTheCoreImage) {
  struct Case {
    int width, height;
    double referenceWidth, referenceHeight;
  };
  // Landscape pages get a 416 x 312 reference frame; portrait and square pages get 312 x 416. The
  // detection scale is core size over reference, e.g. 1000 / 416 for the first case's width.
  for (const Case& c : {Case{1000, 800, 416, 312}, Case{800, 1000, 312, 416}, Case{900, 900, 312, 416}}) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    loadPage(c.width, c.height);
    ImageManager::updateReferenceSize();
    const ImageManager::Scales s = ImageManager::scales();
    EXPECT_EQ(s.referenceWidth, c.referenceWidth);
    EXPECT_EQ(s.referenceHeight, c.referenceHeight);
    EXPECT_DOUBLE_EQ(s.detectionScaleX, c.width / c.referenceWidth);
    EXPECT_DOUBLE_EQ(s.detectionScaleY, c.height / c.referenceHeight);
    EXPECT_EQ(s.imageWidth, c.width);
    // No currentImage() call has measured a displayed image, so its scale stays 1.
    EXPECT_EQ(s.imageScaleX, 1);
  }
}

TEST_F(ImageManagerTest, DetectingAndCuttingTheCurrentPage) {
  loadPage(600, 800);  // nothing to find
  EXPECT_FALSE(ImageManager::calcCliping());
  EXPECT_EQ(ImageManager::cutRaute(), CutRaute());
  // cut(true) with nothing detected still succeeds: it passes empty corners, and the page keeps
  // its 600 x 800 size.
  EXPECT_TRUE(ImageManager::cut(true));
  EXPECT_EQ(core->cuts.back(), CoreCorners());  // stored uncut
  EXPECT_EQ(pageSize(), QSize(600, 800));

  loadPage(pagePhotoJpeg());
  EXPECT_TRUE(ImageManager::cut(false));  // uncut, without a detection
  EXPECT_EQ(core->cuts.back(), CoreCorners());
  EXPECT_EQ(pageSize(), QSize(750, 1000));

  // Detection on the photo works in the reference frame, so every corner lies within 312 x 416.
  ASSERT_TRUE(ImageManager::calcCliping());
  const CutRaute reference = ImageManager::cutRaute();
  for (const ImageDetectionPoint& corner : reference.ap) {
    EXPECT_LE(corner.x, 312);
    EXPECT_LE(corner.y, 416);
  }
  ASSERT_TRUE(ImageManager::cut(true));
  CutRaute expected = reference;
  // After cut(true) the stored quadrilateral is in core pixels: x times 750 / 312, y times 1000 /
  // 416, in float to match the stored values.
  expected.scale(static_cast<float>(750 / 312.0), static_cast<float>(1000 / 416.0));
  EXPECT_EQ(ImageManager::cutRaute(), expected);  // now in core pixels
  EXPECT_EQ(core->cuts.back(), expected.toCoreCorners());
  EXPECT_LT(pageSize().width(), 750);
}

TEST_F(ImageManagerTest, BatchCutTakesTheSizesMeasuredOnItsOwnPhoto) {
  loadPage(600, 800);  // a photo in the core, nothing found on it
  EXPECT_FALSE(ImageManager::calcClipingBatch());
  // This changes the sizes for the next photo, yet cutBatch must still scale by the 600 x 800 page
  // measured when calcClipingBatch ran.
  ImageManager::sizeForPhoto(4000, 3000);  // the next photo's capture completes meanwhile
  CutRauteOptimizer::Window live;
  // Slot 4 of the window is the quadrilateral cutBatch takes, as the expected corners show.
  live[4] = CutRaute({300, 300, 10, 10}, {10, 400, 400, 10});
  ASSERT_TRUE(ImageManager::cutBatch(live));
  CutRaute expected = live[4];
  expected.scale(static_cast<float>(600 / 312.0), static_cast<float>(800 / 416.0));
  EXPECT_EQ(core->cuts.back(), expected.toCoreCorners());
  EXPECT_EQ(ImageManager::cutRauteBatch(), expected);
}

TEST_F(ImageManagerTest, CurrentImageMeasuresTheImageAgainstTheCorePixels) {
  ImageManager::sizeForPhoto(640, 480);
  const ImageManager::Scales before = ImageManager::scales();
  // With an empty stack the image is null and the measured scales keep their values.
  EXPECT_TRUE(ImageManager::currentImage(0).isNull());  // no page in the stack
  EXPECT_EQ(ImageManager::scales().imageWidth, before.imageWidth);
  EXPECT_EQ(ImageManager::scales().detectionScaleX, before.detectionScaleX);

  loadPage(1000, 800);
  // A 500-pixel limit halves 1000 x 800 to 500 x 400 and sets both image scales to 0.5; a limit of
  // 0 gives the full size and scale 1.
  const QImage limited = ImageManager::currentImage(500);
  EXPECT_EQ(limited.size(), QSize(500, 400));
  EXPECT_DOUBLE_EQ(ImageManager::scales().imageScaleX, 0.5);
  EXPECT_DOUBLE_EQ(ImageManager::scales().imageScaleY, 0.5);
  EXPECT_EQ(ImageManager::currentImage(0).size(), QSize(1000, 800));
  EXPECT_DOUBLE_EQ(ImageManager::scales().imageScaleX, 1);
}

TEST_F(ImageManagerTest, ViewScalesFitTheImageIntoItsView) {
  // With no photo size measured, offsets are 0 and the scale stays 1.
  ImageManager::updateViewScale(300, 300);  // nothing measured: offsets 0, scales kept
  ImageManager::Scales s = ImageManager::scales();
  EXPECT_EQ(s.viewScaleX, 1);
  EXPECT_EQ(s.viewOffsetX, 0);
  EXPECT_EQ(s.viewOffsetY, 0);

  struct Case {
    double imageWidth, imageHeight, viewWidth, viewHeight;
    double scale, offsetX, offsetY;
  };
  // The scale is the smaller of view over image on each side, and the leftover is centred: 1000 x
  // 500 in 300 x 300 scales by 0.3 to 300 x 150, offset (300 - 150) / 2 = 75; 624 x 832 in 412 x
  // 416 scales by 0.5 to 312 x 416, offset 50.
  for (const Case& c : {Case{1000, 500, 300, 300, 0.3, 0, 75}, Case{500, 1000, 300, 300, 0.3, 75, 0},
                        Case{624, 832, 412, 416, 0.5, 50, 0}}) {
    SCOPED_TRACE(c.imageWidth);
    ImageManager::sizeForPhoto(c.imageWidth, c.imageHeight);
    ImageManager::updateViewScale(c.viewWidth, c.viewHeight);
    s = ImageManager::scales();
    EXPECT_DOUBLE_EQ(s.viewScaleX, c.scale);
    EXPECT_DOUBLE_EQ(s.viewScaleY, c.scale);
    EXPECT_DOUBLE_EQ(s.viewOffsetX, c.offsetX);
    EXPECT_DOUBLE_EQ(s.viewOffsetY, c.offsetY);
  }
  // The last case: a 624 x 832 page (twice the reference frame) at half size, 50 points in.
  ImageManager::setCutRaute(CutRaute({100, 0, 0, 0}, {200, 0, 0, 0}));
  // Reference point (100, 200) is core pixel (200, 400) on a page twice the frame; half size gives
  // (100, 200), and the 50-point x offset gives (150, 200).
  EXPECT_EQ(ImageManager::cornerPointInView(0), QPointF(150, 200));
}

TEST_F(ImageManagerTest, CutFromViewPointsTurnsThemIntoCorePixels) {
  loadPage(600, 800);
  // Measures the displayed image at the full 600 x 800, scale 1.
  ImageManager::currentImage(0);
  // A 300 x 400 view shows 600 x 800 at scale 0.5 with no offset.
  ImageManager::updateViewScale(300, 400);  // half size
  ASSERT_TRUE(ImageManager::cutFromViewPoints(
      {QPointF(140, 10), QPointF(140, 190.7), QPointF(10, 190), QPointF(10.9, 10.9)}));
  // View points are divided by 0.5 and truncated: 190.7 becomes 381.4 then 381, 10.9 becomes 21.8
  // then 21.
  EXPECT_EQ(core->cuts.back(), (CoreCorners{280, 20, 280, 381, 20, 380, 21, 21}));  // truncated

  // No view scale yet (a view of no size): refused before the core sees an endless coordinate.
  core->cuts.clear();
  ImageManager::updateViewScale(0, 0);
  EXPECT_FALSE(ImageManager::cutFromViewPoints({QPointF(1, 1), QPointF(2, 2), QPointF(3, 3), QPointF(4, 4)}));
  // The refusal comes before any cut reaches the core, so the cut log stays empty.
  EXPECT_TRUE(core->cuts.empty());
  EXPECT_EQ(core->traces.back(), "3 ImageManager cutFromViewPoints() a view point has no place in the page");
}

TEST_F(ImageManagerTest, FilterCasesAndLiveQuadrilaterals) {
  // Raw values 0 to 8 round-trip through Filter; 8 is Illustration, and values outside that range
  // give no filter.
  for (int64_t raw = 0; raw <= 8; ++raw) {
    ASSERT_TRUE(ImageManager::filterFromRaw(raw).has_value()) << raw;
    EXPECT_EQ(static_cast<int64_t>(*ImageManager::filterFromRaw(raw)), raw);
  }
  EXPECT_EQ(ImageManager::filterFromRaw(8), ImageManager::Filter::Illustration);
  EXPECT_FALSE(ImageManager::filterFromRaw(9).has_value());
  EXPECT_FALSE(ImageManager::filterFromRaw(-1).has_value());

  // Reset first, so quadrilaterals from earlier tests do not show up; every slot is then empty.
  ImageManager::cutRauteOptimizer().reset();
  for (const CutRaute& quad : ImageManager::takeLiveQuads()) EXPECT_TRUE(quad.isEmpty());
  const CutRaute seen({250, 260, 60, 50}, {40, 380, 370, 30});
  ImageManager::cutRauteOptimizer().add(seen);
  EXPECT_EQ(ImageManager::takeLiveQuads()[0], seen);
  // Taking the live quadrilaterals also empties the optimizer's entries.
  EXPECT_EQ(ImageManager::cutRauteOptimizer().state().mEntrys, 0);
}

}  // namespace
