/*
 * Tests the magnifier on its own and the crop overlay of ViewCroppingImage on the core's current
 * page. The magnifier tests place a 200 x 300 view at (16, 16) with padding 16 and check docking,
 * flipping, position modes and drawing. The overlay tests load a one-page stack, show it in a 390
 * x 700 view and drive the overlay with synthetic mouse events or by setting its drag state
 * directly. They cover the opening corners, the mapping of stored corners, corner-or-edge picking,
 * clamping to the photo, magnifier visibility, the fade-in and reloads.
 */
#include <QMouseEvent>
#include <QPainter>
#include <QApplication>
#include <QGraphicsOpacityEffect>

#include <cmath>

#include "platform/kit/ImageView.h"
#include "ui/edit/Magnifier.h"
#include "ui/edit/ViewCroppingImage.h"
#include "ui/edit/tests/PageStackFixture.h"
#include "ui/shared/ImageManager.h"

namespace edit_test {
namespace {

// The magnifier alone, over a plain view to magnify.
class MagnifierTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    viewToMagnify = new QWidget(window());
    viewToMagnify->setGeometry(16, 16, 200, 300);
    magnifier = new Magnifier;
    magnifier->setParent(window());
    magnifier->viewToMagnify = viewToMagnify;
    // The padding enters the docked centre: 122 expects 16 + 200 - 50 + 16 - 8 = 174 for the
    // top-right corner.
    magnifier->padding = 16;
  }
  QWidget* viewToMagnify = nullptr;
  Magnifier* magnifier = nullptr;
};

TEST_F(MagnifierTest, DocksTopLeftThenFlipsWhenTheFingerComesWithin32) {
  // Radius 50 gives a 100 x 100 frame around the centre.
  EXPECT_EQ(magnifier->_radius, 50);
  magnifier->setTouchPoint(QPointF(300, 300));
  // Docked, the centre does not follow the far touch at (300, 300); the frame is centre ± 50, so
  // (8, 8, 100, 100).
  EXPECT_EQ(magnifier->centre(), QPointF(58, 58));
  EXPECT_EQ(magnifier->geometry(), QRect(8, 8, 100, 100));
  magnifier->shouldDisplay = true;

  // The covered zone is the frame grown by 32 to the right and below: (8, 8) to (140, 140).
  struct Case {
    QPointF touch;
    bool flips;
  };
  // Cases: 139.9 is inside the grown zone (x < 140) and 140.5 is outside it. (50, 139) is inside
  // the zone below the frame, and (7, 50) lies left of the frame at x = 8, where the zone does not
  // grow.
  for (const Case& c : {Case{{139.9, 50}, true}, Case{{140.5, 50}, false}, Case{{50, 139}, true}, Case{{7, 50}, false}}) {
    magnifier->dockPosition = Magnifier::magnifierDockPosition::topLeft;
    magnifier->setTouchPoint(c.touch);
    // A null painter is enough here for draw to run the dock check and change dockPosition.
    magnifier->draw(nullptr);
    EXPECT_EQ(magnifier->dockPosition == Magnifier::magnifierDockPosition::topRight, c.flips) << c.touch.x() << "," << c.touch.y();
  }
  // The new corner is taken with the next touch: view x + width - radius + padding - 8.
  magnifier->dockPosition = Magnifier::magnifierDockPosition::topRight;
  magnifier->setTouchPoint(QPointF(20, 20));
  EXPECT_EQ(magnifier->centre(), QPointF(16 + 200 - 50 + 16 - 8, 58));
  // A finger reaching it there flips it back.
  magnifier->setTouchPoint(QPointF(170, 60));
  magnifier->draw(nullptr);
  EXPECT_EQ(magnifier->dockPosition, Magnifier::magnifierDockPosition::topLeft);
}

TEST_F(MagnifierTest, PositionModes) {
  // In followTouch the centre is the touch plus the offset: (120 + 5, 130 + 7).
  magnifier->touchPointOffset = QPointF(5, 7);
  magnifier->magPosition = Magnifier::magnifierPosition::followTouch;
  magnifier->setTouchPoint(QPointF(120, 130));
  EXPECT_EQ(magnifier->centre(), QPointF(125, 137));
  magnifier->magPosition = Magnifier::magnifierPosition::towardsCenter;
  // Exactly at half the width (and height) counts as the right (lower) half: the glass goes left (up).
  magnifier->setTouchPoint(QPointF(100, 150));
  // That gives (45, 93): radius and offset are subtracted, away from the right and lower half.
  EXPECT_EQ(magnifier->centre(), QPointF(100 - 50 - 5, 150 - 50 - 7));
  magnifier->setTouchPoint(QPointF(99, 149));
  // (99, 149) is in the left and upper halves, so radius and offset are added: (154, 206).
  EXPECT_EQ(magnifier->centre(), QPointF(99 + 50 + 5, 149 + 50 + 7));
  EXPECT_EQ(Magnifier::positionFromRaw(3), Magnifier::magnifierPosition::towardsCenter);
  // Raw values past the enumerators give no value rather than a position.
  EXPECT_FALSE(Magnifier::positionFromRaw(4).has_value());
  EXPECT_FALSE(Magnifier::dockPositionFromRaw(2).has_value());
}

