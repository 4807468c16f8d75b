/*
 * Tests the zoomable page view: fitting and centring, double-tap zoom, keeping centre and relative
 * zoom across a resize, keeping the page clear of the page counter, page swipes with hints at the
 * ends, and how slow or failing core calls settle. The fixture presents a screen filled by a 300 x
 * 400 view and reaches into its scroll view, image view and loader. Loads and rotations run on the
 * global dispatch queue and are drained with runUntilIdle, while timed effects are driven by
 * advance.
 */
#include <QLabel>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Screen.h"
#include "platform/kit/ZoomScrollView.h"
#include "platform/runtime/Dispatch.h"
#include "ui/edit/PageImageLoader.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/edit/tests/PageStackFixture.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/AppleToastView.h"
#include "ui/shared/CurrentValues.h"

namespace edit_test {
namespace {

// A presented screen filled by a page view of 300 x 400 (toasts need a presented screen).
class PageViewTest : public PageStackTest {
 public:
  void SetUp() override {
    PageStackTest::SetUp();
    host = new Screen;
    view = new ViewScalableImage;
    view->setParent(host);
    view->setGeometry(0, 0, 300, 400);
    presentOverWindow(host);
  }
  ZoomScrollView& scroll() { return *view->scrollView; }
  QSize shownSize() { return view->imageView->image().pixels().size(); }
  void loadFromWorker() {
    // The loader is captured by value and its load runs on the global queue; runUntilIdle lets it
    // finish before the test reads the view.
    Dispatch::global([loader = view->loader()] { loader->loadImage(); });
    runUntilIdle();
  }
  // The text of the toast on screen, or empty.
  QString toastText() {
    for (auto* toast : window()->findChildren<AppleToastView*>()) {
      for (auto* label : toast->findChildren<QLabel*>()) return label->text();
    }
    return QString();
  }

