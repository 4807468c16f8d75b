/*
 * Shows the current page with a strip of seven filters and, when the document has more than one
 * page, a switch to apply the chosen filter to all pages. On load, the page and the filter
 * previews are prepared on workers; the strip gets its data source only once the current page's
 * colour mode is known, so every cell is drawn against a valid selection. Each new selection
 * converts the page on the page views' queue and reloads it into the page view. When the screen
 * disappears, a changed filter is reported to the FilterDelegate for one page or for all pages;
 * otherwise the core is sent back to the current page.
 */
#include "ui/edit/ViewControllerFilter.h"

#include <QLabel>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/Switch.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/edit/EditDelegates.h"
#include "ui/edit/FilterItem.h"
#include "ui/edit/FilterItemCell.h"
#include "ui/edit/PageImageLoader.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LabeledUISwitch.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"

namespace {

using Filter = ImageManager::Filter;
using Role = ColorConfiguration::Role;

// Builds the rows in a fixed order, each filter with its localized title; a row index in the strip
// is an index into this list.
std::vector<std::shared_ptr<FilterItem>> makeFilterItems() {
  const std::pair<Filter, const char*> items[] = {
      {Filter::Original, "FilterOriginal"}, {Filter::Illustration, "FilterIllustration"},
      {Filter::Auto, "FilterAuto"},         {Filter::Auto2, "FilterAuto2"},
      {Filter::Text, "FilterText"},         {Filter::Gray, "FilterGray"},
      {Filter::Sw, "FilterSW"},
  };
  std::vector<std::shared_ptr<FilterItem>> made;
  for (const auto& [filter, key] : items) made.push_back(std::make_shared<FilterItem>(filter, Bundle::localizedString(key)));
  return made;
}

}  // namespace

// multiPageAvailable is read once here, so the switch stays hidden or shown for the life of the
// screen. m_delegateScreen is null when the delegate is not a Screen, and it hosts the all-pages
// progress dialog.
ViewControllerFilter::ViewControllerFilter(FilterDelegate* delegate)
    : imageView(new ViewScalableImage), collectionView(new CollectionStrip(this)), filterItems(makeFilterItems()),
      activityIndicator(new ActivityIndicator(ActivityIndicator::Size::Large, this)),
      filterAllPagesSwitch(new LabeledUISwitch(Bundle::localizedString("ApplyToAllPages"))),
      multiPageAvailable(CoreApi::current().libNPages() > 1), m_delegate(delegate),
      m_delegateScreen(dynamic_cast<Screen*>(delegate)) {
  imageView->setParent(this);
  filterAllPagesSwitch->setParent(this);
  collectionView->setObjectName("filterCollectionView");
  collectionView->setItemSize(QSize(kItemWidth, kItemHeight));
  collectionView->setSpacing(0);
  connect(collectionView, &CollectionStrip::didSelectItem, this, &ViewControllerFilter::didSelectItemAt);
  connect(collectionView, &CollectionStrip::didDeselectItem, this, &ViewControllerFilter::didDeselectItemAt);
  activityIndicator->setColor(Qt::white);
  activityIndicator->setHidesWhenStopped(true);
  activityIndicator->setBackground(ViewScalableImage::kIndicatorSide, QColor(0, 0, 0, 102), 8);
}

ViewControllerFilter::~ViewControllerFilter() = default;

// The layout comes before the two loads, so the indicator and the page view already have their
// final geometry when the workers report back.
void ViewControllerFilter::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);
  applyColors();
  filterAllPagesSwitch->setVisible(multiPageAvailable);
  filterAllPagesSwitch->setAccessibilityIdentifier("filterAllPagesSwitch");
  layoutSubviews();
  loadImage();
  loadThumbnails();
}

void ViewControllerFilter::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutSubviews();
}

// The switch sits on the safe area's bottom edge with 8 px insets; the strip sits above it, or on
// that edge for a single page. With a safe bottom of 799 the edge is 800 (QRect's bottom is
// inclusive), so the switch top is 800 - kSwitchHeight. The page view takes the rest, clamped to
// zero height.
void ViewControllerFilter::layoutSubviews() {
  const QRect safe = DeviceTraits::safeAreaRect(this);
  filterAllPagesSwitch->setGeometry(safe.left() + 8, safe.bottom() + 1 - kSwitchHeight, safe.width() - 16, kSwitchHeight);
  const int stripBottom = multiPageAvailable ? filterAllPagesSwitch->geometry().top() : safe.bottom() + 1;
  collectionView->setGeometry(safe.left(), stripBottom - kItemHeight, safe.width(), kItemHeight);
  imageView->setGeometry(0, 0, width(), std::max(0, collectionView->geometry().top() - kPageViewGap));
  activityIndicator->move(imageView->geometry().center() - QPoint(activityIndicator->width() / 2, activityIndicator->height() / 2));
  // Raised so it is drawn over the page view, its sibling.
  activityIndicator->raise();
}