TEST_F(MagnifierTest, HiddenDrawsNothingAndShownDrawsTheViewEnlarged) {
  viewToMagnify->setAutoFillBackground(true);
  QPalette palette = viewToMagnify->palette();
  palette.setColor(QPalette::Window, Qt::blue);
  viewToMagnify->setPalette(palette);
  magnifier->setTouchPoint(QPointF(100, 100));
  QImage canvas(100, 100, QImage::Format_ARGB32);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    magnifier->draw(&painter);
  }
  // Hidden: alpha stays 0 and the canvas stays transparent.
  EXPECT_EQ(magnifier->alpha(), 0);
  EXPECT_EQ(canvas.pixelColor(30, 30).alpha(), 0);
  magnifier->shouldDisplay = true;
  {
    QPainter painter(&canvas);
    magnifier->draw(&painter);
  }
  EXPECT_EQ(magnifier->alpha(), 1);
  // Shown: the pixel at (30, 30) is the blue of the magnified view.
  EXPECT_EQ(canvas.pixelColor(30, 30), QColor(Qt::blue));
  // isDrawing is back to false once draw returns.
  EXPECT_FALSE(magnifier->isDrawing);
}

// The crop view on the core's current page: a 310 x 400 photo in a 390 x 700 view.
class CropOverlayTest : public PageStackTest {
 public:
  void SetUp() override {
    PageStackTest::SetUp();
    // One page, which stackPageSize makes 310 x 400.
    loadStack(1);
    view = new ViewCroppingImage;
    view->setParent(window());
    view->setGeometry(0, 0, 390, 700);
    view->show();
    overlay = view->croppingDrawingOverlayView;
  }
  void showCurrentPage() {
    // loadImage must succeed; the idle run lets the image and overlay settle before reading them.
    ASSERT_TRUE(ViewCroppingImage::loadImage(view));
    runUntilIdle();
  }
  void useRectangle(double left, double top, double right, double bottom) {
    // Corner order right-top, right-bottom, left-bottom, left-top, as the view opens them.
    // updateEdgePoints refreshes the edge midpoints that the hit tests use.
    overlay->croppingPoints = {{right, top}, {right, bottom}, {left, bottom}, {left, top}};
    overlay->updateEdgePoints();
  }
  void press(QPointF at) { send(QEvent::MouseButtonPress, at, Qt::LeftButton); }
  void moveTo(QPointF at) { send(QEvent::MouseMove, at, Qt::LeftButton); }
  void release(QPointF at) { send(QEvent::MouseButtonRelease, at, Qt::NoButton); }
  void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // The changing button is always left; buttons is NoButton on release, as Qt reports a lifted
    // button.
    QMouseEvent event(type, at, overlay->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(overlay, &event);
  }

  // QPointer, so a view deleted with the window reads as null rather than dangling.
  QPointer<ViewCroppingImage> view;
  CroppingDrawingOverlayView* overlay = nullptr;
};

TEST_F(CropOverlayTest, ZeroStoredCornersOpenOnThePhotosCornersInCoreOrder) {
  showCurrentPage();
  // Aspect fit of 310 x 400 into the image view of 358 x 668: full width, centred vertically.
  const double height = 358.0 * 400 / 310;
  const QRectF expected(0, (668 - height) / 2, 358, height);
  EXPECT_NEAR(overlay->imageRect.y(), expected.y(), 1e-9);
  EXPECT_NEAR(overlay->imageRect.height(), expected.height(), 1e-9);
  // The overlay is 16 larger on each side than the image view, so corners are image-rect
  // coordinates plus 16.
  const double l = 16, r = 16 + 358, t = expected.y() + 16, b = expected.y() + 16 + height;
  const std::vector<QPointF> corners{{r, t}, {r, b}, {l, b}, {l, t}};
  ASSERT_EQ(overlay->croppingPoints.size(), 4u);
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_NEAR(overlay->croppingPoints[k].x(), corners[k].x(), 1e-9) << k;
    EXPECT_NEAR(overlay->croppingPoints[k].y(), corners[k].y(), 1e-9) << k;
  }
  ASSERT_EQ(overlay->edgePoints.size(), 4u);
  // Edge k is the midpoint of corners k and k + 1, with edge 3 wrapping back to corner 0.
  EXPECT_EQ(overlay->edgePoints[0], (overlay->croppingPoints[0] + overlay->croppingPoints[1]) / 2);
  EXPECT_EQ(overlay->edgePoints[3], (overlay->croppingPoints[3] + overlay->croppingPoints[0]) / 2);
}

