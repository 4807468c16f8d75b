/*
 * Drives the cropping screen reached from an edit screen's crop tab in a camera flow on the real
 * core. It checks the layout, back navigation, the finish cut against the core's own cut, failure
 * alerts, and how expand, snap and a rotation place the handles. The fixture opens the flow, taps
 * the crop tab and keeps handles on the pushed cropping screen and its drawing overlay, so each
 * test calls openCropping, or repeats its steps, before touching them. Time is moved on by hand
 * after taps so that pushes, pops and core work finish before the checks.
 */
#include <QAbstractButton>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/NavigationContainer.h"
#include "ui/edit/Magnifier.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerPageCropping.h"
#include "ui/edit/ViewCroppingImage.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/ImageManager.h"

namespace edit_test {
namespace {

// The cropping screen pushed by the crop tab of an edit screen in a camera flow, on the real core.
class CroppingScreenTest : public EditFlowTest {
 public:
  void SetUp() override {
    EditFlowTest::SetUp();
    ViewControllerPageCropping::registerAsCroppingScreen();
  }
  // The defaults load two pages with page 2 current, so the crop works on the second page; each
  // advance lets the flow start or the push finish before the top screen is read.
  void openCropping(int pages = 2, int current = 2) {
    loadStack(pages, current);
    startFlow(0);
    advance(1000);
    tap("croppingEditButton");
    advance(1000);
    // qobject_cast gives null when another screen is on top, which the assertion turns into a
    // failure.
    cropping = qobject_cast<ViewControllerPageCropping*>(flow->topScreen());
    ASSERT_NE(cropping, nullptr);
    overlay = cropping->croppingImageView->croppingDrawingOverlayView;
  }
  bool finishEnabled() { return cropping->finishItem->isEnabled(); }
  // Handles on the middles of core pixels, so the view-to-core mapping lands on exactly these corners.
  void placeHandles(const CoreCorners& c) {
    const ImageManager::Scales s = ImageManager::scales();
    const auto view = [&](int x, int y) {
      // For core pixel x 10 with viewScaleX 0.5, viewOffsetX 20 and padding 8: 10.5 * 0.5 + 20 + 8
      // = 33.25.
      return QPointF((x + 0.5) * s.viewScaleX + s.viewOffsetX + overlay->padding,
                     (y + 0.5) * s.viewScaleY + s.viewOffsetY + overlay->padding);
    };
    overlay->croppingPoints = {view(c.x1, c.y1), view(c.x2, c.y2), view(c.x3, c.y3), view(c.x4, c.y4)};
    // Called after writing croppingPoints directly, so the edge points follow the new corners.
    overlay->updateEdgePoints();
  }
  QImage currentPage() { return ImageManager::currentImage(0); }