// Page numbers are hidden and paging is disabled because this screen only ever edits one page.
void ViewControllerFilter::loadImage() {
  imageView->pageNumberView->hide();
  imageView->disablePageChange = true;
  Dispatch::global([screen = Dispatch::Context(this), loader = imageView->loader()] {
    // Only a failed load comes back to the main thread.
    if (loader->loadImage()) return;
    Dispatch::main(screen, [screen] {
      AlertHandler::showError(static_cast<QWidget*>(screen.data()), Bundle::localizedString("ErrorLoadingPage"),
                              "ViewControllerFilter loadImage failed");
    });
  });
}

// The three core steps run in order and stop at the first failure; a colour mode of -1 counts as a
// failure too.
void ViewControllerFilter::loadThumbnails() {
  Dispatch::global([screen = Dispatch::Context(this)] {
    CoreApi& core = CoreApi::current();
    const char* failure = nullptr;
    short mode = -1;
    uint8_t direction = 0;
    if (!core.libStoreAktToOrgCut()) {
      failure = "ViewControllerFilter loadThumbnails() libStoreAktToOrgCut returned false";
    } else if (!core.libLoadPreviewImage()) {
      failure = "ViewControllerFilter loadThumbnails() libLoadPreviewImage returned false";
    } else if (!core.libGetColorModeAktPage(&mode, &direction) || mode == -1) {
      failure = "ViewControllerFilter loadThumbnails() mSelectedColorMode is -1";
    }
    Dispatch::main(screen, [screen, failure, mode] {
      auto* self = static_cast<ViewControllerFilter*>(screen.data());
      if (failure) {
        self->showThumbnailFailure(failure);
        return;
      }
      self->mSelectedColorMode = mode;
      self->selectCurrentFilter();
    });
  });
}

// Traced at level 3; OK pops this screen if it still exists and sits in a container. If the alert
// cannot be presented, it is freed here.
void ViewControllerFilter::showThumbnailFailure(const char* traceText) {
  CoreApi::current().libWriteTrace(3, traceText);
  auto* alert = new AlertView(Bundle::localizedString("Error"), Bundle::localizedString("ErrorLoadingPage"),
                              AlertView::Style::Alert);
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction",
                   [screen = QPointer<ViewControllerFilter>(this)] {
                     if (screen && screen->navigationContainer()) screen->navigationContainer()->popScreen(true);
                   });
  if (!Presenter::present(this, alert, true)) delete alert;
}

// Setting the data source here is what fills the strip. If no filter matches the mode, no row is
// selected.
void ViewControllerFilter::selectCurrentFilter() {
  collectionView->setDataSource(this);
  for (size_t i = 0; i < filterItems.size(); ++i) {
    if (static_cast<int>(filterItems[i]->filter) == mSelectedColorMode) {
      collectionView->selectItem(static_cast<int>(i), true);
      return;
    }
  }
}

QWidget* ViewControllerFilter::makeCell(CollectionStrip* strip) { return new FilterItemCell(strip); }

// The item and the cell keep the same selected flag; didSelectItemAt relies on the item's flag.
void ViewControllerFilter::prepareCell(QWidget* widget, int index) {
  auto* cell = static_cast<FilterItemCell*>(widget);
  const std::shared_ptr<FilterItem>& item = filterItems[index];
  cell->setObjectName(QString("filterItemCell%1").arg(index));
  cell->activityIndicator->startAnimatingFadingIn(0, FilterItemCell::kFadeMs);
  cell->loadPreview(item);
  item->selected = cell->mSelected = static_cast<int>(item->filter) == mSelectedColorMode;
  cell->updateBorder(true);
  cell->label->setText(item->title);
  cell->applyLabelColour();
}

// A row without a cell is traced and ignored. Picking the row that is already selected neither
// converts nor marks the filter changed.
void ViewControllerFilter::didSelectItemAt(int row) {
  auto* cell = static_cast<FilterItemCell*>(collectionView->cellForItem(row));
  if (!cell) {
    CoreApi::current().libWriteTrace(
        3, QString("ViewControllerFilter collectionView didSelectItemAt() cell is null for row:%1").arg(row).toStdString());
    return;
  }
  const std::shared_ptr<FilterItem>& item = filterItems[row];
  if (item->selected) return;
  // Read in viewDidDisappear to decide whether anything is reported to the delegate.
  changedFilter = true;
  item->selected = cell->mSelected = true;
  cell->updateBorder(true);
  mSelectedColorMode = static_cast<int16_t>(item->filter);
  // Started with a fade-in delay; loadFilter's completion stops it.
  activityIndicator->startAnimatingFadingIn(ActivityIndicator::kFadeInDelayMs, ActivityIndicator::kFadeInMs);
  loadFilter();
}

