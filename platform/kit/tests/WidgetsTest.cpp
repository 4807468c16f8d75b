/*
 * Tests small widgets one at a time over the harness window: placing and tinting images, the
 * activity indicator's turning and delayed fade-in, the switch, page dots, the mouse-driven
 * gesture recognisers, long-press timing and user defaults. Timed behaviour runs on the harness
 * clock through advance, not on real time. The harness helpers tap, swipe, drag, longPress,
 * doubleTap and pinch find their widget by object name.
 */
#include <QSettings>
#include <QTest>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Gestures.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/PageDots.h"
#include "platform/kit/Switch.h"
#include "platform/kit/UserDefaults.h"
#include "platform/testing/UiHarness.h"

namespace {

using WidgetsTest = UiHarness;

TEST_F(WidgetsTest, ImageViewPlacesTheImageByContentMode) {
  struct Case {
    ImageView::ContentMode mode;
    QRectF expected;
  };
  // A 200 x 100 image in a 100 x 100 view.
  const std::vector<Case> cases = {
      {ImageView::ContentMode::ScaleToFill, QRectF(0, 0, 100, 100)},
      {ImageView::ContentMode::AspectFit, QRectF(0, 25, 100, 50)},
      {ImageView::ContentMode::AspectFill, QRectF(-50, 0, 200, 100)},
      {ImageView::ContentMode::Center, QRectF(-50, 0, 200, 100)},
  };
  ImageView view(window());
  view.resize(100, 100);
  QImage pixels(400, 200, QImage::Format_ARGB32);
  // A device pixel ratio of 2 makes the 400 x 200 pixel image 200 x 100 points.
  pixels.setDevicePixelRatio(2);  // 200 x 100 points
  view.setImage(Image(pixels));
  // AspectFit scales by the smaller of 100/200 and 100/100, 0.5, to 100 x 50 centred at y 25;
  // AspectFill scales by the larger, 1, to 200 x 100 centred at x -50; Center keeps the natural
  // size, which here gives the same rectangle.
  for (const Case& c : cases) {
    view.setContentMode(c.mode);
    EXPECT_EQ(view.imageRect(), c.expected) << static_cast<int>(c.mode);
  }
  view.setImage(Image());
  // With an empty image there is no rectangle to place.
  EXPECT_TRUE(view.imageRect().isNull());
}

TEST_F(WidgetsTest, TemplateImageIsPaintedInTheTint) {
  ImageView view(window());
  view.setObjectName("icon");
  view.resize(10, 10);
  QImage mask(10, 10, QImage::Format_ARGB32);
  mask.fill(Qt::black);
  // true marks the image as a template, so it is painted in the tint colour: the black fill comes
  // out red.
  view.setImage(Image(mask, true));
  view.setTintColor(QColor(255, 0, 0));
  view.show();
  const QImage painted = view.grab().toImage();
  EXPECT_EQ(painted.pixelColor(5, 5), QColor(255, 0, 0));
}

TEST_F(WidgetsTest, SpinnerTurnsOnTheClockAndHidesWhenStopped) {
  auto* spinner = new ActivityIndicator(ActivityIndicator::Size::Large, window());
  EXPECT_FALSE(spinner->isVisibleTo(window()));
  spinner->startAnimating();
  EXPECT_TRUE(spinner->isVisibleTo(window()));
  advance(ActivityIndicator::kTurnMs / 4);
  // A quarter of kTurnMs turns the spinner a quarter turn, 90 degrees.
  EXPECT_DOUBLE_EQ(spinner->angle(), 90.0);
  spinner->stopAnimating();
  EXPECT_FALSE(spinner->isAnimating());
  EXPECT_FALSE(spinner->isVisibleTo(window()));
}

TEST_F(WidgetsTest, DelayedSpinnerFadesInOnlyAfterItsDelay) {
  auto* spinner = new ActivityIndicator(ActivityIndicator::Size::Large, window());
  // A 400 ms delay and then a 300 ms fade: opacity stays 0 until 400, is about 0.5 at 550 and 1 at
  // 700.
  spinner->startAnimatingFadingIn(400, 300);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_DOUBLE_EQ(spinner->opacity(), 0);
  advance(400);
  EXPECT_DOUBLE_EQ(spinner->opacity(), 0);
  advance(150);
  EXPECT_NEAR(spinner->opacity(), 0.5, 0.05);
  advance(150);
  EXPECT_DOUBLE_EQ(spinner->opacity(), 1);
  // Stopped before its delay, it never shows.
  spinner->startAnimatingFadingIn(400, 300);
  advance(399);
  // Stopped 1 ms before the delay ends, the fade never starts.
  spinner->stopAnimating();
  advance(1000);
  EXPECT_DOUBLE_EQ(spinner->opacity(), 0);
  EXPECT_FALSE(spinner->isVisibleTo(window()));
}

TEST_F(WidgetsTest, SwitchTogglesOnTap) {
  auto* toggle = new Switch(window());
  toggle->setObjectName("autoCaptureSwitch");
  toggle->show();
  QList<bool> reported;
  QObject::connect(toggle, &Switch::toggled, [&](bool on) { reported.append(on); });
  tap("autoCaptureSwitch");
  tap("autoCaptureSwitch");
  // Each tap flips the state and reports it: on, then off.
  EXPECT_EQ(reported, (QList<bool>{true, false}));
  EXPECT_EQ(rectOf("autoCaptureSwitch").size(), QSize(Switch::kWidth, Switch::kHeight));
}

TEST_F(WidgetsTest, PageDotsStepOnePageTowardsTheTapAndStayInRange) {
  auto* dots = new PageDots(window());
  dots->setGeometry(0, 0, 200, 26);
  dots->show();
  dots->setNumberOfPages(3);
  // A page past the end is clamped to the last one, 2.
  dots->setCurrentPage(7);
  EXPECT_EQ(dots->currentPage(), 2);
  QList<int> reported;
  QObject::connect(dots, &PageDots::currentPageChanged, [&](int page) { reported.append(page); });
  QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(190, 13));  // right of the last dot: stays
  QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(10, 13));
  QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(10, 13));
  // Each tap left of the current dot steps one page: 2 to 1, 1 to 0, and then it stays at 0
  // without a report.
  QTest::mouseClick(dots, Qt::LeftButton, {}, QPoint(10, 13));
  EXPECT_EQ(reported, (QList<int>{1, 0}));
  // Three dots centred across 200: the middle one at x 100, and y is half the height of 26.
  EXPECT_EQ(dots->dotCentre(1), QPointF(100, 13));

  dots->setHidesForSinglePage(true);
  dots->setNumberOfPages(1);
  // With hidesForSinglePage, one page hides the dots and two show them again.
  EXPECT_FALSE(dots->isVisibleTo(window()));
  dots->setNumberOfPages(2);
  EXPECT_TRUE(dots->isVisibleTo(window()));
}

