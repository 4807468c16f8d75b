/*
 * Tests the mouse-driven touch tracker and the reorderable grid. sendTrackedMouse builds a
 * left-button mouse event at a local point, with the matching global point, and delivers it
 * straight to a widget, so no real pointer is needed. The tracker test feeds hover, a press, a
 * move, a release and a lost grab, and checks the began, moved, ended and cancelled signals.
 * GridSource serves five labelled items to a ReorderGrid whose fixture shows only part of its
 * content. The grid tests check layout, cells prepared only in view, tap selection, long-press
 * reordering, cancelled movement and deletion.
 */
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>

#include <vector>

#include "platform/kit/ReorderGrid.h"
#include "platform/kit/TouchTracker.h"
#include "platform/testing/UiHarness.h"

namespace {

void sendTrackedMouse(QWidget* target, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
  // The button is always LeftButton, while buttons is the held state, so a release passes
  // NoButton.
  QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

using TouchTrackerTest = UiHarness;

TEST_F(TouchTrackerTest, ReportsBeganMovedEndedAndACancelOnLostGrab) {
  QWidget target(window());
  target.resize(100, 100);
  target.show();
  TouchTracker tracker(&target);
  QStringList log;
  const auto record = [&log](const char* name) {
    return [&log, name](QPointF p) { log << QString("%1 %2,%3").arg(name).arg(p.x()).arg(p.y()); };
  };
  QObject::connect(&tracker, &TouchTracker::touchesBegan, record("began"));
  QObject::connect(&tracker, &TouchTracker::touchesMoved, record("moved"));
  QObject::connect(&tracker, &TouchTracker::touchesEnded, record("ended"));
  QObject::connect(&tracker, &TouchTracker::touchesCancelled, record("cancelled"));
  // A move with no button held is hovering and must not start a touch.
  sendTrackedMouse(&target, QEvent::MouseMove, QPointF(5, 5), Qt::NoButton);  // hovering is no touch
  sendTrackedMouse(&target, QEvent::MouseButtonPress, QPointF(10, 20), Qt::LeftButton);
  sendTrackedMouse(&target, QEvent::MouseMove, QPointF(30, 40), Qt::LeftButton);
  sendTrackedMouse(&target, QEvent::MouseButtonRelease, QPointF(35, 45), Qt::NoButton);
  sendTrackedMouse(&target, QEvent::MouseButtonPress, QPointF(50, 50), Qt::LeftButton);
  QEvent ungrab(QEvent::UngrabMouse);
  // Losing the mouse grab during a tracked press ends it as cancelled, at the last known point.
  QApplication::sendEvent(&target, &ungrab);
  EXPECT_EQ(log, QStringList({"began 10,20", "moved 30,40", "ended 35,45", "began 50,50", "cancelled 50,50"}));
  EXPECT_FALSE(tracker.isTracking());
}

// items is the model; the tests change it directly and then tell the grid to reload or delete.
class GridSource : public ReorderGrid::DataSource {
 public:
  int numberOfItems() override { return static_cast<int>(items.size()); }
  QWidget* makeCell(ReorderGrid* grid) override { return new QLabel(grid); }
  // index must lie within items; the grid only asks for indices it counts through numberOfItems.
  void prepareCell(QWidget* cell, int index) override { static_cast<QLabel*>(cell)->setText(items[index]); }
  std::vector<QString> items{"a", "b", "c", "d", "e"};
};

// Five cells of 40 x 40 in a 116-wide grid with insets 8 and gaps 12: two columns, rows 52 apart.
class ReorderGridTest : public UiHarness {
 public:
  // Width 116 = insets 8 + 8, two 44-wide items and one 12 gap, so two columns fit; height 100
  // shows rows starting at 4 and 56, but not the one at 108.
  void SetUp() override {
    UiHarness::SetUp();
    grid = new ReorderGrid(window());
    grid->resize(116, 100);
    grid->setContentInsets(QMargins(8, 4, 8, 4));
    grid->setSpacing(12, 12);
    grid->setItemSize(QSizeF(44, 40));
    grid->show();
    grid->setDataSource(&source);
  }
  // Returns "-" when the item has no prepared cell, as when it is out of view.
  QString text(int index) {
    auto* label = qobject_cast<QLabel*>(grid->cellForItem(index));
    return label ? label->text() : "-";
  }
  GridSource source;
  ReorderGrid* grid = nullptr;
};

TEST_F(ReorderGridTest, LaysOutRowsAndPreparesOnlyWhatIsInView) {
  EXPECT_EQ(grid->itemRect(0), QRectF(8, 4, 44, 40));
  // Column two starts at 8 + 44 + 12 = 64; row two starts at 4 + 40 + 12 = 56.
  EXPECT_EQ(grid->itemRect(1), QRectF(64, 4, 44, 40));
  EXPECT_EQ(grid->itemRect(2), QRectF(8, 56, 44, 40));
  EXPECT_EQ(text(1), "b");
  EXPECT_EQ(text(4), "-");  // the third row starts at 108, below the view
  // Three rows for five items: 4 + 120 + 24 + 4 = 152.
  EXPECT_EQ(grid->contentHeight(), 4 + 3 * 40 + 2 * 12 + 4);
  grid->setContentOffset(1000);
  // The offset is clamped to content height minus view height, 152 - 100 = 52.
  EXPECT_EQ(grid->contentOffset(), grid->contentHeight() - 100);
  EXPECT_EQ(text(4), "e");
  EXPECT_EQ(grid->indexAt(grid->itemRect(4).center()), 4);
  // x 58 lies between 52 and 64, in the gap between the columns.
  EXPECT_EQ(grid->indexAt(QPointF(58, 60)), -1);  // in the gap
}

TEST_F(ReorderGridTest, TapSelectsAndLongPressDragMoves) {
  std::vector<int> selected;
  std::vector<std::pair<int, int>> moves;
  QObject::connect(grid, &ReorderGrid::didSelectItem, [&](int index) { selected.push_back(index); });
  QObject::connect(grid, &ReorderGrid::moveItem, [&](int from, int to) { moves.emplace_back(from, to); });
  // The test itself links the long press to the grid's movement calls.
  QObject::connect(grid->longPressRecognizer(), &LongPressRecognizer::began,
                   [this](QPoint at) { grid->beginInteractiveMovement(grid->indexAt(at)); });
  QObject::connect(grid->longPressRecognizer(), &LongPressRecognizer::moved,
                   [this](QPoint at) { grid->updateInteractiveMovementTargetPosition(at); });
  QObject::connect(grid->longPressRecognizer(), &LongPressRecognizer::ended, [this] { grid->endInteractiveMovement(); });

  const QPointF first = grid->itemRect(0).center();
  sendTrackedMouse(grid, QEvent::MouseButtonPress, first, Qt::LeftButton);
  // A quick press and release on the first cell is a tap and selects item 0.
  sendTrackedMouse(grid, QEvent::MouseButtonRelease, first, Qt::NoButton);
  EXPECT_EQ(selected, std::vector<int>({0}));

  // Held for 499 ms nothing is lifted; at 500 the cell is, 10 % larger, and the others make room.
  sendTrackedMouse(grid, QEvent::MouseButtonPress, first, Qt::LeftButton);
  advance(499);
  EXPECT_FALSE(grid->isMoving());
  advance(1);
  ASSERT_TRUE(grid->isMoving());
  // 44 x 40 grown by 10 % is 48.4 x 44, which rounds to 48 x 44.
  EXPECT_EQ(grid->cellForItem(0)->size(), QSize(48, 44));
  const QPointF target = grid->itemRect(2).center();
  // Moving through the midpoint before landing on item 2's centre.
  sendTrackedMouse(grid, QEvent::MouseMove, (first + target) / 2, Qt::LeftButton);
  sendTrackedMouse(grid, QEvent::MouseMove, target, Qt::LeftButton);
  // While item 0 is held over slot 2, B has moved into slot 0 to make room.
  EXPECT_EQ(grid->cellForItem(1)->geometry(), grid->itemRect(0).toRect());
  sendTrackedMouse(grid, QEvent::MouseButtonRelease, target, Qt::NoButton);
  EXPECT_EQ(selected, std::vector<int>({0}));  // a long press is no tap
  // One move reported on release, from 0 to 2.
  EXPECT_EQ(moves, (std::vector<std::pair<int, int>>{{0, 2}}));
  EXPECT_FALSE(grid->isMoving());
  // The data source moves its item and the visible cells are prepared again.
  source.items = {"b", "c", "a", "d", "e"};
  grid->reloadVisibleItems();
  EXPECT_EQ(text(0), "b");
  EXPECT_EQ(text(2), "a");
  EXPECT_EQ(grid->cellForItem(2)->geometry(), grid->itemRect(2).toRect());
}

TEST_F(ReorderGridTest, CancelledMovementAndDeletion) {
  ASSERT_TRUE(grid->beginInteractiveMovement(1));
  grid->updateInteractiveMovementTargetPosition(grid->itemRect(3).center());
  grid->cancelInteractiveMovement();
  // The cancelled movement puts B back in its own slot with its text unchanged.
  EXPECT_EQ(grid->cellForItem(1)->geometry(), grid->itemRect(1).toRect());
  EXPECT_EQ(text(1), "b");
  // The model is shortened before deleteItem, so the grid counts four items and re-prepares C into
  // slot 1.
  source.items.erase(source.items.begin() + 1);
  grid->deleteItem(1);
  EXPECT_EQ(grid->numberOfItems(), 4);
  EXPECT_EQ(text(1), "c");
  EXPECT_EQ(grid->cellForItem(1)->geometry(), grid->itemRect(1).toRect());
  // Items never shrink below nothing.
  grid->setItemSize(QSizeF(-5, -5));
  // Negative sizes come back as zero.
  EXPECT_EQ(grid->itemSize(), QSizeF(0, 0));
}

}  // namespace
