/*
 * The page edit screen shows the current page in a zoomable view above a bottom tab bar of edit
 * actions, with close, delete and finish buttons in the navigation bar. viewDidLoad builds the
 * items from the page-edit configuration, disables them and starts loadPages, which imports and
 * loads on a worker and then enables them again. Core work runs on workers or on the page views'
 * queue, and screen updates are posted back through a weak context, so a screen that has gone is
 * left alone. The callbacks from the cropping, arrangement, filter and scan screens reload the
 * current page; didChangeFilterAllPages converts every page.
 */
#include "ui/edit/ViewControllerEditImage.h"

#include <QProgressBar>

#include <cstdio>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/PageImageLoader.h"
#include "ui/edit/PageImporter.h"
#include "ui/edit/ViewControllerFilter.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/TabBarItem.h"
#include "ui/shared/VelunoraTabBar.h"

namespace {

using Role = ColorConfiguration::Role;

void trace(const QString& text) { CoreApi::current().libWriteTrace(3, text.toStdString()); }

// The names only feed the trace text of didChangeFilter. A value outside the enum gives an empty
// string.
QString filterCaseName(ImageManager::Filter filter) {
  switch (filter) {
    case ImageManager::Filter::Auto: return "auto";
    case ImageManager::Filter::Gray: return "gray";
    case ImageManager::Filter::Sw: return "sw";
    case ImageManager::Filter::Original: return "original";
    case ImageManager::Filter::Text: return "text";
    case ImageManager::Filter::Auto2: return "auto2";
    case ImageManager::Filter::PdfPage: return "pdfPage";
    case ImageManager::Filter::TxtPage: return "txtPage";
    case ImageManager::Filter::Illustration: return "illustration";
  }
  return QString();
}

}  // namespace

ViewControllerEditImage::ViewControllerEditImage()
    : closedDueToCancel(std::make_shared<std::atomic<bool>>(false)), scalableImageView(new ViewScalableImage),
      bottomTabBar(new VelunoraTabBar), m_tabBarSafeArea(new QWidget(this)) {
  setObjectName("ViewControllerEditImage");
  m_tabBarSafeArea->setAutoFillBackground(true);
}

ViewControllerEditImage::~ViewControllerEditImage() = default;

void ViewControllerEditImage::registerAsEditScreen() {
  ScreenFactories::setEdit([](const QList<QUrl>& importedImages) {
    auto* screen = new ViewControllerEditImage;
    screen->importedImages = importedImages;
    return screen;
  });
  EditScreenFactories::setScan([](bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate) {
    return new ViewControllerScan(isInRescanMode, isInAddPageMode, delegate);
  });
}

void ViewControllerEditImage::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);

  // Items start hidden and are parented to the tab bar. The tag is what tabBarDidSelectItem
  // switches on.
  const auto makeItem = [this](int64_t tag, const char* identifier) {
    auto* item = new TabBarItem(QString(), Image(), static_cast<int>(tag));
    item->setParent(bottomTabBar);
    item->hide();
    item->setObjectName(identifier);
    return item;
  };
  rotateItem = makeItem(tagRotate, "rotateEditButton");
  filterItem = makeItem(tagFilter, "filterEditButton");
  croppingItem = makeItem(tagCrop, "croppingEditButton");
  pageArrangementItem = makeItem(tagPageArrangement, "pageArrangeEditButton");
  retakeItem = makeItem(tagPageRetake, "retakeEditButton");
  addPageItem = makeItem(tagAddPage, "addPageEditButton");
  connect(bottomTabBar, &VelunoraTabBar::didSelectItem, this, &ViewControllerEditImage::tabBarDidSelectItem);

  bottomTabBar->setItems({});
  QList<TabBarItem*> items;
  // Without a flow or a page-edit configuration the list stays empty and the bar is hidden.
  const BaseScannerConfiguration* config = flow() ? flow()->scanConfig.data() : nullptr;
  if (const PageEditConfiguration* edit = config ? config->pageEditConfig() : nullptr) {
    // Crop comes first and rotate second, whatever the field order.
    if (edit->allowPageCropping) items << croppingItem;
    if (edit->allowPageRotation) items << rotateItem;
    if (edit->allowPageFilter) items << filterItem;
    if (edit->allowPageArrangement) items << pageArrangementItem;
    // Retake is offered only for camera sources, even when the configuration allows it.
    if (edit->allowPageRetake && CurrentValues::isCameraSource()) items << retakeItem;
    if (edit->allowPageAdd) items << addPageItem;
  }
  bottomTabBar->setItems(items);
  bottomTabBar->setVisible(!items.isEmpty());

  setupNavigationItems();
  applyButtonConfiguration();

  scalableImageView->setParent(this);
  bottomTabBar->setParent(this);
  scalableImageView->show();
  // Layout reads the bar's visibility set above to decide where the page view ends.
  layoutSubviews();
  applyColors();
  // Items stay disabled until loadPages has imported and loaded. If the import ends the flow, they
  // are never enabled again.
  setItemsEnabled(false);
  loadPages();
}

