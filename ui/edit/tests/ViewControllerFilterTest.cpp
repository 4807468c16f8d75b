/*
 * Opens the filter screen from a source 0 edit screen and checks the preview strip, the selection
 * border's animation, immediate application of a pick, the all-pages switch, the thumbnail-failure
 * path and layout. The fixture pushes the screen by tapping the filter tab. It offers helpers to
 * reach cells by row, scroll without selecting, find the selected row and pop back. Conversions,
 * page moves and preview renders are counted from the core's call log.
 */
#include <QLabel>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/CollectionStrip.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/Switch.h"
#include "ui/edit/FilterItem.h"
#include "ui/edit/FilterItemCell.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerFilter.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LabeledUISwitch.h"

namespace edit_test {
namespace {

// The filter screen pushed from the edit screen of a camera flow, as the filter tab does.
class FilterScreenTest : public EditFlowTest {
 public:
  // A second's advance completes the push before the top screen is taken as the filter screen.
  void openFilter(int pages, int current = 1) {
    loadStack(pages, current);
    startFlow(0);
    tap("filterEditButton");
    advance(1000);
    filter = qobject_cast<ViewControllerFilter*>(flow->topScreen());
    ASSERT_NE(filter, nullptr);
  }
  // Callers scroll a row into view first and check the cell against null before use.
  FilterItemCell* cell(int row) { return static_cast<FilterItemCell*>(filter->collectionView->cellForItem(row)); }
  // Scrolls row into view without selecting it.
  void scrollTo(int row) {
    // Places the row's left edge 100 pixels past the strip's start. With item width W, row 5 goes
    // to offset 5W - 100.
    filter->collectionView->setContentOffset(row * ViewControllerFilter::kItemWidth - 100.0);
    runUntilIdle();
  }
  // Returns -1 when no item is marked selected.
  int selectedRow() {
    for (int row = 0; row < ViewControllerFilter::kItemCount; ++row) {
      if (filter->filterItems[row]->selected) return row;
    }
    return -1;
  }
  // Pops with animation. Two one-second advances give the pop, and any dialog it starts, time to
  // finish.
  void leave() {
    flow->popScreen(true);
    advance(1000);
    advance(1000);
  }