TEST_F(CropOverlayTest, StoredCornersAreMappedAndAFailedReadStartsFromZeros) {
  // The page cut along a quadrilateral, its photo shown again as the cropping screen does.
  const CoreCorners cut{250, 50, 260, 350, 40, 340, 50, 60};
  ASSERT_TRUE(realCore().libLoadOrg());
  ASSERT_TRUE(realCore().libCut(cut));
  // Loading the original again shows the uncut photo while the core keeps the cut's corners.
  ASSERT_TRUE(realCore().libLoadOrg());
  showCurrentPage();
  const ImageManager::Scales s = ImageManager::scales();
  ASSERT_EQ(overlay->croppingPoints.size(), 4u);
  // A stored corner maps as photo pixel × view scale + view offset + the 16 margin.
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(250 * s.viewScaleX + s.viewOffsetX + 16, 50 * s.viewScaleY + s.viewOffsetY + 16));
  EXPECT_EQ(overlay->croppingPoints[2], QPointF(40 * s.viewScaleX + s.viewOffsetX + 16, 340 * s.viewScaleY + s.viewOffsetY + 16));

  // Cleared, so the next load has to fill the corners again.
  overlay->croppingPoints.clear();
  // Makes the next single call of that core function fail.
  core().failCall("libImageGetCornerPoints", 1);
  showCurrentPage();
  ASSERT_EQ(overlay->croppingPoints.size(), 4u);
  // After the failed read the corners open on the photo's borders, and a level-3 trace line is
  // written.
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(overlay->right(), overlay->top()));
  EXPECT_EQ(overlay->croppingPoints[2], QPointF(overlay->left(), overlay->bottom()));
  EXPECT_TRUE(core().traces().contains("3 ViewCroppingImage imageGetCornerPointsScaledForCroppingImageView returned false"));
}

TEST_F(CropOverlayTest, TouchPicksCornerOrEdgeAndDragsIt) {
  showCurrentPage();
  // Corners c0 (300, 200), c1 (300, 400), c2 (100, 400), c3 (100, 200). Edge midpoints: right
  // (300, 300), bottom (200, 400), left (100, 300), top (200, 200).
  useRectangle(100, 200, 300, 400);
  struct Case {
    const char* name;
    QPointF down;
    QPointF to;
    bool edge;
    int64_t index;
    std::vector<QPointF> after;
  };
  const Case cases[] = {
      // Halfway between c0 (300, 200) and the right edge's middle (300, 300): the edge wins the tie.
      {"tie", {300, 250}, {300, 250}, true, 0, {{300, 200}, {300, 400}, {100, 400}, {100, 200}}},
      // Axis-parallel right edge dragged by 10: c0 and c1 move by exactly (10, 0).
      {"right edge by 10", {300, 300}, {310, 300}, true, 0, {{310, 200}, {310, 400}, {100, 400}, {100, 200}}},
      {"bottom edge by -20", {200, 400}, {200, 380}, true, 1, {{300, 200}, {300, 380}, {100, 380}, {100, 200}}},
      // A corner follows the finger.
      {"corner", {102, 198}, {120, 230}, false, 3, {{300, 200}, {300, 400}, {100, 400}, {120, 230}}},
  };
  for (const Case& c : cases) {
    useRectangle(100, 200, 300, 400);
    // Reset each time so an index left by the previous case cannot pass the index check.
    overlay->currentEdgeIndex = 0;
    press(c.down);
    EXPECT_EQ(overlay->isDraggingEdge, c.edge) << c.name;
    EXPECT_EQ(c.edge ? overlay->currentEdgeIndex : overlay->currentCornerIndex, c.index) << c.name;
    moveTo(c.to);
    release(c.to);
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(overlay->croppingPoints[k], c.after[k]) << c.name << " corner " << k;
  }
}