void ViewControllerEditImage::setupNavigationItems() {
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  const auto makeBarItem = [this](const char* identifier, BarButtonItem::Style style,
                                  void (ViewControllerEditImage::*action)()) {
    auto* item = new BarButtonItem(style, this);
    item->setObjectName(identifier);
    item->hide();
    connect(item, &QAbstractButton::clicked, this, action);
    return item;
  };
  // The close button exists only for sources other than the camera; applyColors skips it while it
  // is unset.
  if (!CurrentValues::isCameraSource()) {
    closeItem = makeBarItem("closeEditButton", BarButtonItem::Style::Plain, &ViewControllerEditImage::closeItemClicked);
    NavigationControllerVelunora::configureBarButtonItem(closeItem, buttons->buttonEditCancelImport(), false);
    setLeftBarItems({closeItem});
  }
  deleteItem = makeBarItem("deleteEditButton", BarButtonItem::Style::Plain, &ViewControllerEditImage::deleteItemClicked);
  NavigationControllerVelunora::configureBarButtonItem(deleteItem, buttons->buttonEditDelete(), false);
  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  // The button belongs to the button configuration: the title stays "Next" for the rest of its life.
  if (config && config->confirmPages && !buttons->buttonEditFinish()->title.isNull()) buttons->useNextTitleForConfirmation();
  finishItem = makeBarItem("finishEditButton", BarButtonItem::Style::Done, &ViewControllerEditImage::finishItemClicked);
  NavigationControllerVelunora::configureBarButtonItem(finishItem, buttons->buttonEditFinish(), false);
  // The delete button is placed only when page deletion is allowed, with a fixed space between it
  // and finish.
  if (config && config->pageEditConfig() && config->pageEditConfig()->allowPageDeletion) {
    setRightBarItems({finishItem, NavigationBar::fixedSpace(kFixedSpaceWidth), deleteItem});
  } else {
    deleteItem->hide();
    setRightBarItems({finishItem});
  }
}

void ViewControllerEditImage::applyButtonConfiguration() {
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  const std::pair<TabBarItem*, VelunoraButton*> pairs[] = {
      {rotateItem, buttons->buttonEditRotate()},       {filterItem, buttons->buttonEditFilter()},
      {croppingItem, buttons->buttonEditCrop()},       {pageArrangementItem, buttons->buttonEditArrange()},
      {retakeItem, buttons->buttonEditRetake()},       {addPageItem, buttons->buttonEditAddPage()},
  };
  for (const auto& [item, button] : pairs) {
    // Each tab item takes its title and icon from its button. A missing button, or a button
    // without an icon, leaves an empty title or no image.
    item->setText(button ? button->title : QString());
    Image image;
    if (button && !button->icon.isNull()) {
      image = Helper::image(button->icon);
      Helper::warnIconSize(image, button->icon);
    }
    item->setImage(image);
  }
  bottomTabBar->setItems(bottomTabBar->items());  // places the images anew
}

