/*
 * Tests the UiHarness fixture itself. Screenshots must be PNG files of the window's logical size
 * that show a presented alert. find must prefer the visible widget of an identifier, and rectOf
 * must report window coordinates. topScreen must follow pushes, presentations and an interactive
 * pop, and an animation started after the clock has run must still take its full duration.
 */
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QVariantAnimation>

#include "platform/kit/AlertView.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/testing/UiHarness.h"

namespace {

using UiHarnessTest = UiHarness;

TEST_F(UiHarnessTest, ShotWritesTheWindowWithItsOverlaysAsPng) {
  auto* root = new Screen();
  root->setObjectName("root");
  root->setTitle("Pages");
  root->setAutoFillBackground(true);
  presentOverWindow(new NavigationContainer(root));
  auto* alertView = new AlertView("Error", "The page could not be loaded.", AlertView::Style::Alert);
  alertView->addAction("OK", AlertView::ActionStyle::Default, "errorOkAction");
  root->present(alertView, false);
  runUntilIdle();
  // The alert is the top-most presented screen, so topScreen returns it rather than the
  // container's top screen.
  EXPECT_EQ(topScreen(), alertView);

  const QString path = shot("harness-alert");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
  // These are the eight signature bytes that begin every PNG file.
  EXPECT_EQ(file.read(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  file.close();
  const QImage image(path);
  // Dividing by devicePixelRatio gives logical points, so the check holds on scaled displays: 390
  // x 844 at any ratio.
  EXPECT_EQ(image.size() / image.devicePixelRatio(), QSize(kWindowWidth, kWindowHeight));
  // The alert's panel is in the picture: its centre is not the dimmed screen around it.
  const QPoint panelCentre = rectOf("alertPanel").center() * image.devicePixelRatio();
  // Five points in from the bottom-left corner lies outside the panel, where only the dimmed
  // screen shows.
  const QPoint outside = QPoint(5, kWindowHeight - 5) * image.devicePixelRatio();
  EXPECT_NE(image.pixelColor(panelCentre), image.pixelColor(outside));
}

TEST_F(UiHarnessTest, FindPrefersTheVisibleWidgetOfAnIdentifier) {
  // The hidden label comes first in child order, so find must skip it to return the visible one.
  auto* hidden = new QLabel("old", window());
  hidden->setObjectName("counter");
  hidden->hide();
  auto* shown = new QLabel("new", window());
  shown->setObjectName("counter");
  shown->setGeometry(10, 20, 30, 40);
  shown->show();
  EXPECT_EQ(find<QLabel>("counter"), shown);
  EXPECT_EQ(rectOf("counter"), QRect(10, 20, 30, 40));
  EXPECT_EQ(find("nothing"), nullptr);
  // With no matching widget, rectOf returns a default QRect, which is null.
  EXPECT_TRUE(rectOf("nothing").isNull());
}

TEST_F(UiHarnessTest, TopScreenFollowsPushesAndPresentations) {
  EXPECT_EQ(topScreen(), nullptr);
  auto* root = new Screen();
  auto* container = new NavigationContainer(root);
  presentOverWindow(container);
  EXPECT_EQ(topScreen(), root);
  auto* next = new Screen();
  container->push(next, true);
  // The push is animated, so moving the clock by the transition's duration completes it before
  // topScreen is read.
  advance(NavigationContainer::kTransitionMs);
  EXPECT_EQ(topScreen(), next);
  interactivePop(false);
  EXPECT_EQ(topScreen(), root);
}

// The animation system stops its driver when the last animation ends; one started after a pause must
// still run its whole duration on the manual clock, however long the clock ran in between.
TEST_F(UiHarnessTest, AnimationStartedAfterAPauseRunsItsFullDuration) {
  // Each pass starts a fresh animation after the previous one has stopped and the driver has
  // paused for 0, 1000 or 5000 ms of clock time.
  for (qint64 pauseMs : {0, 1000, 5000}) {
    SCOPED_TRACE(pauseMs);
    advance(pauseMs);
    QVariantAnimation fade;
    fade.setStartValue(0.0);
    fade.setEndValue(1.0);
    fade.setDuration(200);
    fade.start();
    advance(100);
    EXPECT_DOUBLE_EQ(fade.currentValue().toDouble(), 0.5);
    // At 199 ms the animation must still run and at 200 ms it must stop, counted from the driver's
    // restart rather than from the clock's absolute reading.
    advance(99);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Running);
    advance(1);
    EXPECT_EQ(fade.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(fade.currentValue().toDouble(), 1.0);
  }
}

}  // namespace
