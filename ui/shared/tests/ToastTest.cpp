/*
 * Tests the toast's timing, placement, colours and layout. Each ToastTest presents a ToastScreen
 * over the harness window in SetUp, and makeToast builds every toast on that screen with fixed
 * display and animation times. The tests then move the clock with advance() in milliseconds and
 * read hiddenProgress, opacity and geometry at chosen moments. The last test uses the bare harness
 * instead, so the toast has no view of its own and no screen to go to until one is presented.
 */
#include <QLabel>

#include "platform/kit/Appearance.h"
#include "platform/kit/Screen.h"
#include "platform/testing/UiHarness.h"
#include "ui/shared/Toast.h"

namespace {

class ToastScreen : public Screen {
 public:
  ToastScreen() { setObjectName("toastScreen"); }
};

class ToastTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    screen = new ToastScreen();
    presentOverWindow(screen);
  }
  // The 1.5 s display time and 0.2 s animation are what the timings below count on: the show ends
  // after 200 ms of advance, and the hide starts 1500 ms after that.
  std::unique_ptr<Toast> makeToast(Toast::Direction direction, bool autoHide = true) {
    ToastConfiguration config;
    config.direction = direction;
    config.autoHide = autoHide;
    config.displayTime = 1.5;
    config.animationTime = 0.2;
    config.view = screen;
    return std::unique_ptr<Toast>(Toast::text("This is already the first page.", QString(), config));
  }
  // A QPointer, which becomes null if the screen is deleted.
  QPointer<ToastScreen> screen;
};

TEST_F(ToastTest, SlidesOrPopsInAndHidesExactlyAtItsDisplayTime) {
  struct Case {
    Toast::Direction direction;
    int hiddenOffset;  // on screen, of the centre
    bool fades;
  };
  // Top starts 90 pixels above its resting centre and bottom 90 below; centre does not move and
  // only fades.
  for (const Case& c : {Case{Toast::Direction::top, -90, false}, Case{Toast::Direction::bottom, 90, false},
                        Case{Toast::Direction::center, 0, true}}) {
    // Labels any failure with the direction's number, so the failing case can be told apart.
    SCOPED_TRACE(static_cast<int>(c.direction));
    auto toast = makeToast(c.direction);
    QPointer<AppleToastView> view = toast->view();
    toast->show();
    const QRect rest = view->restingGeometry();
    EXPECT_GE(rest.height(), 58);
    EXPECT_GE(rest.width(), 150);
    EXPECT_NEAR(rest.center().x(), screen->width() / 2, 1);
    EXPECT_NEAR(view->geometry().center().y() - rest.center().y(), c.hiddenOffset, 1);
    // Before the show runs, the view is 90% of its resting width; for example, a 200-wide resting
    // toast starts 180 wide.
    EXPECT_NEAR(view->width(), rest.width() * 0.9, 1);

    // At 199 ms the 200 ms show is still under way; one more millisecond ends it, and the view
    // then sits exactly at its resting geometry.
    advance(199);
    EXPECT_GT(toast->hiddenProgress(), 0);
    advance(1);
    EXPECT_EQ(toast->hiddenProgress(), 0);
    EXPECT_EQ(view->geometry(), rest);
    // The display time counts from the end of the show, so 200 + 1499 ms is still fully shown.
    advance(1499);
    EXPECT_EQ(toast->hiddenProgress(), 0);
    advance(1);  // the display time is up: the hide starts
    // Halfway through the 200 ms hide, so progress lies strictly between 0 and 1.
    advance(100);
    EXPECT_GT(toast->hiddenProgress(), 0);
    EXPECT_LT(toast->hiddenProgress(), 1);
    if (c.fades) {
      EXPECT_GT(toast->opacity(), 0);
      EXPECT_LT(toast->opacity(), 1);
    } else {
      EXPECT_EQ(toast->opacity(), 1);  // slides out without fading
    }
    advance(100);
    // After the full hide, runUntilIdle processes pending events, after which the view must be
    // deleted, which the QPointer shows as null.
    runUntilIdle();
    EXPECT_TRUE(view.isNull());
  }
}