void ViewControllerEditImage::applyColors() {
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, CurrentValues::colour(Role::SurfaceBelowImage));
  setPalette(palette);
  bottomTabBar->setAutoFillBackground(true);
  QPalette barPalette = bottomTabBar->palette();
  barPalette.setColor(QPalette::Window, CurrentValues::colour(Role::BottomBarBackground));
  bottomTabBar->setPalette(barPalette);
  m_tabBarSafeArea->setPalette(barPalette);
  const QVariant size = CurrentValues::currentTextConfiguration()->textSizeBottomToolbar;
  // Without a configured toolbar text size, the font falls back to kDefaultTabTitleSize.
  const QFont font = configuredSystemFont(size.isValid() ? size.toDouble() : kDefaultTabTitleSize);
  for (TabBarItem* item : {rotateItem, filterItem, croppingItem, pageArrangementItem, retakeItem, addPageItem}) {
    // The items are made in viewDidLoad, so a colour change before then skips them.
    if (!item) continue;
    item->setFont(font);
    item->setTintColor(CurrentValues::colour(Role::BottomBarForeground));
  }
  if (closeItem) closeItem->setTintColor(CurrentValues::colour(Role::TopBarForeground));
}

void ViewControllerEditImage::traitCollectionDidChange() { applyColors(); }

void ViewControllerEditImage::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  layoutSubviews();
}

void ViewControllerEditImage::layoutSubviews() {
  const QRect safe = DeviceTraits::safeAreaRect(this);
  // QRect::bottom is inclusive, so the safe area ends at safe.bottom() + 1. With a safe bottom of
  // 799, the bar's lower edge is 800 and its top is 800 - kTabBarHeight.
  bottomTabBar->setGeometry(0, safe.bottom() + 1 - kTabBarHeight, width(), kTabBarHeight);
  // The strip below the safe area has the bar's palette and fills the rest of the height down to
  // the screen's bottom.
  m_tabBarSafeArea->setGeometry(0, safe.bottom() + 1, width(), height() - safe.bottom() - 1);
  m_tabBarSafeArea->setVisible(bottomTabBar->isVisibleTo(this));
  // The page view ends at the bar's top, or at the safe-area bottom when the bar is hidden. max
  // keeps the height from going negative.
  const int pageBottom = bottomTabBar->isVisibleTo(this) ? bottomTabBar->geometry().top() : safe.bottom() + 1;
  scalableImageView->setGeometry(0, safe.top(), width(), std::max(0, pageBottom - safe.top()));
}

void ViewControllerEditImage::setItemsEnabled(bool enabled) {
  if (deleteItem) deleteItem->setEnabled(enabled);
  if (finishItem) finishItem->setEnabled(enabled);
  for (TabBarItem* item : bottomTabBar->items()) item->setEnabled(enabled);
}

void ViewControllerEditImage::loadPages() {
  auto importer = std::make_shared<PageImporter>(this);
  // The worker holds shared pointers to the importer and the loader, and reaches the screen only
  // through the weak context.
  Dispatch::global([screen = Dispatch::Context(this), importer, loader = scalableImageView->loader()] {
    // False means the flow is being ended after every import failed, so nothing is loaded and the
    // items stay disabled.
    if (!importer->importImageOnDemand()) return;
    if (!importer->importPendingPickerResults()) return;
    // A failed load only shows an alert; the items are enabled either way.
    if (!loader->loadImage()) {
      Dispatch::main(screen, [screen] {
        AlertHandler::showError(static_cast<QWidget*>(screen.data()), Bundle::localizedString("ErrorLoadingPage"),
                                "ViewControllerEditImage ViewDidLoad loading image failed");
      });
    }
    Dispatch::main(screen, [screen] { static_cast<ViewControllerEditImage*>(screen.data())->setItemsEnabled(true); });
  });
}

void ViewControllerEditImage::pushScreen(Screen* screen) {
  if (!screen) return;
  if (NavigationContainer* container = navigationContainer()) {
    container->push(screen, true);
  } else {
    // Without a navigation container, nothing would own the new screen, so it is deleted.
    delete screen;
  }
}

NavigationControllerVelunora* ViewControllerEditImage::flow() const {
  return qobject_cast<NavigationControllerVelunora*>(navigationContainer());
}

void ViewControllerEditImage::dismissFlowAndFinish() {
  if (NavigationControllerVelunora* container = flow()) {
    // The QPointer makes finish run only if the container still exists once the dismissal
    // completes.
    container->dismiss(true, [container = QPointer<NavigationControllerVelunora>(container)] {
      if (container) container->finish();
    });
  }
}