TEST_F(CropOverlayTest, DragsBeyondThePhotoStopAtItsBorder) {
  showCurrentPage();
  // Read before the rectangle is set: the photo's right border that the drag must stop at.
  const double right = overlay->right();
  useRectangle(100, 200, 300, 400);
  const QPointF e = overlay->edgePoints[0];
  press(e);
  moveTo(e + QPointF(500, 0));
  release(e + QPointF(500, 0));
  EXPECT_EQ(overlay->croppingPoints[0].x(), right);
  EXPECT_EQ(overlay->croppingPoints[1].x(), right);
  EXPECT_EQ(overlay->croppingPoints[0].y(), 200);
  EXPECT_EQ(overlay->croppingPoints[1].y(), 400);
  // A corner taken outside the photo stays on its border under the finger.
  press(QPointF(100, 200));
  moveTo(QPointF(-40, 250));
  release(QPointF(-40, 250));
  EXPECT_EQ(overlay->croppingPoints[3], QPointF(overlay->left(), 250));
}

TEST_F(CropOverlayTest, AnUndefinedSlideLeavesTheCornerWhereItWas) {
  showCurrentPage();
  // c3 on top of c0: the slide of c0 along its other edge has no direction.
  overlay->croppingPoints = {{300, 200}, {300, 400}, {100, 400}, {300, 200}};
  overlay->updateEdgePoints();
  const QPointF e = overlay->edgePoints[0];
  // The drag state is set directly instead of by press, so edge 0 is taken even though corners
  // coincide; the touch is 10 left of its midpoint.
  overlay->touchPoint = e + QPointF(-10, 0);
  overlay->currentEdgePoint = e;
  overlay->currentEdgeIndex = 0;
  overlay->isDraggingEdge = true;
  overlay->moveDraggedPoints();
  // c0 keeps its place because its slide has no direction, while c1 moves the full 10 left; every
  // coordinate stays finite.
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(300, 200));
  EXPECT_EQ(overlay->croppingPoints[1], QPointF(290, 400));
  for (const QPointF& p : overlay->croppingPoints) EXPECT_TRUE(std::isfinite(p.x()) && std::isfinite(p.y()));
}

TEST_F(CropOverlayTest, AFingerOnTheOverlayShowsTheMagnifierUntilLifted) {
  showCurrentPage();
  Magnifier* magnifier = view->magnifier;
  press(QPointF(200, 300));
  EXPECT_TRUE(magnifier->shouldDisplay);
  EXPECT_EQ(magnifier->touchPoint(), QPointF(200, 300));
  moveTo(QPointF(210, 320));
  EXPECT_EQ(magnifier->touchPoint(), QPointF(210, 320));
  // grab paints the view, which is when the magnifier's alpha changes.
  view->grab();
  EXPECT_EQ(magnifier->alpha(), 1);
  release(QPointF(210, 320));
  EXPECT_FALSE(magnifier->shouldDisplay);
  view->grab();
  EXPECT_EQ(magnifier->alpha(), 0);
}

TEST_F(CropOverlayTest, ThePhotoDissolvesInOver300Ms) {
  showCurrentPage();
  auto* fade = qobject_cast<QGraphicsOpacityEffect*>(view->imageView->graphicsEffect());
  ASSERT_NE(fade, nullptr);
  // Halfway through 300 ms the opacity is about 0.5; by 350 ms the effect is gone.
  advance(150);
  EXPECT_NEAR(fade->opacity(), 0.5, 0.05);
  advance(200);
  EXPECT_EQ(view->imageView->graphicsEffect(), nullptr);
}

TEST_F(CropOverlayTest, ExpandAndRotationReload) {
  showCurrentPage();
  useRectangle(100, 200, 300, 400);
  // setFullRect puts the corners back on the photo's borders.
  overlay->setFullRect();
  EXPECT_EQ(overlay->croppingPoints[0], QPointF(overlay->right(), overlay->top()));
  // A size change after a rotation: the stored corners again, mapped for the new size.
  useRectangle(100, 200, 300, 400);
  view->needsReloadDueToRotation = true;
  // The flag and the resize make the view reload; the page was cut whole, so the reloaded corners
  // lie on the photo's borders.
  view->resize(700, 390);
  EXPECT_FALSE(view->needsReloadDueToRotation);
  EXPECT_EQ(overlay->croppingPoints[1], QPointF(overlay->right(), overlay->bottom()));
  // The view is now 390 high, so the image rect is 390 - 32 after the 16 margin on each side.
  EXPECT_NEAR(overlay->imageRect.height(), 390 - 32, 1e-9);
}

}  // namespace
}  // namespace edit_test