  Screen* host = nullptr;
  ViewScalableImage* view = nullptr;
};

TEST_F(PageViewTest, FitsCentresAndZoomsByDoubleTapBetweenFitAndFiveTimesFit) {
  view->displayImage(QImage(600, 400, QImage::Format_RGB32));  // fit 0.5: 300 x 200, 100 above and below
  EXPECT_DOUBLE_EQ(scroll().minimumZoomScale(), 0.5);
  // Five times the fit: 0.5 * 5 = 2.5.
  EXPECT_DOUBLE_EQ(scroll().maximumZoomScale(), 2.5);
  EXPECT_DOUBLE_EQ(scroll().zoomScale(), 0.5);
  EXPECT_EQ(scroll().contentInset(), QMarginsF(0, 100, 0, 100));
  EXPECT_EQ(view->imageView->geometry(), QRect(0, 100, 300, 200));

  struct Case {
    double zoomBefore;  // times the maximum
    double zoomAfter;
  };
  // Zoom before the tap as a fraction of the maximum: up to 0.98 of it the tap zooms in to 2.5,
  // and from 0.99 it goes back to fit; for example, 0.98 * 2.5 = 2.45 ends at 2.5 and 0.99 * 2.5 =
  // 2.475 ends at 0.5.
  const Case cases[] = {{0.2, 2.5}, {0.98, 2.5}, {0.99, 0.5}, {1.0, 0.5}};
  for (const Case& c : cases) {
    scroll().setZoomScale(c.zoomBefore * 2.5);
    view->didTapView(QPoint(150, 200));
    advance(ZoomScrollView::kZoomAnimationMs);
    EXPECT_DOUBLE_EQ(scroll().zoomScale(), c.zoomAfter) << c.zoomBefore;
  }
  // Zoomed in on the tapped spot: the image's centre stays in the middle.
  scroll().setZoomScale(0.5);
  view->applyCentringInsets();
  // With the 100 top inset scrolled into view, view point (150, 200) is the centre of the fitted
  // image.
  scroll().setContentOffset(QPointF(0, -100));
  view->didTapView(QPoint(150, 200));
  advance(ZoomScrollView::kZoomAnimationMs);
  // Zoomed to 2.5, the tapped point still maps to (300, 200), the middle of the 600 x 400 image.
  EXPECT_EQ(scroll().mapToZoomView(QPointF(150, 200)), QPointF(300, 200));
}

TEST_F(PageViewTest, SmallPageStaysCentredAndASizeChangeKeepsCentreAndRelativeZoom) {
  view->displayImage(QImage(100, 50, QImage::Format_RGB32));  // fit 3: 300 x 150
  // (400 - 150) / 2 = 125 above the page.
  EXPECT_EQ(view->imageView->geometry(), QRect(0, 125, 300, 150));
  scroll().setZoomScale(6);  // 600 x 300: wider than the view, still lower
  // A height of 300 in the 400 view leaves 50 above and below; the 600 width needs no side inset.
  EXPECT_EQ(scroll().contentInset(), QMarginsF(0, 50, 0, 50));
  // Content point = view point + offset: (150 + 150, 200 - 50) = (300, 150), which is (50, 25) at
  // scale 6.
  scroll().setContentOffset(QPointF(150, -50));
  const QPointF centre = scroll().mapToZoomView(QPointF(150, 200));
  EXPECT_EQ(centre, QPointF(50, 25));

  view->resize(400, 300);  // fit min(4, 6) = 4
  EXPECT_DOUBLE_EQ(scroll().minimumZoomScale(), 4);
  // The zoom keeps its ratio to the fit: 6 / 3 = 2 before, so 2 * 4 = 8 after.
  EXPECT_DOUBLE_EQ(scroll().zoomScale(), 8);
  EXPECT_EQ(scroll().mapToZoomView(QPointF(200, 150)), centre);
  EXPECT_DOUBLE_EQ(view->savedRelativeZoom, 2);
}

TEST_F(PageViewTest, PageThatWouldReachUnderTheCounterFitsAboveItsStrip) {
  view->resize(400, 300);  // a desktop's shape: an upright page would fill the height
  view->displayImage(QImage(300, 400, QImage::Format_RGB32));
  const QRect counter = view->pageNumberView->geometry();
  // (400 - 85) / 2 = 157.5, taken as 157; 300 - 12 - 30 = 258.
  EXPECT_EQ(counter, QRect(157, 258, 85, 30));  // where a phone has it: 12 above the bottom, centred
  // Fitted to 400 x 246 (the height less 30 and twice 12): 184.5 x 246 from the top, centred across.
  EXPECT_DOUBLE_EQ(scroll().minimumZoomScale(), 246 / 400.0);
  EXPECT_EQ(view->imageView->geometry(), QRect(108, 0, 185, 246));
  // The page ends exactly at the strip's top: 258 - 12 = 246.
  EXPECT_EQ(counter.top() - 12, view->imageView->geometry().bottom() + 1);
  // Zoomed in and scrolled to its end, the footer still stops above the counter's strip.
  scroll().setZoomScale(scroll().maximumZoomScale());
  scroll().setContentOffset(scroll().clampedOffset(QPointF(0, 1e6)));
  EXPECT_EQ(view->imageView->geometry().bottom() + 1, counter.top() - 12);
  // Room enough below the page: centred in the whole view, as on a phone.
  scroll().setZoomScale(scroll().minimumZoomScale());
  // At 300 x 600 the page fits at scale 1 with 200 to spare, and the 100 below is more than the 54
  // the counter strip takes.
  view->resize(300, 600);
  EXPECT_EQ(scroll().contentInset(), QMarginsF(0, 100, 0, 100));
}

TEST_F(PageViewTest, SwipesPageOnlyWhenNotZoomedInAndGiveTheHintsAtTheEnds) {
  loadStack(3, 1);
  loadFromWorker();
  EXPECT_EQ(shownSize(), stackPageSize(1));
  EXPECT_EQ(view->pageNumberView->text(), "1 / 3");

  // On the first page, a right swipe turns nothing and shows the first-page hint.
  swipe("scalableImageScrollView", SwipeDirection::Right);
  EXPECT_EQ(toastText(), CurrentValues::currentTextConfiguration()->textFirstPageHint);
  advance(0);  // the toast's first frame, due at once
  // Ten milliseconds short of 200 + kHintDisplayMs the toast is still up; 410 more and it is gone.
  advance(200 + ViewScalableImage::kHintDisplayMs - 10);
  EXPECT_FALSE(toastText().isEmpty());
  advance(210 + 200);
  EXPECT_TRUE(toastText().isEmpty());

  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_EQ(shownSize(), stackPageSize(2));
  EXPECT_EQ(view->pageNumberView->text(), "2 / 3");

  const int goTos = core().calls("libGoToPage");
  // At 1.02 times fit the view counts as zoomed in, so the swipe pans and no page change reaches
  // the core; at 1.005 it turns the page.
  scroll().setZoomScale(scroll().minimumZoomScale() * 1.02);
  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_EQ(core().calls("libGoToPage"), goTos);
  scroll().setZoomScale(scroll().minimumZoomScale() * 1.005);
  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_EQ(shownSize(), stackPageSize(3));
  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_EQ(toastText(), CurrentValues::currentTextConfiguration()->textLastPageHint);

  view->disablePageChange = true;
  swipe("scalableImageScrollView", SwipeDirection::Right);
  // The one counted call is the move to page 3: neither the swipe past the last page nor this one
  // with page changes off reaches the core.
  EXPECT_EQ(core().calls("libGoToPage"), goTos + 1);
}

TEST_F(PageViewTest, OnePageHintAndEmptyHintsShowNothing) {
  loadStack(1);
  loadFromWorker();
  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_EQ(toastText(), CurrentValues::currentTextConfiguration()->textOnePageHint);
  // Lets the first toast run out before the next swipe.
  advance(0);
  advance(3000);
  TextConfiguration* texts = CurrentValues::currentTextConfiguration();
  const QString before = texts->textOnePageHint;
  texts->textOnePageHint = "";
  swipe("scalableImageScrollView", SwipeDirection::Left);
  EXPECT_TRUE(toastText().isEmpty());
  texts->textOnePageHint = before;
  // With one page, no swipe calls libGoToPage.
  EXPECT_EQ(core().calls("libGoToPage"), 0);
}

TEST_F(PageViewTest, TwoQuickSwipesOnASlowCoreEndOnTheCoresCurrentPage) {
  loadStack(4, 1);
  loadFromWorker();
  // Each page change takes 500 ms in the core, so the second swipe comes while the first is still
  // running.
  core().blockCall("libGoToPage", 500);
  swipe("scalableImageScrollView", SwipeDirection::Left);
  swipe("scalableImageScrollView", SwipeDirection::Left);
  // The indicator turns at once but shows only after 0.4 s.
  EXPECT_TRUE(view->activityIndicator->isAnimating());
  advance(399);
  // At 399 ms the indicator spins but is still fully transparent.
  EXPECT_DOUBLE_EQ(view->activityIndicator->opacity(), 0);
  advance(101);
  advance(500);
  // Both moves have landed: two pages on from page 1 is page 3, and the view shows what the core
  // holds.
  EXPECT_EQ(core().libNAktPage(), 3);
  EXPECT_EQ(shownSize(), currentPageSize());
  EXPECT_EQ(shownSize(), stackPageSize(3));
  EXPECT_FALSE(view->activityIndicator->isAnimating());
}

TEST_F(PageViewTest, SwipeDuringARotationShowsThePageTheCoreEndsOn) {
  loadStack(2, 1);
  loadFromWorker();
  // The rotation holds the core for 500 ms, so the swipe arrives while it runs.
  core().blockCall("libRotate", 500);
  Dispatch::global([loader = view->loader()] { loader->rotateRight(); });
  runUntilIdle();
  swipe("scalableImageScrollView", SwipeDirection::Left);
  advance(500);
  EXPECT_EQ(core().libNAktPage(), 2);
  // Page 2 is shown unturned, matching the core's current page.
  EXPECT_EQ(shownSize(), stackPageSize(2));
}

TEST_F(PageViewTest, RotationShowsTheTurnedPageAndFailuresAlert) {
  loadStack(2, 1);
  loadFromWorker();
  Dispatch::global([loader = view->loader()] { loader->rotateRight(); });
  runUntilIdle();
  EXPECT_EQ(shownSize(), stackPageSize(1).transposed());

  // The next rotation fails once: an alert and a trace appear, and the turned page stays.
  core().failCall("libRotate", 1);
  Dispatch::global([loader = view->loader()] { loader->rotateRight(); });
  runUntilIdle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "ErrorRotatingPage");
  EXPECT_TRUE(core().traces().contains("3 ViewScalableImage rotateRight() libRotate returned false"));
  alert()->triggerAction("errorOkAction");
  advance(1000);

  core().failCall("libGoToPage", 1);
  // A failing move to page 2 stops the indicator and keeps the turned page 1 shown.
  view->goToPage(2);
  runUntilIdle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "ErrorLoadingPage");
  EXPECT_TRUE(core().traces().contains(
      "3 ViewScalableImage goToPage() libGoToPage returned false with page number: 2"));
  EXPECT_FALSE(view->activityIndicator->isAnimating());
  EXPECT_EQ(shownSize(), stackPageSize(1).transposed());
}

}  // namespace
}  // namespace edit_test
