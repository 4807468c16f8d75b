/*
 * Runs the page arrangement grid. On load it reads the core's page count and builds one item per
 * page, numbered from 1. It then creates the reorder grid and wires its long-press, selection and
 * move signals. The grid gets its data source only after the current page has been stored on the
 * global queue. Moves, deletions and selection each call the core first, then mirror a success in
 * mDataSet and renumber it. Three flags record what happened. When the screen leaves,
 * reportChanges tells the delegate one kind of change, at most once, and nothing after all pages
 * were deleted.
 */
#include "ui/edit/ViewControllerPageArrangement.h"

#include <algorithm>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/Gestures.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "ui/edit/EditDelegates.h"
#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/PageArrangementItemCell.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"

namespace {

// Every failure on this screen is written to the core's trace with level 3 and is not otherwise
// shown, except the page-count error.
void traceArrangement(const std::string& text) { CoreApi::current().libWriteTrace(3, text); }

// Below this width a pad's screen has a compact horizontal size class (split view, slide over).
constexpr int kRegularWidth = 600;

}  // namespace

// The delegate is also kept as a Screen behind a QPointer, so pageArrangementDelegate returns null
// once that screen is destroyed. A delegate that is not a Screen makes the cast null, and such a
// delegate is never told anything.
ViewControllerPageArrangement::ViewControllerPageArrangement(PageArrangementDelegate* delegate, bool confirmationMode)
    : isInConfirmationMode(confirmationMode), m_delegate(delegate), m_delegateScreen(dynamic_cast<Screen*>(delegate)) {
  setObjectName("ViewControllerPageArrangement");
}

ViewControllerPageArrangement::~ViewControllerPageArrangement() = default;

void ViewControllerPageArrangement::registerAsArrangementScreen() {
  // The factory lambda creates a new screen on each call; the caller gets the raw pointer.
  EditScreenFactories::setArrangement([](PageArrangementDelegate* delegate, bool isInConfirmationMode) {
    return new ViewControllerPageArrangement(delegate, isInConfirmationMode);
  });
}

void ViewControllerPageArrangement::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);
  const int pages = CoreApi::current().libNPages();
  // With no pages the screen shows an alert whose OK pops it. It returns before the grid exists,
  // so collectionView stays null and the layout and colour handlers do nothing.
  if (pages < 1) {
    showErrorAndClose(Bundle::localizedString("ErrorLoadingPage"), "ViewControllerPageArrangement viewDidLoad() pageCount < 1");
    return;
  }
  setupConfirmationButton();
  // Items start in stack order with 1-based page numbers, so row r holds page r + 1.
  for (int page = 1; page <= pages; ++page) mDataSet.push_back(std::make_shared<PageArrangementItem>(page));
  collectionView = new ReorderGrid(this);
  collectionView->setObjectName("pageArrangeCollectionView");
  collectionView->setContentInsets(QMargins(8, 16, 8, 16));
  collectionView->setSpacing(spacingBetweenCells, spacingBetweenCells);
  collectionView->show();
  LongPressRecognizer* longPress = collectionView->longPressRecognizer();
  connect(longPress, &LongPressRecognizer::began, this, &ViewControllerPageArrangement::handleLongPressBegan);
  connect(longPress, &LongPressRecognizer::moved, this, &ViewControllerPageArrangement::handleLongPressChanged);
  connect(longPress, &LongPressRecognizer::ended, this, &ViewControllerPageArrangement::handleLongPressEnded);
  connect(longPress, &LongPressRecognizer::cancelled, this, &ViewControllerPageArrangement::handleLongPressCancelled);
  connect(collectionView, &ReorderGrid::didSelectItem, this, &ViewControllerPageArrangement::selectPage);
  connect(collectionView, &ReorderGrid::moveItem, this, &ViewControllerPageArrangement::movePage);
  // Layout runs before any data is given, so the item size is set when the cells are first made.
  layoutSubviews();
  applyColors();
  // This comes last. Until the store finishes, the grid has no data source and shows no cells.
  storeThenShowGrid();
}