  // Guarded, so it reads null once the screen is gone, as when a loop deletes the flow between
  // cases.
  QPointer<ViewControllerPageCropping> cropping;
  CroppingDrawingOverlayView* overlay = nullptr;
};

TEST_F(CroppingScreenTest, OpensOnThePhotoWithButtonsEnabledAndItsGeometry) {
  openCropping();
  EXPECT_TRUE(finishEnabled());
  EXPECT_FALSE(cropping->croppingImageView->activityIndicator->isAnimating());
  EXPECT_EQ(overlay->croppingPoints.size(), 4u);
  // Expand, snap and finish from left to right.
  const QRect expand = rectOf("cropExpandButton");
  const QRect snap = rectOf("cropSnapButton");
  const QRect finish = rectOf("cropFinishButton");
  // Strict comparisons: neighbouring buttons may not touch or overlap.
  EXPECT_LT(expand.right(), snap.left());
  EXPECT_LT(snap.right(), finish.left());
  // The crop view fills the screen below the bar; the photo is inset by 16; the overlay fills the view.
  const QRect screen = cropping->geometry().translated(cropping->mapTo(window(), QPoint()) - cropping->pos());
  const QRect view = rectOf("croppingImageView");
  EXPECT_EQ(view, screen);
  // Sixteen off each side: a 300 x 500 view gives a 268 x 468 photo view.
  EXPECT_EQ(rectOf("croppingPhotoView"), view.adjusted(16, 16, -16, -16));
  EXPECT_EQ(rectOf("croppingDrawingOverlayView"), view);
  // A finger down shows the glass docked top left.
  cropping->croppingImageView->magnifier->setTouchPoint(QPointF(200, 300));
  EXPECT_EQ(cropping->croppingImageView->magnifier->centre(), QPointF(58, 58));
  // The back swipe is off on this screen.
  EXPECT_FALSE(flow->beginInteractivePop());
}

TEST_F(CroppingScreenTest, BackWithoutFinishingReloadsTheCurrentPageOnce) {
  openCropping();
  // Counted after opening, so only the reload caused by leaving is measured.
  const int before = core().calls("libGoToPage");
  flow->popScreen(true);
  advance(1000);
  EXPECT_EQ(core().calls("libGoToPage"), before + 1);
  EXPECT_EQ(realCore().libNAktPage(), 2);
  EXPECT_EQ(currentPageSize(), stackPageSize(2));
  // Once back on the edit screen, the swipe is allowed again.
  EXPECT_TRUE(flow->isInteractivePopEnabled());
}

TEST_F(CroppingScreenTest, ACancelledBackSwipeRestoresNothingAndACompletedOneDoes) {
  openCropping();
  const int before = core().calls("libGoToPage");
  flow->setInteractivePopEnabled(true);  // as if the platform let the swipe begin
  // true here is the cancelled swipe: no reload, and the cropping screen stays on top.
  interactivePop(true);
  advance(1000);
  EXPECT_EQ(core().calls("libGoToPage"), before);
  EXPECT_EQ(flow->topScreen(), cropping.data());
  // Enabled again by hand, since the cropping screen keeps the swipe off after the cancelled
  // attempt.
  flow->setInteractivePopEnabled(true);
  interactivePop(false);
  advance(1000);
  EXPECT_EQ(core().calls("libGoToPage"), before + 1);
}

TEST_F(CroppingScreenTest, FinishCutsLikeTheCoreAndLeavesWithoutReloading) {
  openCropping();
  // Core pixels in handle order top right, bottom right, bottom left, top left, as the expand
  // test's points show: (250, 40), (270, 360), (30, 380), (60, 20), a skewed quadrilateral.
  const CoreCorners corners{250, 40, 270, 360, 30, 380, 60, 20};
  placeHandles(corners);
  const int before = core().calls("libGoToPage");
  tap("cropFinishButton");
  advance(1000);
  EXPECT_EQ(flow->topScreen(), edit.data());
  // Finishing pops without a reload, unlike the back navigation.
  EXPECT_EQ(core().calls("libGoToPage"), before);
  const QImage cut = currentPage();

  // The core's own cut of the same corners on the same page.
  short mode = 0;
  uint8_t direction = 0;
  // The colour mode is read before the original is loaded, so it can be put back after the cut,
  // matching what the screen's result shows.
  ASSERT_TRUE(realCore().libGetColorModeAktPage(&mode, &direction));
  ASSERT_TRUE(realCore().libLoadOrg());
  ASSERT_TRUE(realCore().libCut(corners));
  ASSERT_TRUE(realCore().libLoadAktPageColorMode(mode, direction));
  const QImage expected = currentPage();
  // The cut must change the page size, or matching images would prove nothing.
  EXPECT_NE(expected.size(), QSize(stackPageSize(2)));
  EXPECT_EQ(cut.size(), expected.size());
  EXPECT_TRUE(cut == expected);
}

TEST_F(CroppingScreenTest, AFailedCutKeepsTheScreenWithFinishEnabled) {
  struct Case {
    const char* failing;
    const char* trace;
  };
  // Each case fails one core call once and expects the trace for that step of finishing.
  for (const Case& c : {Case{"libCut", "3 ViewControllerPageCropping cropManual() returned false"},
                        Case{"libLoadAktPageColorMode", "3 ViewControllerPageCropping loadAktPageColorMode(true) returned false"}}) {
    openCropping();
    core().failCall(c.failing, 1);
    tap("cropFinishButton");
    advance(1000);
    EXPECT_EQ(flow->topScreen(), cropping.data()) << c.failing;
    EXPECT_TRUE(finishEnabled()) << c.failing;
    EXPECT_FALSE(cropping->didCrop);
    ASSERT_NE(alert(), nullptr) << c.failing;
    EXPECT_EQ(alert()->message(), "ErrorCroppingPage");
    EXPECT_TRUE(core().traces().contains(c.trace)) << c.failing;
    alert()->triggerAction("errorOkAction");
    advance(1000);
    // Deleting the flow and draining events clears the way for the next case's fresh flow.
    delete flow.data();
    runUntilIdle();
  }
}

TEST_F(CroppingScreenTest, ALoadFailureShowsTheClosingAlertWithButtonsOff) {
  // Each case fails, once, one step of loading the page into the cropping screen, on a one-page
  // stack.
  for (const char* failing : {"libStoreAktToOrgCut", "libLoadOrg", "libAktImageJPG"}) {
    loadStack(1);
    startFlow(0);
    advance(1000);
    core().failCall(failing, 1);
    tap("croppingEditButton");
    advance(1000);
    cropping = qobject_cast<ViewControllerPageCropping*>(flow->topScreen());
    ASSERT_NE(cropping, nullptr);
    // With no page loaded, finish and the full-rect item stay off.
    EXPECT_FALSE(finishEnabled()) << failing;
    EXPECT_FALSE(cropping->fullRectItem->isEnabled());
    ASSERT_NE(alert(), nullptr) << failing;
    EXPECT_EQ(alert()->message(), "ErrorLoadingPage");
    const int before = core().calls("libGoToPage");
    alert()->triggerAction("errorOkAction");
    advance(1000);
    EXPECT_EQ(flow->topScreen(), edit.data()) << failing;
    // Dismissing the alert leaves the cropping screen and reloads the page once.
    EXPECT_EQ(core().calls("libGoToPage"), before + 1) << failing;
    delete flow.data();
    runUntilIdle();
  }
  // Traces build up across cases, so all three are checked after the loop.
  EXPECT_TRUE(core().traces().contains("3 ViewControllerPageCropping libStoreAktToOrgCut failed"));
  EXPECT_TRUE(core().traces().contains("3 ViewControllerPageCropping libLoadOrg failed"));
  EXPECT_TRUE(core().traces().contains("3 ViewControllerPageCropping croppingImageView.loadImage() failed"));
}

TEST_F(CroppingScreenTest, ExpandAndSnapWithNothingDetected) {
  openCropping();
  // A small quadrilateral in view points, so a move to the overlay's edges shows.
  overlay->croppingPoints = {{200, 300}, {200, 400}, {100, 400}, {100, 300}};
  // No advance is needed: expand and snap change the handles at once.
  tap("cropExpandButton");
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(overlay->right(), overlay->top()));
  EXPECT_EQ(overlay->croppingPoints[2], QPointF(overlay->left(), overlay->bottom()));