TEST_F(WidgetsTest, GesturesAreRecognisedFromMouseInput) {
  auto* pad = new QWidget(window());
  pad->setObjectName("pad");
  pad->setGeometry(0, 0, 300, 300);
  pad->show();
  QStringList seen;
  auto* swipes = new SwipeRecognizer(pad);
  QObject::connect(swipes, &SwipeRecognizer::swiped, [&](SwipeDirection d) {
    seen.append(d == SwipeDirection::Left ? "left" : d == SwipeDirection::Right ? "right" : d == SwipeDirection::Up ? "up" : "down");
  });
  auto* press = new LongPressRecognizer(pad);
  QObject::connect(press, &LongPressRecognizer::began, [&] { seen.append("longPress"); });
  QObject::connect(press, &LongPressRecognizer::ended, [&] { seen.append("longPressEnded"); });
  auto* taps = new DoubleTapRecognizer(pad);
  QObject::connect(taps, &DoubleTapRecognizer::doubleTapped, [&] { seen.append("doubleTap"); });
  auto* pinches = new PinchRecognizer(pad);
  QObject::connect(pinches, &PinchRecognizer::pinched, [&](double factor) { seen.append(QString::number(factor)); });

  swipe("pad", SwipeDirection::Left);
  swipe("pad", SwipeDirection::Down);
  drag("pad", QPoint(100, 100), QPoint(130, 110));  // too short for a swipe
  longPress("pad");
  doubleTap("pad");
  pinch("pad", 1.5);
  // One notch (120) of wheel with Control held counts as a pinch by a factor of 1.1.
  QWheelEvent wheel(QPointF(150, 150), QPointF(150, 150), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(pad, &wheel);
  // The short drag adds nothing, and the long press reports both its start and its end.
  EXPECT_EQ(seen, (QStringList{"left", "down", "longPress", "longPressEnded", "doubleTap", "1.5", "1.1"}));
}

TEST_F(WidgetsTest, LongPressNeedsTheFullDurationWithoutMoving) {
  auto* pad = new QWidget(window());
  pad->setGeometry(0, 0, 100, 100);
  pad->show();
  int began = 0;
  auto* press = new LongPressRecognizer(pad);
  QObject::connect(press, &LongPressRecognizer::began, [&] { ++began; });
  auto send = [&](QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, pad->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(pad, &event);
  };
  send(QEvent::MouseButtonPress, QPoint(50, 50));
  advance(LongPressRecognizer::kDurationMs - 1);
  send(QEvent::MouseButtonRelease, QPoint(50, 50));
  advance(10);
  // Released 1 ms before the duration, and nothing is recognised even 10 ms later.
  EXPECT_EQ(began, 0) << "released early";
  send(QEvent::MouseButtonPress, QPoint(50, 50));
  // Moving 20 pixels during the press stops it from being recognised.
  send(QEvent::MouseMove, QPoint(70, 50));
  advance(LongPressRecognizer::kDurationMs);
  EXPECT_EQ(began, 0) << "moved away";
  send(QEvent::MouseButtonRelease, QPoint(70, 50));
  send(QEvent::MouseButtonPress, QPoint(50, 50));
  advance(LongPressRecognizer::kDurationMs);
  // A fresh press held still for the full duration begins exactly once.
  EXPECT_EQ(began, 1);
}

TEST_F(WidgetsTest, UserDefaultsReadFalseUntilSetAndPersist) {
  // A key that was never set reads false.
  EXPECT_FALSE(UserDefaults::boolForKey("OnboardingShown"));
  UserDefaults::setBool("OnboardingShown", true);
  EXPECT_TRUE(UserDefaults::boolForKey("OnboardingShown"));
  EXPECT_FALSE(UserDefaults::boolForKey("EdgeDetectionDialogShown"));
  // Read back from the settings file in INI format, to show the value was written there and does
  // not only live in memory.
  QSettings reread(settings().fileName(), QSettings::IniFormat);
  EXPECT_TRUE(reread.value("OnboardingShown").toBool());
}

}  // namespace