void ViewControllerFilter::didDeselectItemAt(int row) {
  auto* cell = static_cast<FilterItemCell*>(collectionView->cellForItem(row));
  if (!cell) {
    CoreApi::current().libWriteTrace(
        3, QString("ViewControllerFilter collectionView didDeselectItemAt() cell is null for row:%1").arg(row).toStdString());
    return;
  }
  filterItems[row]->selected = cell->mSelected = false;
  cell->updateBorder(true);
}

// The mode is captured by value, so quick successive picks each queue their own conversion, and
// these run in the order they were picked.
void ViewControllerFilter::loadFilter() {
  // On the page views' queue: the page shown and the page converted stay in step with page loads.
  PageImageLoader::queue().async([screen = Dispatch::Context(this), loader = imageView->loader(), mode = mSelectedColorMode] {
    const bool converted = CoreApi::current().libConvert(mode);
    // Skips the reload when the conversion failed, so loaded is false in both failure cases.
    const bool loaded = converted && loader->loadImage();
    Dispatch::main(screen, [screen, converted, loaded, mode] {
      auto* self = static_cast<ViewControllerFilter*>(screen.data());
      self->activityIndicator->stopAnimating();
      if (loaded) return;
      // The trace names the failing step and ends with the raw mode, for example "...libConvert
      // returned false with filter: 3".
      const QString trace = converted ? "ViewControllerFilter loadFilter() loadImage returned false with filter: "
                                      : "ViewControllerFilter loadFilter() libConvert returned false with filter: ";
      AlertHandler::showError(self, Bundle::localizedString("ErrorLoadingPage"), trace + QString::number(mode));
    });
  });
}

// Only leaving after a new pick applies a filter; otherwise the preview state is discarded by
// reloading the current page.
void ViewControllerFilter::viewDidDisappear(bool) {
  if (!changedFilter) {
    // Back to the page as stored, after whatever the page views still have queued.
    PageImageLoader::queue().async([] {
      CoreApi& core = CoreApi::current();
      core.libGoToPage(core.libNAktPage(), true);
    });
    return;
  }
  if (mSelectedColorMode == -1) return;
  const std::optional<Filter> filter = ImageManager::filterFromRaw(mSelectedColorMode);
  FilterDelegate* delegate = filterDelegate();
  // A raw mode with no matching Filter, or no delegate, ends here without reporting.
  if (!filter || !delegate) return;
  if (filterAllPagesSwitch->toggleSwitch()->isChecked()) {
    auto* dialog = new ProgressDialog(Bundle::localizedString("ProcessingPages"), false);
    // The delegate applies the filter to all pages under the dialog, shown on the delegate's
    // screen; the callback does nothing if that screen or the dialog is gone by then.
    dialog->show(
        m_delegateScreen,
        [delegateScreen = m_delegateScreen, delegate, filter = *filter, dialog = QPointer<ProgressDialog>(dialog)] {
          if (delegateScreen && dialog) delegate->didChangeFilterAllPages(filter, dialog);
        },
        0);
    return;
  }
  // Single page: the delegate applies the filter to the current page only.
  delegate->didChangeFilter(*filter);
}

// Appearance changes repaint every colour-dependent view.
void ViewControllerFilter::traitCollectionDidChange() { applyColors(); }

void ViewControllerFilter::applyColors() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, CurrentValues::colour(Role::FilterBottomBarBackground));
  setPalette(palette);
  // Only the selected row's border depends on the colours, so only that cell is redrawn; rows
  // without a cell are skipped.
  if (auto* cell = static_cast<FilterItemCell*>(collectionView->cellForItem(collectionView->selectedItem()))) {
    cell->updateBorder();
  }
  for (int row = 0; row < collectionView->numberOfItems(); ++row) {
    if (auto* cell = static_cast<FilterItemCell*>(collectionView->cellForItem(row))) cell->applyLabelColour();
  }
  imageView->setAutoFillBackground(true);
  QPalette pagePalette = imageView->palette();
  pagePalette.setColor(QPalette::Window, CurrentValues::colour(Role::SurfaceBelowImage));
  imageView->setPalette(pagePalette);
  filterAllPagesSwitch->toggleSwitch()->setOnTintColor(CurrentValues::colour(Role::Secondary));
  QPalette caption = filterAllPagesSwitch->label()->palette();
  caption.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Label));
  filterAllPagesSwitch->label()->setPalette(caption);
}
