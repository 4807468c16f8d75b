#include <QImage>

#include "platform/testing/UiHarness.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"
#include "ui/scan/ViewDetectionRect.h"

namespace {

// A page in the reference frame.
const CutRaute kPage({250, 260, 60, 50}, {40, 380, 370, 30});

class ViewDetectionRectTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    LivePipeline::resetForTest();
    ImageManager::resetForTest();
    backdrop = new QWidget(window());
    backdrop->setGeometry(0, 0, 312, 416);
    backdrop->setStyleSheet("background: black");
    backdrop->setAutoFillBackground(true);
    backdrop->show();
    view = new ViewDetectionRect();
    view->setParent(backdrop);
    view->setGeometry(backdrop->rect());
    view->show();
  }
  void TearDown() override {
    view->cancel();
    LivePipeline::resetForTest();
    ImageManager::resetForTest();
    UiHarness::TearDown();
  }

  // The frame delegate's part: a frame's corners as the current quadrilateral.
  void frameWith(const CutRaute& quad) {
    ImageManager::setCutRaute(quad);
    LivePipeline::detectionCode = quad.isEmpty() ? 3 : 2;
  }
  int64_t refreshes() { return ImageManager::cutRauteOptimizer().state().mEntrys; }

  // Owned by the window.
  QWidget* backdrop = nullptr;
  ViewDetectionRect* view = nullptr;
};

TEST_F(ViewDetectionRectTest, StartTwiceRefreshesOnceAndAForcedStartRefreshesAgain) {
  frameWith(kPage);
  view->start(false);
  view->start(false);
  runUntilIdle();
  EXPECT_EQ(refreshes(), 1);
  EXPECT_TRUE(view->isAnimating());
  view->start(true);  // even while the morph runs
  EXPECT_EQ(refreshes(), 2);
  runUntilIdle();
  advance(ViewDetectionRect::kAnimationMs);  // the morph's end refreshes again
  EXPECT_EQ(refreshes(), 3);
}

TEST_F(ViewDetectionRectTest, EachAnimationEndFeedsTheStabiliserUntilACaptureRuns) {
  LivePipeline::setPreviewMapping({2, 3, QPointF(10, -5)});  // a frame stretched more down than across
  view->start(false);  // no frame processed yet: nothing drawn, the stabiliser still fed
  runUntilIdle();
  EXPECT_EQ(view->corners(), (ViewDetectionRect::Path{}));
  EXPECT_EQ(refreshes(), 1);

  frameWith(kPage);
  for (int i = 0; i < 4; ++i) advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(refreshes(), 5);
  // Each axis scaled by its own scale, then previewOffset.
  EXPECT_EQ(view->corners()[0], QPointF(510, 115));
  EXPECT_EQ(view->corners()[2], QPointF(130, 1105));
  advance(ViewDetectionRect::kAnimationMs);
  // The window is full and its oldest entry (no frame yet) is empty: tracking.
  EXPECT_EQ(LivePipeline::captureProgress.load(), 1);
  advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(LivePipeline::stabilizerState.load(), 3);
  advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(LivePipeline::captureProgress.load(), 5);

  // A capture starts: the chain ends at the next animation end, the stabiliser is left alone.
  LivePipeline::captureProgress = 6;
  const CutRauteOptimizer::State before = ImageManager::cutRauteOptimizer().state();
  advance(ViewDetectionRect::kAnimationMs);
  EXPECT_FALSE(view->isAnimating());
  view->start(true);  // refused too while the capture runs
  for (int i = 0; i < 3; ++i) advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(ImageManager::cutRauteOptimizer().state().rauten, before.rauten);
  EXPECT_EQ(LivePipeline::captureProgress.load(), 6);

  // After the capture the scan screen restarts it by force.
  LivePipeline::captureProgress = 0;
  ImageManager::cutRauteOptimizer().reset();
  view->start(true);
  advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(refreshes(), 2);

  view->cancel();
  advance(ViewDetectionRect::kAnimationMs);
  advance(ViewDetectionRect::kAnimationMs);
  EXPECT_EQ(refreshes(), 2);
}

TEST_F(ViewDetectionRectTest, FoundPageFadesInInPlaceALostOneFadesOutAndTheCycleGoesOn) {
  frameWith(kPage);
  view->start(false);
  runUntilIdle();
  EXPECT_EQ(view->shapeOpacity(), 1);
  advance(ViewDetectionRect::kAnimationMs / 2);
  EXPECT_DOUBLE_EQ(view->presentedOpacity(), 0.5);
  advance(ViewDetectionRect::kAnimationMs / 2);
  EXPECT_DOUBLE_EQ(view->presentedOpacity(), 1);

  frameWith(CutRaute());  // page lost
  advance(ViewDetectionRect::kAnimationMs);
  // The refresh at the morph's end found no page: the polygon fades out, and the next refresh runs at
  // once instead of after an animation.
  EXPECT_EQ(view->shapeOpacity(), 0);
  EXPECT_EQ(refreshes(), 4);
  advance(ViewDetectionRect::kAnimationMs / 2);
  EXPECT_DOUBLE_EQ(view->presentedOpacity(), 0.5);
  EXPECT_EQ(refreshes(), 4);
  advance(ViewDetectionRect::kAnimationMs / 2);
  EXPECT_EQ(refreshes(), 5);

  // Found again: drawn where it is from the first step (not grown from a point) and faded in.
  frameWith(kPage);
  advance(ViewDetectionRect::kAnimationMs);
  advance(ViewDetectionRect::kAnimationMs / 4);
  EXPECT_DOUBLE_EQ(view->presentedOpacity(), 0.25);
  EXPECT_GT(view->grab().toImage().pixelColor(240, 360).alpha(), 0);  // near corner 1 already
}

TEST_F(ViewDetectionRectTest, PolygonIsFilledInItsColourAtHalfAlphaAndOutlinedInIt) {
  EXPECT_EQ(view->polygonColor(), QColor(0, 255, 0));
  frameWith(kPage);
  view->start(false);
  advance(ViewDetectionRect::kAnimationMs);
  QImage drawn = backdrop->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(155, 205), QColor(0, 128, 0));  // half green over black
  EXPECT_EQ(drawn.pixelColor(150, 35), QColor(0, 255, 0));    // on the top edge, (50, 30) to (250, 40)

  view->setPolygonColor(QColor(0, 0, 255));
  EXPECT_EQ(view->fillColor().rgb(), QColor(0, 0, 255).rgb());
  EXPECT_NEAR(view->fillColor().alphaF(), 0.5, 1e-4);
  EXPECT_EQ(view->strokeColor(), QColor(0, 0, 255));
  drawn = backdrop->grab().toImage();
  EXPECT_EQ(drawn.pixelColor(155, 205), QColor(0, 0, 128));
  shot("live-edge-overlay");

  view->hide();
  EXPECT_EQ(view->corners(), (ViewDetectionRect::Path{}));
  EXPECT_EQ(backdrop->grab().toImage().pixelColor(155, 205), QColor(0, 0, 0));
  EXPECT_TRUE(view->isVisible());
}

}  // namespace