void ViewControllerEditImage::dismissFlowAndCancel() {
  if (NavigationControllerVelunora* container = flow()) {
    container->dismiss(true, [container = QPointer<NavigationControllerVelunora>(container)] {
      if (container) container->cancel();
    });
  }
}

void ViewControllerEditImage::tabBarDidSelectItem(TabBarItem* item) {
  // A null item yields tag 0 and is checked against the same tags.
  const int64_t tag = item ? item->tag() : 0;
  if (tag == tagRotate) {
    // The rotate item stays disabled until the worker's rotation returns, so taps during a
    // rotation are ignored.
    item->setEnabled(false);
    Dispatch::global([screen = Dispatch::Context(this), loader = scalableImageView->loader(), item = QPointer<TabBarItem>(item)] {
      // rotateRight blocks this worker until the page views' queue has run the turn and the
      // reload. The item is re-enabled only if it still exists.
      loader->rotateRight();
      Dispatch::main(screen, [item] {
        if (item) item->setEnabled(true);
      });
    });
  } else if (tag == tagFilter) {
    pushScreen(new ViewControllerFilter(this));
  } else if (tag == tagCrop) {
    pushScreen(EditScreenFactories::makeCropping(this));
  } else if (tag == tagPageArrangement) {
    pushScreen(EditScreenFactories::makeArrangement(this, false));
  } else if (tag == tagPageRetake) {
    pushScreen(EditScreenFactories::makeScan(true, false, this));
  } else if (tag == tagAddPage) {
    pushScreen(EditScreenFactories::makeScan(false, true, this));
  } else {
    std::puts("invalid tab bar item clicked");
  }
}

void ViewControllerEditImage::deleteItemClicked() {
  // With a single page, no choice is offered and that page is deleted straight away.
  if (CoreApi::current().libNPages() == 1) {
    deleteAktPage();
    return;
  }
  const TextConfiguration* texts = CurrentValues::currentTextConfiguration();
  auto* sheet = new AlertView(QString(), QString(), AlertView::Style::ActionSheet);
  // On a pad the action sheet is anchored at the delete button.
  if (DeviceTraits::isPad()) sheet->setSourceWidget(deleteItem);
  sheet->addAction(texts->textDeleteDialogCurrentPage, AlertView::ActionStyle::Default, "deleteCurrentPageAction",
                   [screen = QPointer<ViewControllerEditImage>(this)] {
                     if (screen) screen->deleteAktPage();
                   });
  sheet->addAction(texts->textDeleteDialogAllPages, AlertView::ActionStyle::Default, "deleteAllPagesAction",
                   [screen = QPointer<ViewControllerEditImage>(this)] {
                     if (screen) screen->deleteAllPages();
                   });
  // The cancel action has no handler, so it only closes the sheet.
  sheet->addAction(texts->textDeleteDialogCancel, AlertView::ActionStyle::Cancel, "deleteCancelAction");
  // When presenting fails, nothing owns the sheet, so it is deleted here.
  if (!Presenter::present(this, sheet, true)) delete sheet;
}

void ViewControllerEditImage::deleteAktPage() {
  auto* dialog = new ProgressDialog(Bundle::localizedString("DeletingPages"), true);
  dialog->show(
      this,
      [screen = Dispatch::Context(this), loader = scalableImageView->loader()] {
        Dispatch::global([screen, loader] {
          CoreApi& core = CoreApi::current();
          // The page removed is whichever page is current in the core when the worker runs. The
          // count read afterwards decides what follows.
          const int page = core.libNAktPage();
          const bool removed = core.libRemovePage(page);
          const int left = core.libNPages();
          Dispatch::main(screen, [screen, loader, removed, left, page] {
            auto* self = static_cast<ViewControllerEditImage*>(screen.data());
            // The outcome is acted on only after the progress dialog has been dismissed.
            self->dismiss(true, [screen, loader, removed, left, page] {
              if (!screen) return;
              auto* self = static_cast<ViewControllerEditImage*>(screen.data());
              if (!removed) {
                self->showError("ErrorDeletingPage", QString("deleteAktPage libRemovePage(%1) returned false").arg(page));
              } else if (left > 0) {
                Dispatch::global([screen, loader] {
                  if (loader->loadImage()) return;
                  Dispatch::main(screen, [screen] {
                    static_cast<ViewControllerEditImage*>(screen.data())
                        ->showError("ErrorLoadingPage", "deleteAktPage loadImage returned false");
                  });
                });
              } else {
                self->leaveAfterLastPage();
              }
            });
          });
        });
      },
      0);
}

