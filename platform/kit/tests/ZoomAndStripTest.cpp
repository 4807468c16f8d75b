/*
 * Tests a zooming scroll view and a horizontal strip of cells through the UI harness, which
 * supplies window(), simulated time through advance() and gestures (pinch, drag, tap) aimed at
 * widgets by object name. Each zoom test builds the same fixture and checks sizes, clamped offsets
 * and the mapping from view points to zoom-view points. The strip tests give the strip a data
 * source that counts prepareCell calls per index, which shows which cells are prepared as they
 * scroll into view. They also record the selection signals in the order they arrive.
 */
#include <QLabel>
#include <QTest>

#include <vector>

#include "platform/kit/CollectionStrip.h"
#include "platform/kit/ZoomScrollView.h"
#include "platform/testing/UiHarness.h"

namespace {

using ZoomScrollViewTest = UiHarness;

// A 200 x 100 view for zooming, 400 x 400 content at zoom 2, in a 100 x 100 scroll view.
struct ZoomFixture {
  // The limits are set before the scale, so the starting 0.5 sits exactly on the lower limit and
  // the 200 x 100 view starts at 100 x 50.
  explicit ZoomFixture(QWidget* parent) : scroll(parent) {
    scroll.setObjectName("zoomScroll");
    scroll.resize(100, 100);
    scroll.setZoomView(new QWidget);
    scroll.setZoomViewSize(QSizeF(200, 100));
    scroll.setMinimumZoomScale(0.5);
    scroll.setMaximumZoomScale(2.5);
    scroll.setZoomScale(0.5);
    scroll.show();
  }
  ZoomScrollView scroll;
};

TEST_F(ZoomScrollViewTest, ZoomScalesTheViewAndTheContentAndStaysWithinTheLimits) {
  ZoomFixture f(window());
  // At scale 0.5, 200 x 100 becomes 100 x 50, both as content size and as the zoom view's own
  // widget size.
  EXPECT_EQ(f.scroll.contentSize(), QSizeF(100, 50));
  EXPECT_EQ(f.scroll.zoomView()->size(), QSize(100, 50));
  // 10 is above the maximum and clamps to 2.5, so 200 x 100 becomes 500 x 250.
  f.scroll.setZoomScale(10);
  EXPECT_DOUBLE_EQ(f.scroll.zoomScale(), 2.5);
  EXPECT_EQ(f.scroll.contentSize(), QSizeF(500, 250));
  f.scroll.setZoomScale(0.1);
  EXPECT_DOUBLE_EQ(f.scroll.zoomScale(), 0.5);
}

TEST_F(ZoomScrollViewTest, OffsetsClampIntoContentAndInsets) {
  ZoomFixture f(window());
  f.scroll.setZoomScale(2);  // 400 x 200
  f.scroll.setContentInset(QMarginsF(0, 10, 0, 10));
  // At scale 2 the content is 400 x 200. With the 10-pixel insets, x runs from 0 to 400 - 100 =
  // 300 and y from -10 to 200 + 10 - 100 = 110, so each corner clamps to those ends.
  EXPECT_EQ(f.scroll.clampedOffset(QPointF(-50, -50)), QPointF(0, -10));
  EXPECT_EQ(f.scroll.clampedOffset(QPointF(999, 999)), QPointF(300, 110));
  // Content smaller than the view: the lowest offset wins.
  f.scroll.setZoomScale(0.5);
  f.scroll.setContentInset(QMarginsF(0, 25, 0, 25));
  // At scale 0.5 the content is 100 x 50. The highest x is 0, and the highest y is 50 + 25 - 100 =
  // -25, which equals the lowest, -25, so 30 clamps to -25.
  EXPECT_EQ(f.scroll.clampedOffset(QPointF(30, 30)), QPointF(0, -25));
}

TEST_F(ZoomScrollViewTest, ZoomToRectFillsTheViewAroundTheRectAfterTheAnimation) {
  ZoomFixture f(window());
  int zooms = 0;
  QObject::connect(&f.scroll, &ZoomScrollView::didZoom, [&] { ++zooms; });
  // A 40-wide rect in a 100-wide view gives scale 100 / 40 = 2.5. Its centre (120, 70) times 2.5
  // is (300, 175), and subtracting half the view gives offset (250, 125).
  f.scroll.zoomToRect(QRectF(100, 50, 40, 40), true);  // wants 2.5, centred on (120, 70)
  EXPECT_TRUE(f.scroll.isZoomAnimating());
  advance(ZoomScrollView::kZoomAnimationMs);
  EXPECT_FALSE(f.scroll.isZoomAnimating());
  EXPECT_DOUBLE_EQ(f.scroll.zoomScale(), 2.5);
  EXPECT_EQ(f.scroll.contentOffset(), QPointF(250, 125));
  EXPECT_EQ(f.scroll.mapToZoomView(QPointF(50, 50)), QPointF(120, 70));
  // More than one didZoom is expected, so the signal fires during the animation and not only at
  // its end.
  EXPECT_GT(zooms, 1);
}

TEST_F(ZoomScrollViewTest, PinchZoomsAroundItsPointAndDragPans) {
  ZoomFixture f(window());
  f.scroll.setZoomScale(1);  // 200 x 100
  // The zoom-view point under the pinch centre must stay under it after the scale doubles.
  const QPointF centre = f.scroll.rect().center();  // where the harness pinches
  const QPointF before = f.scroll.mapToZoomView(centre);
  pinch("zoomScroll", 2);
  EXPECT_DOUBLE_EQ(f.scroll.zoomScale(), 2);
  EXPECT_EQ(f.scroll.mapToZoomView(centre), before);
  const QPointF offset = f.scroll.contentOffset();
  // Dragging 40 pixels to the left moves the offset 40 to the right.
  drag("zoomScroll", QPoint(80, 50), QPoint(40, 50));
  EXPECT_EQ(f.scroll.contentOffset(), offset + QPointF(40, 0));
}

// Seven labelled cells of 40 x 30 in a 100-wide strip; counts how often each was prepared.
class CountingSource : public CollectionStrip::DataSource {
 public:
  // Three 40-wide items fill the 100-wide strip (0-40, 40-80, 80-120), so opening it prepares
  // items 0 to 2.
  int numberOfItems() override { return 7; }
  QWidget* makeCell(CollectionStrip* strip) override { return new QLabel(strip); }
  void prepareCell(QWidget* cell, int index) override {
    cell->setObjectName(QString("cell%1").arg(index));
    ++prepared[index];
  }
  // One counter per index, indexed by the index prepareCell receives.
  std::vector<int> prepared = std::vector<int>(7, 0);
};

using CollectionStripTest = UiHarness;

TEST_F(CollectionStripTest, PreparesOnlyCellsComingIntoView) {
  CollectionStrip strip(window());
  strip.setObjectName("strip");
  strip.resize(100, 30);
  strip.setItemSize(QSize(40, 30));
  strip.show();
  // Without a data source the strip reports no items.
  EXPECT_EQ(strip.numberOfItems(), 0);
  CountingSource source;
  strip.setDataSource(&source);
  EXPECT_EQ(source.prepared, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(strip.cellForItem(3), nullptr);
  drag("strip", QPoint(90, 15), QPoint(10, 15));
  // An 80-pixel drag shows 80 to 180, which covers items 2 to 4. Item 2 keeps its cell and is not
  // prepared again, and item 0 loses its cell.
  EXPECT_EQ(strip.contentOffset(), 80);
  EXPECT_EQ(strip.cellForItem(0), nullptr);
  EXPECT_EQ(source.prepared, (std::vector<int>{1, 1, 1, 1, 1, 0, 0}));
  strip.setContentOffset(0);
  // Back at 0, items 0 and 1 are prepared a second time, while item 2 stays in view and is not.
  EXPECT_EQ(source.prepared, (std::vector<int>{2, 2, 1, 1, 1, 0, 0}));
  strip.setContentOffset(999);
  // The highest offset is 7 * 40 - 100 = 180.
  EXPECT_EQ(strip.contentOffset(), 180);
}

TEST_F(CollectionStripTest, TapSelectsAfterDeselectingAndProgrammaticSelectionReportsNothing) {
  CollectionStrip strip(window());
  strip.resize(100, 30);
  strip.setItemSize(QSize(40, 30));
  strip.show();
  CountingSource source;
  strip.setDataSource(&source);
  std::vector<QString> events;
  QObject::connect(&strip, &CollectionStrip::didSelectItem, [&](int i) { events.push_back(QString("select %1").arg(i)); });
  QObject::connect(&strip, &CollectionStrip::didDeselectItem, [&](int i) { events.push_back(QString("deselect %1").arg(i)); });
  // Item 4 spans 160 to 200 with its centre at 180. Centring it in a 100-wide view gives offset
  // 130, and selecting from code emits no signal.
  strip.selectItem(4, true);
  advance(CollectionStrip::kScrollAnimationMs);
  EXPECT_EQ(strip.selectedItem(), 4);
  EXPECT_EQ(strip.contentOffset(), 130);  // item 4's centre 180 in the middle
  EXPECT_TRUE(events.empty());
  // The first tap deselects 4 and then selects 5. The second tap on the already selected cell
  // emits another select and no deselect.
  tap("cell5");
  tap("cell5");
  EXPECT_EQ(events, (std::vector<QString>{"deselect 4", "select 5", "select 5"}));
}

}  // namespace