void ViewControllerPageArrangement::setupConfirmationButton() {
  // Outside confirmation mode there is no finish button and m_finishItem stays null.
  if (!isInConfirmationMode) return;
  m_finishItem = new BarButtonItem(BarButtonItem::Style::Done, this);
  m_finishItem->setObjectName("finishArrangeButton");
  m_finishItem->hide();
  connect(m_finishItem, &QAbstractButton::clicked, this, &ViewControllerPageArrangement::finishItemClicked);
  NavigationControllerVelunora::configureBarButtonItem(
      m_finishItem, CurrentValues::currentButtonConfiguration()->buttonConfirmationFinish(), false);
  setRightBarItems({m_finishItem});
}

void ViewControllerPageArrangement::storeThenShowGrid() {
  // The data source is set only after the store returns, so the cells load thumbnails from page
  // files that include any pending rotation or filter. A failed store is only traced; the grid is
  // still shown.
  Dispatch::global([screen = Dispatch::Context(this)] {
    // A pending rotation or filter of the current page goes into its page file, so its thumbnail is up to date.
    if (!CoreApi::current().libStoreAktToOrgCut()) traceArrangement("ViewControllerPageArrangement libStoreAktToOrgCut failed");
    Dispatch::main(screen, [screen] {
      auto* self = static_cast<ViewControllerPageArrangement*>(screen.data());
      self->collectionView->setDataSource(self);
    });
  });
}

// Worked example: in portrait 400 x 800 with insets 16 and the small layout, there are 2 columns
// and one gap of 16, so each side is (400 - 16 - 16) / 2 = 184. The 16 per gap must match
// spacingBetweenCells, or a row no longer fits the width. A width too small for the gaps gives 0
// instead of a negative size.
double ViewControllerPageArrangement::itemSizeFor(double width, double height, double insets, bool largeLayout) {
  const bool landscape = width > height;
  const int columns = largeLayout ? (landscape ? 6 : 4) : (landscape ? 5 : 2);
  const double gaps = (columns - 1) * 16.0;
  return std::max(0.0, (width - insets - gaps) / columns);
}

bool ViewControllerPageArrangement::usesLargeLayout() const {
  // The screen's own width is compared, not the grid's safe-area width.
  return DeviceTraits::isPad() && width() >= kRegularWidth;
}

void ViewControllerPageArrangement::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutSubviews();
}

void ViewControllerPageArrangement::layoutSubviews() {
  // A resize can arrive before viewDidLoad or after the page-count error, when there is no grid
  // yet.
  if (!collectionView) return;
  collectionView->setGeometry(DeviceTraits::safeAreaRect(this));
  const QMargins insets = collectionView->contentInsets();
  // The insets passed are 8 + 8 = 16, from the content margins set in viewDidLoad.
  const double side = itemSizeFor(collectionView->width(), collectionView->height(), insets.left() + insets.right(),
                                  usesLargeLayout());
  collectionView->setItemSize(QSizeF(side, side));
}

void ViewControllerPageArrangement::applyColors() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, CurrentValues::colour(ColorConfiguration::Role::SurfaceBelowImage));
  setPalette(palette);
}

void ViewControllerPageArrangement::traitCollectionDidChange() {
  applyColors();
  if (!collectionView) return;
  // Only the visible cells are recoloured; rows without a cell are skipped.
  for (int row = 0; row < collectionView->numberOfItems(); ++row) {
    if (auto* cell = static_cast<PageArrangementItemCell*>(collectionView->cellForItem(row))) cell->applyColors();
  }
  // Laid out again because a trait change can switch between the large and small layout.
  layoutSubviews();
}

QWidget* ViewControllerPageArrangement::makeCell(ReorderGrid* grid) { return new PageArrangementItemCell(grid); }