void ViewControllerEditImage::deleteAllPages() {
  auto* dialog = new ProgressDialog(Bundle::localizedString("DeletingAllPages"), true);
  dialog->show(
      this,
      [screen = Dispatch::Context(this)] {
        Dispatch::global([screen] {
          CoreApi::current().libFreeAllScannedPages();
          Dispatch::main(screen, [screen] {
            static_cast<ViewControllerEditImage*>(screen.data())->dismiss(true, [screen] {
              // No pages remain, so the screen leaves once the dialog has been dismissed.
              if (screen) static_cast<ViewControllerEditImage*>(screen.data())->leaveAfterLastPage();
            });
          });
        });
      },
      0);
}

void ViewControllerEditImage::leaveAfterLastPage() {
  // A camera flow pops only this screen; other sources cancel the whole flow.
  if (CurrentValues::isCameraSource()) {
    if (NavigationContainer* container = navigationContainer()) container->popScreen(true);
    return;
  }
  dismissFlowAndCancel();
}

void ViewControllerEditImage::finishItemClicked() {
  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  // With confirmPages set, finish opens the arrangement screen in confirmation mode instead of
  // ending the flow.
  if (config && config->confirmPages) {
    pushScreen(EditScreenFactories::makeArrangement(this, true));
    return;
  }
  NavigationControllerVelunora* container = flow();
  if (CurrentValues::isPhotoPaymentMode()) {
    const BaseScannerConfiguration* flowConfig = container ? container->scanConfig.data() : nullptr;
    const TextConfiguration* texts = flowConfig ? flowConfig->textConfig() : nullptr;
    auto* dialog = new ProgressDialog(texts ? texts->textScanProgress : QString(), true);
    dialog->show(this, {}, 0.3);
    // The container analyses the pages on a worker and ends the flow.
    if (container) container->analyzeFile(QUrl(), dialog, this, false);
    return;
  }
  dismissFlowAndFinish();
}

void ViewControllerEditImage::closeItemClicked() {
  // The flag is set before dismissing, so an import still running on a worker stops before its
  // next image.
  closedDueToCancel->store(true);
  dismissFlowAndCancel();
}

void ViewControllerEditImage::handleBackPress() {
  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  CoreApi& core = CoreApi::current();
  // Back removes the current page only in a camera flow that is not multi-page and holds pages. A
  // failed removal is only traced.
  if (!CurrentValues::isCameraSource() || (config && config->multiPage) || core.libNPages() == 0) return;
  const int page = core.libNAktPage();
  if (!core.libRemovePage(page)) trace(QString("ViewControllerEditImage handleBackPress libRemovePage(%1) failed").arg(page));
}

void ViewControllerEditImage::showError(const QString& key, const QString& traceText) {
  AlertHandler::showError(this, Bundle::localizedString(key), traceText);
}

void ViewControllerEditImage::reload(const QString& traceText, bool importPickedFirst) {
  // Only didAddPage asks for this. Making the importer here, on the main thread, takes the pending
  // picker results from LivePipeline.
  std::shared_ptr<PageImporter> importer = importPickedFirst ? std::make_shared<PageImporter>(this) : nullptr;
  Dispatch::global([screen = Dispatch::Context(this), loader = scalableImageView->loader(), importer, traceText] {
    if (importer) importer->importPendingPickerResults();  // reloads whatever its result
    if (loader->loadImage()) return;
    Dispatch::main(screen, [screen, traceText] {
      static_cast<ViewControllerEditImage*>(screen.data())->showError("ErrorLoadingPage", traceText);
    });
  });
}

