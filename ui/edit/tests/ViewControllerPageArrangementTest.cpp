/*
 * Exercises the page-arrangement screen, pushed over a recording delegate in its own navigation
 * container, along with its item sizing, confirmation mode and badge font. State is read three
 * ways: cell badges, page numbers in the screen's data set, and the core's page order, recovered
 * from each page's width. Mouse events sent straight to the grid drive long-press drags and plain
 * taps. The delegate's reports are checked after leaving, since apart from deleting the last page
 * they arrive only then.
 */
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "platform/kit/AlertView.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/Gestures.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/NavigationContainer.h"
#include "ui/edit/EditDelegates.h"
#include "ui/edit/PageArrangementItemCell.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerPageArrangement.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/shared/CurrentValues.h"

namespace edit_test {
namespace {

// The screen below the arrangement screen, writing down what it is told.
class RecordingArrangementDelegate : public Screen, public PageArrangementDelegate {
 public:
  void didChangeOrder() override { reports << "didChangeOrder"; }
  void didSelectItem() override { reports << "didSelectItem"; }
  void didDeleteItem() override { reports << "didDeleteItem"; }
  void didDeleteAllItems() override { reports << "didDeleteAllItems"; }
  QStringList reports;
};

class ArrangementScreenTest : public EditFlowTest {
 public:
  // Registers the screen's factory, turns on the cells' delete buttons and publishes the config so
  // current values read it.
  void SetUp() override {
    EditFlowTest::SetUp();
    ViewControllerPageArrangement::registerAsArrangementScreen();
    config->pageEditConfig()->pageArrangementShowDeleteButton = true;
    CurrentValues::publish(config.get());
  }
  // The container is deleted before the base teardown, and the phone idiom, which ItemSizes
  // changes, is restored.
  void TearDown() override {
    delete container.data();
    runUntilIdle();
    DeviceTraits::setIdiom(DeviceIdiom::Phone);
    EditFlowTest::TearDown();
  }
  // The arrangement screen over a recording delegate on a stack of pages.
  void open(int pages) {
    loadStack(pages);
    recorder = new RecordingArrangementDelegate;
    container = new NavigationContainer(recorder);
    presentOverWindow(container);
    arrangement = new ViewControllerPageArrangement(recorder, false);
    container->push(arrangement, false);
    advance(1000);
  }
  ReorderGrid* grid() { return arrangement->collectionView; }
  PageArrangementItemCell* cell(int row) { return static_cast<PageArrangementItemCell*>(grid()->cellForItem(row)); }
  QStringList badges() {
    QStringList texts;
    // Rows with no cell read as "-".
    for (int row = 0; row < grid()->numberOfItems(); ++row) texts << (cell(row) ? cell(row)->textView->text() : "-");
    return texts;
  }
  std::vector<uint32_t> numbers() {
    std::vector<uint32_t> pages;
    for (const auto& item : arrangement->mDataSet) pages.push_back(item->pageNumber);
    return pages;
  }
  // The widths of the core's pages in stack order (page k of the test stack is 300 + 10 k wide).
  std::vector<int> coreOrder() {
    std::vector<int> widths;
    // Walking the pages moves the core's current page, so the starting one is restored afterwards.
    const int current = realCore().libNAktPage();
    for (int page = 1; page <= realCore().libNPages(); ++page) {
      realCore().libGoToPage(page, false);
      widths.push_back(currentPageSize().width());
    }
    realCore().libGoToPage(current, false);
    return widths;
  }
  void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    // The event's button is always left; buttons gives the held state, which is NoButton on
    // release.
    QMouseEvent event(type, at, grid()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(grid(), &event);
  }
  // Press on from, hold for the long press, drag to to and lift.
  void longPressDrag(int fromRow, int toRow) {
    const QPointF from = grid()->itemRect(fromRow).center();
    const QPointF to = grid()->itemRect(toRow).center();
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // Holding for the recognizer's full duration puts the grid into moving mode before the drag
    // starts.
    advance(LongPressRecognizer::kDurationMs);
    EXPECT_TRUE(grid()->isMoving());
    // Five moves, each a fifth of the way from the source cell to the target cell.
    for (int step = 1; step <= 5; ++step) send(QEvent::MouseMove, from + (to - from) * step / 5, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    runUntilIdle();
  }
  void leave() {
    container->popScreen(true);
    advance(1000);
  }

  QPointer<NavigationContainer> container;
  QPointer<RecordingArrangementDelegate> recorder;
  QPointer<ViewControllerPageArrangement> arrangement;
};

TEST_F(ArrangementScreenTest, OnePageThenDeletingItReportsAllDeletedOnly) {
  open(1);
  EXPECT_EQ(badges(), QStringList({"1 / 1"}));
  EXPECT_TRUE(cell(0)->textView->isVisibleTo(cell(0)));
  EXPECT_FALSE(cell(0)->imageView->image().isNull());
  // Deleting the only page reports didDeleteAllItems at once and empties the core.
  cell(0)->deleteButton->click();
  EXPECT_EQ(recorder->reports, QStringList({"didDeleteAllItems"}));
  EXPECT_EQ(realCore().libNPages(), 0);
  // The grid is left as it was, and leaving reports nothing more.
  EXPECT_NE(cell(0), nullptr);
  leave();
  EXPECT_EQ(recorder->reports, QStringList({"didDeleteAllItems"}));
}

TEST_F(ArrangementScreenTest, DeletingPage2Of4RenumbersGridAndCore) {
  open(4);
  EXPECT_EQ(badges(), QStringList({"1 / 4", "2 / 4", "3 / 4", "4 / 4"}));
  cell(1)->deleteButton->click();
  // Deleting page 2 renumbers the badges to "n / 3". The core keeps pages 1, 3 and 4, widths 310,
  // 330 and 340.
  EXPECT_EQ(badges(), QStringList({"1 / 3", "2 / 3", "3 / 3"}));
  EXPECT_EQ(numbers(), std::vector<uint32_t>({1, 2, 3}));
  EXPECT_EQ(coreOrder(), std::vector<int>({310, 330, 340}));
  // The delete callbacks follow the new numbering: the second cell is now page 3 of the old stack.
  cell(1)->deleteButton->click();
  EXPECT_EQ(coreOrder(), std::vector<int>({310, 340}));
  // Single deletions aren't reported until leaving, and then only once.
  EXPECT_TRUE(recorder->reports.isEmpty());
  leave();
  EXPECT_EQ(recorder->reports, QStringList({"didDeleteItem"}));
}

TEST_F(ArrangementScreenTest, LongPressDragFromFirstToLastMovesInTheCore) {
  open(3);
  longPressDrag(0, 2);
  EXPECT_FALSE(grid()->isMoving());
  // Moving the first of three to the end puts width 310 last in the core. The data set renumbers
  // to 1, 2, 3 in its new order, and orderChanged is set.
  EXPECT_EQ(coreOrder(), std::vector<int>({320, 330, 310}));
  EXPECT_EQ(numbers(), std::vector<uint32_t>({1, 2, 3}));
  EXPECT_TRUE(arrangement->orderChanged);
  // The last cell shows the core's thumbnail of the new page 3.
  CoreBytes stamp;
  ASSERT_TRUE(realCore().libGetStampJPG(3, &stamp));
  QImage expected;
  ASSERT_TRUE(expected.loadFromData(stamp.data(), static_cast<int>(stamp.size()), "JPEG"));
  EXPECT_EQ(cell(2)->imageView->image().pixels(), expected);
  leave();
  EXPECT_EQ(recorder->reports, QStringList({"didChangeOrder"}));
}

TEST_F(ArrangementScreenTest, ARejectedMoveLeavesOrderAndFlags) {
  open(3);
  // The next libMovePage fails: order, numbering, flag and badges stay as they were, and leaving
  // reports nothing.
  core().failCall("libMovePage", 1);
  longPressDrag(0, 2);
  EXPECT_EQ(coreOrder(), std::vector<int>({310, 320, 330}));
  EXPECT_EQ(numbers(), std::vector<uint32_t>({1, 2, 3}));
  EXPECT_FALSE(arrangement->orderChanged);
  EXPECT_EQ(badges(), QStringList({"1 / 3", "2 / 3", "3 / 3"}));
  bool traced = false;
  // Only the prefix is matched, since the core's error text follows it.
  for (const QString& line : core().traces()) traced |= line.startsWith("3 move page from 0 to 2 failed, last error: ");
  EXPECT_TRUE(traced);
  leave();
  EXPECT_TRUE(recorder->reports.isEmpty());
}

TEST_F(ArrangementScreenTest, APressWithoutHoldingSelectsAndReportsOnlyTheSelection) {
  open(3);
  // A page is deleted first, then a plain press and release on row 1 makes page 2 current and pops
  // the screen. Only didSelectItem is reported, not the deletion.
  cell(0)->deleteButton->click();
  const QPointF at = grid()->itemRect(1).center();
  send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at, Qt::NoButton);
  advance(1000);
  EXPECT_EQ(realCore().libNAktPage(), 2);
  EXPECT_EQ(container->topScreen(), recorder.data());
  EXPECT_EQ(recorder->reports, QStringList({"didSelectItem"}));
}

TEST_F(ArrangementScreenTest, ABackSwipeReportsOnlyWhenCompleted) {
  open(3);
  longPressDrag(0, 1);
  // With true the screen stays on top and nothing is reported; with false the swipe completes and
  // the reordering is reported.
  interactivePop(true);
  advance(1000);
  EXPECT_TRUE(recorder->reports.isEmpty());
  EXPECT_EQ(container->topScreen(), arrangement.data());
  interactivePop(false);
  advance(1000);
  EXPECT_EQ(recorder->reports, QStringList({"didChangeOrder"}));
}

TEST_F(ArrangementScreenTest, ItemSizes) {
  struct Case {
    double width, height;
    bool large;
    double side;
  };
  // Side = (width - 16 - (n - 1) x 16) / n for n columns. For example, 800 wide with 4 columns
  // gives (800 - 16 - 48) / 4 = 184, and 390 with 2 gives 179. Large layouts 1200 wide use a fixed
  // 184, and too-small areas give 0.
  for (const Case& c : {Case{1200, 800, true, 184}, Case{800, 1200, true, (800 - 16 - 48) / 4.0},
                        Case{390, 700, false, (390 - 16 - 16) / 2.0}, Case{800, 390, false, (800 - 16 - 64) / 5.0},
                        Case{30, 60, false, 0}, Case{70, 20, false, 0}}) {
    EXPECT_EQ(ViewControllerPageArrangement::itemSizeFor(c.width, c.height, 16, c.large), c.side) << c.width << "x" << c.height;
  }
  // On a pad in a regular width the grid 1200 wide shows six columns of 184.
  DeviceTraits::setIdiom(DeviceIdiom::Pad);
  window()->resize(1200, 800);
  open(3);
  EXPECT_EQ(rectOf("pageArrangeCollectionView").width(), 1200);
  const QRect first = rectOf("pageArrangementItemCell");
  EXPECT_EQ(first.size(), QSize(184, 184));
  // The first cell sits 8 in from the left and 16 down, and neighbouring cells are 16 apart.
  EXPECT_EQ(first.topLeft() - rectOf("pageArrangeCollectionView").topLeft(), QPoint(8, 16));
  EXPECT_EQ(grid()->itemRect(1).left() - grid()->itemRect(0).right(), 16);
  // Badge and delete button by identifier.
  const QRect badge = rectOf("pageArrangePageNumber");
  // The badge is 50 by 22 and sits 8 above the cell's bottom. The delete button is 28 square in
  // the cell's top-right corner.
  EXPECT_EQ(badge.size(), QSize(50, 22));
  EXPECT_EQ(badge.bottom() + 1, first.bottom() + 1 - 8);
  EXPECT_EQ(rectOf("deletePageArrangeButton"), QRect(first.right() + 1 - 28, first.top(), 28, 28));
}

TEST_F(ArrangementScreenTest, NoPagesShowsTheClosingAlert) {
  // With no pages the screen traces pageCount < 1 and shows ErrorLoadingPage. OK pops back to the
  // delegate with nothing reported.
  open(0);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "ErrorLoadingPage");
  EXPECT_TRUE(core().traces().contains("3 ViewControllerPageArrangement viewDidLoad() pageCount < 1"));
  alert()->triggerAction("errorOkAction");
  advance(1000);
  EXPECT_EQ(container->topScreen(), recorder.data());
  EXPECT_TRUE(recorder->reports.isEmpty());
}

TEST_F(ArrangementScreenTest, ConfirmationFromTheEditScreenFinishesTheScan) {
  config->confirmPages = true;
  loadStack(2);
  startFlow(0);
  advance(1000);
  tap("pageArrangeEditButton");
  advance(1000);
  auto* opened = qobject_cast<ViewControllerPageArrangement*>(flow->topScreen());
  ASSERT_NE(opened, nullptr);
  // Opened from the tab, the screen is not in confirmation mode. With confirmPages on, finish
  // opens it in confirmation mode, and its finish button ends the flow with "scan:true".
  EXPECT_FALSE(opened->isInConfirmationMode);
  flow->popScreen(false);
  advance(1000);
  tap("finishEditButton");
  advance(1000);
  opened = qobject_cast<ViewControllerPageArrangement*>(flow->topScreen());
  ASSERT_NE(opened, nullptr);
  EXPECT_TRUE(opened->isInConfirmationMode);
  tap("finishArrangeButton");
  advance(1000);
  EXPECT_TRUE(events.contains("scan:true"));
}

}  // namespace
}  // namespace edit_test

namespace edit_test {
namespace {

TEST_F(ArrangementScreenTest, TheBadgeShrinksToFitDownToNine) {
  // A cell on its own, outside any grid. "3 / 7" keeps kBadgeFontSize, "1000 / 1000" shrinks, and
  // neither goes below kBadgeMinimumFontSize.
  PageArrangementItemCell cell(window());
  cell.resize(180, 180);
  struct Case {
    uint32_t page;
    int count;
    QString text;
    bool shrunk;
  };
  for (const Case& c : {Case{3, 7, "3 / 7", false}, Case{1000, 1000, "1000 / 1000", true}}) {
    cell.setPageNumber(c.page, c.count);
    EXPECT_EQ(cell.textView->text(), c.text);
    const double size = cell.textView->font().pixelSize();
    EXPECT_EQ(size < PageArrangementItemCell::kBadgeFontSize, c.shrunk) << c.text.toStdString();
    EXPECT_GE(size, PageArrangementItemCell::kBadgeMinimumFontSize);
  }
}

}  // namespace
}  // namespace edit_test