void ViewControllerPageArrangement::prepareCell(QWidget* widget, int row) {
  auto* cell = static_cast<PageArrangementItemCell*>(widget);
  // The row indexes mDataSet directly; the grid's item count is mDataSet's size.
  const PageArrangementItem& item = *mDataSet[static_cast<size_t>(row)];
  cell->setPageNumber(item.pageNumber, static_cast<int>(mDataSet.size()));
  cell->loadThumbnail(item.pageNumber);
  // The callback holds the row from when the cell was prepared and a guarded pointer. A tap after
  // the screen is gone does nothing, and deletePage checks the row again.
  cell->deleteItem = [screen = QPointer<ViewControllerPageArrangement>(this), row] {
    if (screen) screen->deletePage(row);
  };
}

void ViewControllerPageArrangement::renumber() {
  // After removing page 2 of 4, the items that held pages 1, 3 and 4 become 1, 2 and 3. Each
  // item's number then equals its position in the stack.
  for (size_t i = 0; i < mDataSet.size(); ++i) mDataSet[i]->pageNumber = static_cast<uint32_t>(i + 1);
}

void ViewControllerPageArrangement::deletePage(int row) {
  if (row < 0 || row >= static_cast<int>(mDataSet.size())) return;
  const uint32_t page = mDataSet[static_cast<size_t>(row)]->pageNumber;
  // The core removes the page first. On failure nothing changes locally, so the grid and the core
  // keep the same order.
  if (!CoreApi::current().libRemovePage(static_cast<int>(page))) {
    traceArrangement("ViewControllerPageArrangement libRemovePage(" + std::to_string(page) + ") failed");
    return;
  }
  itemDeleted = true;
  mDataSet.erase(mDataSet.begin() + row);
  // Removing the last page tells the delegate at once and leaves the grid as it is. The flag keeps
  // reportChanges silent afterwards.
  if (mDataSet.empty()) {
    m_allItemsDeleted = true;
    if (PageArrangementDelegate* delegate = pageArrangementDelegate()) delegate->didDeleteAllItems();
    return;
  }
  renumber();
  // The cell is removed, then the visible cells are refreshed, because every later page number and
  // the total have changed.
  collectionView->deleteItem(row);
  collectionView->reloadVisibleItems();
}

void ViewControllerPageArrangement::handleLongPressBegan(QPointF location) {
  // A press outside every item gives a negative row and starts no move.
  const int row = collectionView->indexAt(location);
  if (row >= 0) collectionView->beginInteractiveMovement(row);
}

void ViewControllerPageArrangement::handleLongPressChanged(QPointF location) {
  collectionView->updateInteractiveMovementTargetPosition(location);
}

void ViewControllerPageArrangement::handleLongPressEnded() { collectionView->endInteractiveMovement(); }

void ViewControllerPageArrangement::handleLongPressCancelled() { collectionView->cancelInteractiveMovement(); }

// Worked example: moving row 0 to row 2 of [A, B, C, D] calls libMovePage(1, 3). mDataSet becomes
// [B, C, A, D] and is renumbered 1 to 4.
void ViewControllerPageArrangement::movePage(int sourceRow, int destinationRow) {
  const auto inRange = [this](int row) { return row >= 0 && row < static_cast<int>(mDataSet.size()); };
  if (!inRange(sourceRow) || !inRange(destinationRow)) return;
  CoreApi& core = CoreApi::current();
  const uint32_t from = mDataSet[static_cast<size_t>(sourceRow)]->pageNumber;
  const uint32_t to = mDataSet[static_cast<size_t>(destinationRow)]->pageNumber;
  if (!core.libMovePage(static_cast<int>(from), static_cast<int>(to))) {
    traceArrangement("move page from " + std::to_string(sourceRow) + " to " + std::to_string(destinationRow) +
          " failed, last error: " + core.libGetLastError(nullptr));
    // The grid has already moved the cell visually; reloading puts it back to match the unchanged
    // mDataSet.
    collectionView->reloadVisibleItems();
    return;
  }
  std::shared_ptr<PageArrangementItem> moved = mDataSet[static_cast<size_t>(sourceRow)];
  mDataSet.erase(mDataSet.begin() + sourceRow);
  // Erasing first makes destinationRow index the shortened list. The last row inserts at its end,
  // which is allowed.
  mDataSet.insert(mDataSet.begin() + destinationRow, moved);
  renumber();
  collectionView->reloadVisibleItems();
  orderChanged = true;
}

