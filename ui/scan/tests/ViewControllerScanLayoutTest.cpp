/*
 * Layout and overlay tests for the scan screen, driven through the ScanScreenTest fixture's
 * window, flow and test clock. They check where the preview, the button bar, the shutter and the
 * finish button land on phone, pad and desktop window sizes, and how LivePipeline::previewMapping
 * places the 312 x 416 reference frame on the preview. Other tests cover the pad's landscape fade,
 * factory registration, bar items that follow the configuration, and whether the drawn detection
 * polygon lies on the page painted in the preview. Tests that change the idiom rely on the
 * fixture's TearDown to set it back to Phone.
 */
#include <QImage>
#include <QToolButton>

#include <cmath>
#include <vector>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/ScanTips.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/ViewDetectionRect.h"
#include "ui/scan/ViewLiveCamera.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/scan/tests/ScanScreenFixture.h"
#include "ui/shared/BadgeButton.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/PaddingLabel.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ViewControllerScanTips.h"

namespace {

using scan_test::ScanScreenTest;

// Puts the idiom back to Phone after every test, so a test that switches to Pad does not change
// the layout of later tests.
class ScanLayoutTest : public ScanScreenTest {
 public:
  void TearDown() override {
    DeviceTraits::setIdiom(DeviceIdiom::Phone);
    ScanScreenTest::TearDown();
  }
};

// With a 390-wide screen, the 3:4 preview is 390 x 520. Scaling the 312 x 416 reference frame by
// 390 / 312 = 1.25 gives exactly 390 x 520, so no offset is needed.
TEST_F(ScanLayoutTest, PhonePreviewIsThreeByFourBelowTheSafeAreaAndTheBarFillsTheRest) {
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  ViewControllerScan* scan = startFlow();
  // The scan screen's rectangle mapped into window coordinates, so its bottom can be compared with
  // the bar's rectangle.
  const QRect screen(scan->mapTo(window(), QPoint(0, 0)), scan->size());
  const QRect live = rectOf("liveView");
  EXPECT_EQ(live.top(), 47 + NavigationBar::kHeight);  // below the bar, itself below the safe area
  EXPECT_EQ(live.width(), 390);
  EXPECT_EQ(live.height(), 390 * 4 / 3);
  const QRect bar = rectOf("buttonsContainerView");
  // QRect::bottom() is top + height - 1, so the bar's first row is the row directly after the
  // preview's last one.
  EXPECT_EQ(bar.top(), live.bottom() + 1);
  EXPECT_EQ(bar.bottom(), screen.bottom());
  const QRect shutter = rectOf("takePhotoButton");
  EXPECT_EQ(shutter.size(), QSize(56, 56));
  EXPECT_EQ(shutter.center().x(), bar.center().x());
  // QRect::center() uses integer halves, so a 56-high shutter in a bar of odd or even height may
  // sit one pixel off the bar's centre.
  EXPECT_LE(std::abs(shutter.center().y() - bar.center().y()), 1);
  EXPECT_EQ(rectOf("rectView"), live);
  EXPECT_EQ(rectOf("shutterView"), live);
  // The reference frame exactly: 390 / 312 and no offset.
  EXPECT_DOUBLE_EQ(LivePipeline::previewMapping().previewScale, 390 / 312.0);
  EXPECT_EQ(LivePipeline::previewMapping().previewOffset, QPointF(0, 0));
}

// One photo is queued and given one worker pass, so a page exists before the screen opens. The
// badge should then read "1".
TEST_F(ScanLayoutTest, FinishButtonSitsRightOfTheShutterAtEightyToAHundredWide) {
  const cv::Mat page = scan_test::pagePhoto(300, 400);
  WorkerBatch::enqueue(BatchElement(page, page.rows, page.cols, false), WorkerBatch::LiveQuads());
  advance(WorkerBatch::kPassMs);
  ViewControllerScan* scan = startFromEditScreen(false);  // add-page mode: the finish button shows
  advance(400);
  EXPECT_EQ(scan->finishButton()->badgeLabel()->text(), "1");
  ASSERT_TRUE(scan->finishButton()->isVisible());
  const QRect shutter = rectOf("takePhotoButton");
  const QRect finish = rectOf("finishScanButton");
  EXPECT_GE(finish.width(), 80);
  EXPECT_LE(finish.width(), 100);
  // The finish button's left edge lies 56 px past the shutter's last column (right() + 1 is the
  // first pixel after it).
  EXPECT_EQ(finish.left(), shutter.right() + 1 + 56);
  // At least 16 px stay free between the finish button and the screen's right edge.
  EXPECT_LE(finish.right() + 1, scan->width() - 16);
  EXPECT_LE(std::abs(finish.center().y() - shutter.center().y()), 1);
  // In add-page mode the screen has no close item.
  EXPECT_EQ(scan->closeItem(), nullptr);
}

// Pad case: scale = 400 / 312 ≈ 1.2821, which makes the reference height 416 × 1.2821 ≈ 533.33.
// Centred in a 500-high preview, that gives a vertical offset of (500 - 533.33) / 2 ≈ -16.67.
TEST_F(ScanLayoutTest, PreviewScaleAndOffsetFollowThePreviewSize) {
  struct Case {
    DeviceIdiom idiom;
    QSize window;
    QSize preview;
    double scale;
    QPointF offset;
  };
  // A phone preview of 375 x 500 is the reference frame exactly; a pad's 400 x 500 overflows it at top
  // and bottom.
  const Case cases[] = {
      {DeviceIdiom::Phone, QSize(375, 844), QSize(375, 500), 375 / 312.0, QPointF(0, 0)},
      {DeviceIdiom::Pad, QSize(400, 500 + NavigationBar::kHeight), QSize(400, 500), 400 / 312.0,
       QPointF(0, (500 - 416 * (400 / 312.0)) / 2)},
  };
  for (const Case& c : cases) {
    // The preview width labels the failure output, which tells the phone case from the pad case.
    SCOPED_TRACE(c.preview.width());
    DeviceTraits::setIdiom(c.idiom);
    // The pad window is exactly 500 plus the navigation bar high, which yields the expected 400 x
    // 500 preview.
    window()->resize(c.window);
    runUntilIdle();
    ViewControllerScan* scan = startFlow();
    EXPECT_EQ(scan->liveView()->size(), c.preview);
    const LivePipeline::PreviewMapping mapping = LivePipeline::previewMapping();
    EXPECT_NEAR(mapping.previewScale, c.scale, 1e-9);
    // The vertical scale must equal the horizontal one, so the reference frame is scaled without
    // distortion.
    EXPECT_NEAR(mapping.previewVerticalScale, c.scale, 1e-9);
    EXPECT_NEAR(mapping.previewOffset.x(), c.offset.x(), 1e-9);
    EXPECT_NEAR(mapping.previewOffset.y(), c.offset.y(), 1e-9);
    // Cross-checks the formula's result against the rounded figure: 0 for the phone, -16.67 for
    // the pad.
    EXPECT_NEAR(mapping.previewOffset.y(), c.offset.y() == 0 ? 0 : -16.67, 0.01);
    // Deletes the flow so the next case starts a new screen at its own window size.
    delete flow();
  }
}

TEST_F(ScanLayoutTest, PadInLandscapeFadesThePreviewAndExplainsWhy) {
  DeviceTraits::setIdiom(DeviceIdiom::Pad);
  window()->resize(768, 1024);
  runUntilIdle();
  ViewControllerScan* scan = startFlow();
  advance(400);
  EXPECT_EQ(scan->previewOpacity(), 1);
  // On the pad the bar lies over the preview, black at 30 %.
  EXPECT_EQ(rectOf("liveView").height(), scan->height());
  EXPECT_EQ(rectOf("buttonsContainerView").height(), qRound(scan->minButtonLayoutHeight()));

  // Turning the window to landscape must fade the preview and the overlay to zero, show the info
  // label and pause the frame delegate. Each step is read after 400 ms of the test clock.
  window()->resize(1024, 768);
  advance(400);
  EXPECT_EQ(scan->previewOpacity(), 0);
  EXPECT_EQ(scan->rectViewAlpha(), 0);
  EXPECT_TRUE(scan->landscapeInfoLabel()->isVisible());
  EXPECT_TRUE(scan->dataOutputDelegate()->paused);
  shot("scan-screen-pad-landscape");

  // Back in portrait, the preview, the label and the delegate's pause all return to their portrait
  // state.
  window()->resize(768, 1024);
  advance(400);
  EXPECT_EQ(scan->previewOpacity(), 1);
  EXPECT_FALSE(scan->landscapeInfoLabel()->isVisible());
  EXPECT_FALSE(scan->dataOutputDelegate()->paused);
}

TEST_F(ScanLayoutTest, FlowsStartWithTheScanScreenOnceRegistered) {
  // A screen made through the registered factory is a ViewControllerScan in neither rescan nor
  // add-page mode.
  ViewControllerScan::registerScanFactory();
  Screen* screen = ScreenFactories::makeScan();
  ScreenFactories::setScan(nullptr);
  auto* scan = qobject_cast<ViewControllerScan*>(screen);
  ASSERT_NE(scan, nullptr);
  EXPECT_FALSE(scan->isInRescanMode());
  EXPECT_FALSE(scan->isInAddPageMode());
  delete scan;
}

TEST_F(ScanLayoutTest, BarItemsFollowTheConfiguration) {
  // With the default configuration only the close button is present. The capture-mode and tips
  // items are absent.
  startFlow();
  EXPECT_NE(find("closeScanButton"), nullptr);
  EXPECT_EQ(find("captureModeScanButton"), nullptr);
  EXPECT_EQ(find("scanTipsToolbarItem"), nullptr);
  delete flow();

  auto config = std::make_unique<DocumentScannerConfiguration>();
  config->allowCaptureModeSetting = true;
  config->setScanTips(new ScanTips());
  ViewControllerScan* scan = startFlow(config.get());
  ASSERT_NE(scan->manualCaptureItem(), nullptr);
  ASSERT_NE(scan->scanTipsItem(), nullptr);
  // Tips comes first, then the capture-mode item.
  EXPECT_EQ(scan->rightBarItems(), (QList<QWidget*>{scan->scanTipsItem(), scan->manualCaptureItem()}));
  ASSERT_TRUE(DeviceConfigBridge::shared().bAutomatischAusloesen);  // a new configuration switches it on
  // Each tap toggles the automatic capture setting. When it is off, the item's title is the
  // current button configuration's auto-capture-off title.
  tap("captureModeScanButton");
  EXPECT_FALSE(DeviceConfigBridge::shared().bAutomatischAusloesen);
  EXPECT_EQ(scan->manualCaptureItem()->text(), CurrentValues::currentButtonConfiguration()->buttonScanAutoCaptureOff()->title);
  tap("captureModeScanButton");
  EXPECT_TRUE(DeviceConfigBridge::shared().bAutomatischAusloesen);
  // Tapping the tips item puts a ViewControllerScanTips screen on top of the flow.
  tap("scanTipsToolbarItem");
  advance(400);
  EXPECT_NE(qobject_cast<ViewControllerScanTips*>(flow()->topScreen()), nullptr);
}

TEST_F(ScanLayoutTest, DesktopWindowsOfEveryShapeShowTheWholePictureAndEveryControl) {
  const cv::Mat page = scan_test::pagePhoto(300, 400);
  WorkerBatch::enqueue(BatchElement(page, page.rows, page.cols, false), WorkerBatch::LiveQuads());
  advance(WorkerBatch::kPassMs);  // a page taken: the finish button and its badge show
  camera().setHasTorch(true);
  auto config = std::make_unique<DocumentScannerConfiguration>();
  config->source = 4;  // with the import button
  config->allowCaptureModeSetting = true;
  config->setScanTips(new ScanTips());
  config->colorConfig()->hasDarkMode = true;
  ViewControllerScan* scan = startFlow(config.get());
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;  // no capture while the window changes
  const QStringList controls = {"closeScanButton", "scanTipsToolbarItem", "captureModeScanButton", "importScanButton",
                                "flashScanButton", "takePhotoButton",     "finishScanButton",      "badgeLabel"};
  // Landscape and portrait desktop windows, full HD, and the smallest window ScanDesktop allows.
  const QSize windows[] = {{1280, 800}, {1024, 768}, {800, 1000}, {1920, 1080}, {370, 500}};
  // The style alternates from one window size to the next, so both light and dark are shot across
  // the sizes.
  bool dark = false;
  for (const QSize size : windows) {
    SCOPED_TRACE(QString("%1x%2").arg(size.width()).arg(size.height()).toStdString());
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    window()->resize(size);
    advance(1500);  // the page found again at the new size
    for (const QString& id : controls) {
      SCOPED_TRACE(id.toStdString());
      QWidget* control = find(id);
      ASSERT_NE(control, nullptr);
      // Each control must be visible in the window, and its shown rectangle must equal its full
      // one.
      EXPECT_TRUE(control->isVisibleTo(window()));
      EXPECT_EQ(shownRectOf(control), rectOf(id));  // nothing cut off
    }
    // The bar keeps its height below the preview; the picture, upright or a turned landscape frame,
    // lies whole in the room above it, and the overlay's reference frame on the upright picture.
    const QRect live = rectOf("liveView");
    const QRect bar = rectOf("buttonsContainerView");
    EXPECT_EQ(shownRectOf(scan->liveView()), live);
    // The bar keeps the rounded minimum height, ends on the window's last row and starts right
    // under the preview.
    EXPECT_EQ(bar.height(), qRound(scan->minButtonLayoutHeight()));
    EXPECT_EQ(bar.bottom(), window()->height() - 1);
    EXPECT_EQ(live.bottom() + 1, bar.top());
    // An upright 3:4 frame and a landscape 16:9 frame must both fit inside the preview. The 0.01
    // margin absorbs floating-point rounding of the frame rectangle.
    for (const QSize frame : {QSize(720, 960), QSize(1920, 1080)}) {
      const QRectF picture = scan->liveView()->frameRect(frame).translated(live.topLeft());
      EXPECT_TRUE(QRectF(live).adjusted(-0.01, -0.01, 0.01, 0.01).contains(picture)) << frame.width();
    }
    // 720 x 960 has the reference frame's 3:4 shape. The mapping's offset and scaled 312 x 416
    // size must therefore equal that picture's rectangle.
    const QRectF picture = scan->liveView()->frameRect(QSize(720, 960));
    const LivePipeline::PreviewMapping mapping = LivePipeline::previewMapping();
    EXPECT_NEAR(mapping.previewOffset.x(), picture.left(), 1e-6);
    EXPECT_NEAR(mapping.previewOffset.y(), picture.top(), 1e-6);
    EXPECT_NEAR(mapping.previewScale * 312, picture.width(), 1e-6);
    EXPECT_NEAR(mapping.previewVerticalScale * 416, picture.height(), 1e-6);
    shot(QString("scan-window-%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light"));
    dark = !dark;
  }
  // Automatic capture was switched off, so resizing must not have taken a photo.
  EXPECT_EQ(camera().photosTaken(), 0);
}

// The corners of the bright sheet in the preview's own painting: the extremes along the diagonals, which
// for a sheet turned a few degrees are its corners to a pixel.
std::vector<QPoint> layoutTestSheetCorners(const QImage& preview) {
  // Top-left, top-right, bottom-right, bottom-left: the least and the most x + y and x - y.
  std::vector<QPoint> corners;
  // The weights turn each corner into a maximum. For k = 0..3 the key is -x-y, x-y, x+y, -x+y. For
  // example, (10, 20) gives -30, -10, 30, 10.
  const auto keyOf = [](int k, QPoint p) {
    const int along[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    return along[k][0] * p.x() + along[k][1] * p.y();
  };
  for (int y = 0; y < preview.height(); ++y) {
    for (int x = 0; x < preview.width(); ++x) {
      // Only pixels with gray 160 or more count as the sheet.
      if (qGray(preview.pixel(x, y)) < 160) continue;
      const QPoint point(x, y);
      // The first bright pixel seeds all four corners. If no pixel is bright the result stays
      // empty, and the test's size check fails.
      if (corners.empty()) corners.assign(4, point);
      for (int k = 0; k < 4; ++k) {
        // The strict comparison keeps the earliest pixel in scan order when keys tie.
        if (keyOf(k, point) > keyOf(k, corners[k])) corners[k] = point;
      }
    }
  }
  return corners;
}

TEST_F(ScanLayoutTest, OverlayLiesOnThePageOfAWidescreenFrameFilledOrFitted) {
  ViewControllerScan* scan = startFlow();
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;  // the overlay alone, no capture
  struct Case {
    QSize frame;   // a phone's sensor image upright, or a webcam's, which the preview turns
    QSize window;  // a phone's fills the preview with the frame, a desktop window fits it whole
  };
  // Portrait and landscape frames, each in a phone window that fills the preview and in a desktop
  // window that fits the frame whole.
  const Case cases[] = {{{1080, 1920}, {390, 844}},
                        {{1080, 1920}, {1280, 800}},
                        {{1920, 1080}, {1280, 800}},
                        {{1920, 1080}, {390, 844}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(QString("frame %1x%2 window %3x%4")
                     .arg(c.frame.width())
                     .arg(c.frame.height())
                     .arg(c.window.width())
                     .arg(c.window.height())
                     .toStdString());
    camera().setFrames({scan_test::pagePhoto(c.frame.width(), c.frame.height())});
    window()->resize(c.window);
    advance(1500);  // the new frames shown and the page found in them
    // 2 is the detection code that stands for a found page. Without it the overlay would have no
    // corners to compare.
    ASSERT_EQ(LivePipeline::detectionCode.load(), 2);
    const std::vector<QPoint> sheet = layoutTestSheetCorners(scan->liveView()->grab().toImage());
    ASSERT_EQ(sheet.size(), 4u);
    const ViewDetectionRect::Path drawn = scan->rectView()->corners();
    // Every corner of the painted sheet must lie within 6 px of some vertex of the drawn polygon.
    for (const QPoint corner : sheet) {
      // Starting at infinity lets the first vertex's distance replace it.
      double nearest = INFINITY;
      for (const QPointF& point : drawn) {
        nearest = std::min(nearest, std::hypot(point.x() - corner.x(), point.y() - corner.y()));
      }
      EXPECT_LT(nearest, 6) << corner.x() << "," << corner.y();
    }
  }
  shot("scan-window-widescreen-frame");
  EXPECT_EQ(camera().photosTaken(), 0);
}

TEST_F(ScanLayoutTest, ScreenshotsOfAPageWithItsOverlay) {
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark);
    auto config = std::make_unique<DocumentScannerConfiguration>();
    config->colorConfig()->hasDarkMode = dark;
    config->allowCaptureModeSetting = true;
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    ViewControllerScan* scan = startFlow(config.get());
    // The overlay has found the page and lies on it before the first automatic capture.
    advance(1500);
    // The page must be detected without any photo having been taken yet.
    EXPECT_EQ(LivePipeline::detectionCode.load(), 2);
    EXPECT_EQ(camera().photosTaken(), 0);
    shot(dark ? "scan-screen-dark" : "scan-screen-light");
    scan->updatePageBadge(true);
    // Deletes the flow so the dark run starts a new screen with its own configuration.
    delete flow();
  }
}

}  // namespace