TEST_F(ToastTest, WithoutAutoHideStaysUntilHidden) {
  // With autoHide off, the toast is still visible even a minute past its display time; hide() then
  // runs its completion after the 200 ms animation and drops the view.
  auto toast = makeToast(Toast::Direction::top, false);
  toast->show();
  advance(200);
  advance(60000);
  ASSERT_NE(toast->view(), nullptr);
  EXPECT_TRUE(toast->view()->isVisible());
  bool done = false;
  toast->hide([&] { done = true; });
  advance(200);
  runUntilIdle();
  EXPECT_TRUE(done);
  EXPECT_EQ(toast->view(), nullptr);
}

TEST_F(ToastTest, BackgroundFollowsTheAppearance) {
  struct Case {
    Appearance::Style style;
    int grey;
  };
  // The light style gives a capsule of grey 252 and the dark style grey 33.
  for (const Case& c : {Case{Appearance::Style::Light, 252}, Case{Appearance::Style::Dark, 33}}) {
    Appearance::instance().setStyle(c.style);
    auto toast = makeToast(Toast::Direction::center, false);
    toast->show();
    advance(200);
    // grab() renders the view into a pixmap, so the colour is read as drawn.
    const QImage pixels = toast->view()->grab().toImage();
    // Left of the content, inside the capsule.
    const QColor inside = pixels.pixelColor(AppleToastView::kChildHorizontal / 2 + 8, pixels.height() / 2 - 2);
    EXPECT_EQ(inside, QColor(c.grey, c.grey, c.grey)) << static_cast<int>(c.style);
    // Only the light case is saved as a screenshot.
    if (c.style == Appearance::Style::Light) shot("toast");
  }
  // Puts the shared Appearance instance back to light for the tests that follow.
  Appearance::instance().setStyle(Appearance::Style::Light);
}

TEST_F(ToastTest, SubtitleIsASecondLine) {
  // The title and subtitle are checked as laid out: the subtitle label sits lower than the title,
  // and the title is bold.
  ToastConfiguration config;
  config.view = screen;
  std::unique_ptr<Toast> toast(Toast::text("Hold still", "Scanning", config));
  toast->show();
  advance(200);
  ASSERT_NE(find<QLabel>("toastSubtitle"), nullptr);
  EXPECT_GT(find<QLabel>("toastSubtitle")->geometry().top(), find<QLabel>("toastTitle")->geometry().top());
  EXPECT_TRUE(find<QLabel>("toastTitle")->font().bold());
}

using ToastWithNothingPresentedTest = UiHarness;

// Without a view of its own a toast goes to the top-most presented screen; with nothing presented it is
// not shown at all (never over the host's own window), and a later hide still runs its completion.
TEST_F(ToastWithNothingPresentedTest, IsNotShownButHidesWithItsCompletion) {
  // No screen is presented, so there is no top view controller to carry the toast.
  EXPECT_EQ(Toast::topViewController(), nullptr);
  ToastConfiguration config;
  config.direction = Toast::Direction::center;
  config.displayTime = 1.5;
  std::unique_ptr<Toast> toast(Toast::text("Hold still", QString(), config));
  QPointer<AppleToastView> view = toast->view();
  toast->show();
  advance(2000);
  ASSERT_FALSE(view.isNull());
  // The view has no parent and stays hidden, and the harness window holds no toast view.
  EXPECT_EQ(view->parentWidget(), nullptr);
  EXPECT_FALSE(view->isVisible());
  EXPECT_TRUE(window()->findChildren<AppleToastView*>().isEmpty());

  bool done = false;
  toast->hide([&] { done = true; });
  advance(200);
  EXPECT_TRUE(done);

  // Once a screen is presented, it becomes the top view controller, and a new toast with the same
  // configuration is parented to it and shown.
  auto* screen = new ToastScreen();
  presentOverWindow(screen);
  EXPECT_EQ(Toast::topViewController(), screen);
  std::unique_ptr<Toast> shown(Toast::text("Hold still", QString(), config));
  shown->show();
  advance(200);
  ASSERT_NE(shown->view(), nullptr);
  EXPECT_EQ(shown->view()->parentWidget(), screen);
  EXPECT_TRUE(shown->view()->isVisible());
}

}  // namespace