void ViewControllerEditImage::didCrop() { reload("ViewControllerEditImage didCrop() loading image failed"); }
void ViewControllerEditImage::didChangeOrder() { reload("ViewControllerEditImage didChangeOrder() loading image failed"); }
void ViewControllerEditImage::didSelectItem() { reload("ViewControllerEditImage didSelectItem() loading image failed"); }
void ViewControllerEditImage::didDeleteItem() { reload("ViewControllerEditImage didDeleteItem() loading image failed"); }
void ViewControllerEditImage::didRescanPage() { reload("ViewControllerEditImage didRescanPage() loading image failed"); }
void ViewControllerEditImage::didAddPage() { reload("ViewControllerEditImage didAddPage() loading image failed", true); }

void ViewControllerEditImage::didChangeFilter(ImageManager::Filter filter) {
  reload("ViewControllerEditImage didChangeFilter(" + filterCaseName(filter) + ") loading image failed");
}

void ViewControllerEditImage::didDeleteAllItems() {
  if (CurrentValues::isCameraSource()) {
    // A camera flow pops back to the root screen; other sources cancel the whole flow.
    if (NavigationContainer* container = navigationContainer()) container->popToRoot(true);
    return;
  }
  dismissFlowAndCancel();
}

void ViewControllerEditImage::didChangeFilterAllPages(ImageManager::Filter filter, ProgressDialog* dialog) {
  // On the page views' queue: the filter screen's last conversion and every page load stay in order.
  PageImageLoader::queue().async([screen = Dispatch::Context(this), loader = scalableImageView->loader(),
                                  dialog = Dispatch::Context(dialog), mode = static_cast<int>(filter)] {
    CoreApi& core = CoreApi::current();
    const int pages = core.libNPages();
    const int current = core.libNAktPage();
    int64_t errors = 0;
    // Alerts come once the dialog is gone: a screen presenting the dialog cannot present an alert.
    QList<std::pair<QString, QString>> alerts;
    // closeDialog closes the dialog, then shows the collected alerts one after another on the
    // screen, if the screen still exists.
    const auto closeDialog = [screen, dialog](const QList<std::pair<QString, QString>>& alerts) {
      Dispatch::main(dialog, [screen, dialog, alerts] {
        static_cast<ProgressDialog*>(dialog.data())->close([screen, alerts] {
          if (!screen) return;
          for (const auto& [message, traceText] : alerts) {
            AlertHandler::showError(static_cast<QWidget*>(screen.data()), message, traceText);
          }
        });
      });
    };
    if (pages < 1) {
      // Nothing to convert: the dialog must not stay on screen.
      closeDialog({});
      return;
    }
    // Pages are 1-based. The current page is skipped, leaving its conversion to the filter screen.
    for (int page = 1; page <= pages; ++page) {
      Dispatch::main(dialog, [dialog, page, pages] {
        // The percentage is rounded: page 2 of 3 gives round(66.67) = 67.
        static_cast<ProgressDialog*>(dialog.data())->progressBar()->setValue(qRound(100.0f * float(page) / float(pages)));
      });
      if (page != current) {
        // A failed page change still attempts the conversion, so one page can add two errors. Each
        // error is traced, not alerted.
        if (!core.libGoToPage(page, false)) {
          ++errors;
          trace(QString("ViewControllerEditImage didChangeFilterAllPages() libGoToPage(%1) failed").arg(page));
        }
        if (!core.libConvert(mode)) {
          ++errors;
          trace(QString("ViewControllerEditImage didChangeFilterAllPages() libConvert(%1) failed").arg(mode));
        }
      }
      // The closing steps run only after the last page. With 3 pages and page 2 current, pages 1
      // and 3 are converted and then page 2 is made current again.
      if (page != pages) continue;
      if (!core.libGoToPage(current, false)) {
        alerts.append({Bundle::localizedString("ErrorLoadingPage"),
                       QString("ViewControllerEditImage didChangeFilterAllPages() libGoToPage(%1) failed").arg(current)});
      }
      if (!loader->loadImage()) {
        alerts.append({Bundle::localizedString("ErrorLoadingPage"),
                       "ViewControllerEditImage didChangeFilterAllPages() loadImage failed"});
      }
      // A single summary alert reports the count; for example, two failed conversions give a count
      // of 2.
      if (errors > 0) {
        alerts.append({Bundle::localizedFormat("ErrorBatchScanWithCount", errors),
                       QString("ViewControllerEditImage didChangeFilterAllPages() had %1 errors").arg(errors)});
      }
      closeDialog(alerts);
    }
  });
}