  QPointer<ViewControllerFilter> filter;
};

TEST_F(FilterScreenTest, RendersSevenPreviewsOnceAndBordersTheSelectedOne) {
  openFilter(1);
  EXPECT_EQ(filter->filterItems.size(), 7u);
  EXPECT_TRUE(filter->imageView->disablePageChange);
  EXPECT_FALSE(filter->imageView->pageNumberView->isVisibleTo(filter));
  const int selected = selectedRow();
  ASSERT_GE(selected, 0);
  EXPECT_EQ(static_cast<int>(filter->filterItems[selected]->filter), filter->mSelectedColorMode);
  ASSERT_NE(cell(selected), nullptr);
  // The selected cell's border uses the secondary colour role.
  EXPECT_EQ(cell(selected)->imageView->borderColor(), CurrentValues::colour(ColorConfiguration::Role::Secondary));

  // Through the whole strip and back: each preview is rendered once.
  filter->collectionView->setContentOffset(1e6);
  runUntilIdle();
  filter->collectionView->setContentOffset(0);
  runUntilIdle();
  EXPECT_EQ(core().calls("libGetFilterPreviewImage"), 7);
  for (const auto& item : filter->filterItems) EXPECT_FALSE(item->imagePath().isEmpty());
  ASSERT_NE(cell(0), nullptr);
  EXPECT_FALSE(cell(0)->imageView->image().isNull());
}

TEST_F(FilterScreenTest, BordersPassToTheNewChoiceOverAFifthOfASecond) {
  openFilter(1);
  const int from = selectedRow();
  ASSERT_GE(from, 0);
  // The neighbouring row, 1 when the selection is row 0, so both cells fit in view after scrolling
  // to from.
  const int to = from == 0 ? 1 : from - 1;
  scrollTo(from);
  ASSERT_NE(cell(from), nullptr);
  ASSERT_NE(cell(to), nullptr);
  const QColor selected = CurrentValues::colour(ColorConfiguration::Role::Secondary);
  const QColor unselected = cell(to)->unselectedColor;
  ASSERT_NE(selected, unselected);
  // Each channel must be within 2 of the midpoint: for example, red 0 and 200 give about 100
  // halfway through.
  const auto expectHalfWay = [](const QColor& shown, const QColor& a, const QColor& b) {
    EXPECT_NEAR(shown.red(), (a.red() + b.red()) / 2.0, 2);
    EXPECT_NEAR(shown.green(), (a.green() + b.green()) / 2.0, 2);
    EXPECT_NEAR(shown.blue(), (a.blue() + b.blue()) / 2.0, 2);
  };

  tap(QString("filterItemCell%1").arg(to));
  ASSERT_TRUE(filter->filterItems[to]->selected);
  // The selection is recorded at once, but the colours move only as time advances.
  EXPECT_EQ(cell(to)->imageView->borderColor(), unselected) << "nothing has moved yet";
  EXPECT_EQ(cell(from)->imageView->borderColor(), selected);
  advance(FilterItemCell::kBorderMs / 2);
  expectHalfWay(cell(to)->imageView->borderColor(), unselected, selected);
  expectHalfWay(cell(from)->imageView->borderColor(), selected, unselected);
  advance(FilterItemCell::kBorderMs / 2);
  EXPECT_EQ(cell(to)->imageView->borderColor(), selected);
  EXPECT_EQ(cell(from)->imageView->borderColor(), unselected);
  EXPECT_EQ(cell(to)->imageView->borderWidth(), cell(to)->borderWidth);
}

TEST_F(FilterScreenTest, PickingTheSelectedFilterDoesNothingAndLeavingUnchangedReloadsWithoutDelegate) {
  openFilter(2);
  scrollTo(selectedRow());
  tap(QString("filterItemCell%1").arg(selectedRow()));
  // Tapping the already selected filter marks nothing changed and converts nothing.
  EXPECT_FALSE(filter->changedFilter);
  EXPECT_EQ(core().calls("libConvert"), 0);
  filter->filterAllPagesSwitch->toggleSwitch()->setChecked(true);
  const int goTos = core().calls("libGoToPage");
  leave();
  // With the switch on but nothing changed, leaving only moves to the page once, converts nothing
  // and shows no dialog.
  EXPECT_EQ(core().calls("libGoToPage"), goTos + 1);
  EXPECT_EQ(core().calls("libConvert"), 0);
  EXPECT_EQ(Presenter::presentedOver(edit), nullptr);
}

TEST_F(FilterScreenTest, PickedFilterIsAppliedAtOnceAndHandedToTheEditScreenOnLeaving) {
  openFilter(1);
  const int gray = 5;  // FilterGray
  scrollTo(gray);
  tap(QString("filterItemCell%1").arg(gray));
  EXPECT_TRUE(filter->changedFilter);
  EXPECT_EQ(filter->mSelectedColorMode, static_cast<int>(ImageManager::Filter::Gray));
  // The pick converts the shown page at once; leaving doesn't convert it again.
  EXPECT_EQ(core().calls("libConvert"), 1);
  EXPECT_TRUE(filter->filterItems[gray]->selected);
  // The previous choice scrolled out of view: its deselection finds no cell.
  EXPECT_TRUE(core().traces().contains("3 ViewControllerFilter collectionView didDeselectItemAt() cell is null for row:0"));
  leave();
  EXPECT_EQ(core().calls("libConvert"), 1);
  EXPECT_EQ(flow->topScreen(), edit.data());
  EXPECT_EQ(edit->scalableImageView->imageView->image().pixels().size(), currentPageSize());
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(FilterScreenTest, AllPagesSwitchConvertsEveryPageUnderTheProgressDialog) {
  // Four pages with page 2 shown. The pick converts page 2, then leaving with all pages on
  // converts 1, 3 and 4, and page 2 is shown again.
  openFilter(4, 2);
  const int text = 4;  // FilterText
  scrollTo(text);
  tap(QString("filterItemCell%1").arg(text));
  filter->filterAllPagesSwitch->toggleSwitch()->setChecked(true);
  leave();
  EXPECT_EQ(core().convertedPages, (std::vector<int>{2, 1, 3, 4}));
  EXPECT_EQ(realCore().libNAktPage(), 2);
  EXPECT_EQ(Presenter::presentedOver(edit), nullptr);
}

TEST_F(FilterScreenTest, ThumbnailFailureAlertsAndOkLeavesTheScreen) {
  loadStack(1);
  startFlow(0);
  // The first preview load fails, so the screen opens with the ErrorLoadingPage alert over an
  // empty strip, and OK pops back to the edit screen.
  core().failCall("libLoadPreviewImage", 1);
  tap("filterEditButton");
  advance(1000);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "ErrorLoadingPage");
  EXPECT_TRUE(core().traces().contains("3 ViewControllerFilter loadThumbnails() libLoadPreviewImage returned false"));
  EXPECT_EQ(qobject_cast<ViewControllerFilter*>(flow->topScreen())->collectionView->numberOfItems(), 0);
  alert()->triggerAction("errorOkAction");
  advance(1000);
  advance(1000);
  EXPECT_EQ(flow->topScreen(), edit.data());
}

TEST_F(FilterScreenTest, StripSitsOnTheSafeBottomOrAboveTheSwitchRow) {
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  for (int pages : {1, 2}) {
    openFilter(pages);
    const QRect strip = rectOf("filterCollectionView");
    const int safeBottom = kWindowHeight - 34;
    EXPECT_EQ(strip.height(), ViewControllerFilter::kItemHeight);
    EXPECT_EQ(strip.width(), kWindowWidth);
    EXPECT_EQ(filter->filterAllPagesSwitch->isVisibleTo(filter), pages > 1);
    // With one page the strip sits on the safe bottom; with two it sits kSwitchHeight above it,
    // over the switch row.
    EXPECT_EQ(strip.bottom() + 1, pages > 1 ? safeBottom - ViewControllerFilter::kSwitchHeight : safeBottom);
    const QRect page = rectOf("scalableImageView");
    // The page view ends kPageViewGap above the strip and starts at the top of the edit screen's
    // area.
    EXPECT_EQ(page.bottom() + 1, strip.top() - ViewControllerFilter::kPageViewGap);
    EXPECT_EQ(page.top(), rectOf("ViewControllerEditImage").top());
    if (pages > 1) {
      const QRect row(filter->filterAllPagesSwitch->mapTo(window(), QPoint()), filter->filterAllPagesSwitch->size());
      // The switch row is 60 high, inset 8 on each side, ending at the safe bottom.
      EXPECT_EQ(row, QRect(8, safeBottom - 60, kWindowWidth - 16, 60));
    }
    delete flow.data();
    runUntilIdle();
  }
  DeviceTraits::setSafeAreaInsets(QMargins());
}

}  // namespace
}  // namespace edit_test