void ViewControllerPageArrangement::selectPage(int row) {
  if (row < 0 || row >= static_cast<int>(mDataSet.size())) return;
  const uint32_t page = mDataSet[static_cast<size_t>(row)]->pageNumber;
  // A failed page change is only traced; the item still counts as selected and the screen still
  // closes.
  if (!CoreApi::current().libGoToPage(static_cast<int>(page), false)) {
    traceArrangement("ViewControllerPageArrangement did select item ImageManager.goToPage(" + std::to_string(page) + ") failed");
  }
  itemSelected = true;
  // The pop runs viewWillDisappear, which reports the selection.
  if (NavigationContainer* container = navigationContainer()) container->popScreen(true);
}

void ViewControllerPageArrangement::finishItemClicked() {
  auto* container = qobject_cast<NavigationControllerVelunora*>(navigationContainer());
  // In photo payment mode, the progress dialog takes its text from the container's scan
  // configuration, or an empty text when there is none.
  if (CurrentValues::isPhotoPaymentMode()) {
    const BaseScannerConfiguration* config = container ? container->scanConfig.data() : nullptr;
    const TextConfiguration* texts = config ? config->textConfig() : nullptr;
    auto* dialog = new ProgressDialog(texts ? texts->textScanProgress : QString(), true);
    dialog->show(this, {}, 0.3);
    // The container analyses the pages on a worker and ends the flow.
    if (container) container->analyzeFile(QUrl(), dialog, this, false);
    return;
  }
  if (!container) return;
  // Outside that mode, the flow is finished only after the dismissal completes, and only if the
  // container still exists then.
  container->dismiss(true, [container = QPointer<NavigationControllerVelunora>(container)] {
    if (container) container->finish();
  });
}

void ViewControllerPageArrangement::showErrorAndClose(const QString& message, const QString& traceText) {
  traceArrangement(traceText.toStdString());
  // The alert is posted to the main queue. Its OK pops the screen only if the screen and its
  // container still exist.
  Dispatch::main(this, [screen = QPointer<ViewControllerPageArrangement>(this), message] {
    auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
    alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction", [screen] {
      if (screen && screen->navigationContainer()) screen->navigationContainer()->popScreen(true);
    });
    // A presentation that fails leaves the alert unowned, so it is deleted here.
    if (!Presenter::present(screen, alert, true)) delete alert;
  });
}

// The container is remembered here because a popped screen no longer finds it through
// navigationContainer at disappearance.
void ViewControllerPageArrangement::viewWillAppear(bool) { m_container = navigationContainer(); }

void ViewControllerPageArrangement::viewWillDisappear(bool) {
  // A screen being popped has already left the container's stack: the one it appeared in is asked.
  TransitionCoordinator* coordinator = m_container ? m_container->transitionCoordinator() : nullptr;
  // Without an interactive transition, the report goes out at once. During a swipe back it waits
  // and goes out only if the swipe is not cancelled.
  if (!coordinator || !coordinator->isInteractive()) {
    reportChanges();
    return;
  }
  coordinator->notifyWhenInteractionChanges(
      [screen = QPointer<ViewControllerPageArrangement>(this)](const TransitionContext& context) {
        if (screen && !context.isCancelled()) screen->reportChanges();
      });
}

void ViewControllerPageArrangement::reportChanges() {
  PageArrangementDelegate* delegate = pageArrangementDelegate();
  // One report per screen, in priority order: a selection wins over a move, and a move wins over a
  // deletion.
  if (!delegate || m_allItemsDeleted || m_reported) return;
  m_reported = true;
  if (itemSelected) {
    delegate->didSelectItem();
  } else if (orderChanged) {
    delegate->didChangeOrder();
  } else if (itemDeleted) {
    delegate->didDeleteItem();
  }
}