  overlay->croppingPoints = {{200, 300}, {200, 400}, {100, 400}, {100, 300}};
  // Failing the clipping detection once makes snap find nothing.
  core().failCall("libCalcCliping", 1);
  tap("cropSnapButton");
  EXPECT_TRUE(core().traces().contains("3 ViewControllerPageCropping menu load crop ImageManager.calcCliping() failed"));
  // Nothing found leaves the facade's quadrilateral at zero: the handles take the whole photo.
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(overlay->right(), overlay->top()));
  EXPECT_EQ(overlay->croppingPoints[3], QPointF(overlay->left(), overlay->top()));
}

TEST_F(CroppingScreenTest, ARotationReloadsTheStoredCornersForTheNewSize) {
  openCropping();
  overlay->croppingPoints = {{200, 300}, {200, 400}, {100, 400}, {100, 300}};
  // Turning the window wide makes the crop view reload its handles from the stored corners.
  window()->resize(844, 390);
  advance(1000);
  // The rotation flag is clear again once that reload has run.
  EXPECT_FALSE(cropping->croppingImageView->needsReloadDueToRotation);
  // Stored corners of zero: the whole photo, now fitted to the height of the wider view.
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(overlay->right(), overlay->top()));
  EXPECT_EQ(overlay->croppingPoints[2], QPointF(overlay->left(), overlay->bottom()));
  EXPECT_NEAR(overlay->imageRect.height(), rectOf("croppingPhotoView").height(), 1e-9);
  // Restores the fixture's size so later tests start from it.
  window()->resize(kWindowWidth, kWindowHeight);
}

}  // namespace
}  // namespace edit_test
