/*
 * Runs the crop screen. viewDidLoad creates three disabled bar buttons and starts loadPage.
 * loadPage stores the current page on the global queue, loads its uncut original and fills the
 * crop view. Only success enables the buttons; a failure shows an alert that pops the screen.
 * Finish copies the overlay's corners on the main thread and cuts with cropManual on the global
 * queue. On success it sets didCrop, tells the CropDelegate and pops. The interactive pop is
 * disabled while the screen is shown. On leaving without didCrop, the core goes to the current
 * page again with reloading requested.
 */
#include "ui/edit/ViewControllerPageCropping.h"

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "ui/edit/EditDelegates.h"
#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/ViewCroppingImage.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/NavigationControllerVelunora.h"

namespace {

using Role = ColorConfiguration::Role;

// These two values are passed to startAnimatingFadingIn as its delay and fade times, for both
// loading and cropping.
constexpr qint64 kIndicatorDelayMs = 400;
constexpr int kIndicatorFadeMs = 300;

void setBackground(QWidget* widget, const QColor& colour) {
  widget->setAutoFillBackground(true);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
}

}  // namespace

// The delegate is also kept as a Screen behind a QPointer, so cropDelegate returns null once that
// screen is gone, or when the delegate is not a Screen.
ViewControllerPageCropping::ViewControllerPageCropping(CropDelegate* delegate)
    : croppingImageView(new ViewCroppingImage), m_delegate(delegate),
      m_delegateScreen(dynamic_cast<Screen*>(delegate)) {
  setObjectName("ViewControllerPageCropping");
}

ViewControllerPageCropping::~ViewControllerPageCropping() = default;

void ViewControllerPageCropping::registerAsCroppingScreen() {
  EditScreenFactories::setCropping([](CropDelegate* delegate) { return new ViewControllerPageCropping(delegate); });
}

void ViewControllerPageCropping::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);
  setupBarButtonItems();
  // The crop view is created in the constructor but parented and placed only here, within the safe
  // area.
  croppingImageView->setParent(this);
  croppingImageView->show();
  croppingImageView->setGeometry(DeviceTraits::safeAreaRect(this));
  // The buttons stay disabled until loadPage succeeds. After a load failure they are never
  // enabled.
  setBarButtonItemsEnabled(false);
  applyColors();
  loadPage();
}

void ViewControllerPageCropping::setupBarButtonItems() {
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  // Each item is a plain bar button, hidden at first and styled from the current button
  // configuration. Its click goes to the given member function.
  const auto makeItem = [this](const char* identifier, const VelunoraButton* button,
                               void (ViewControllerPageCropping::*action)()) {
    auto* item = new BarButtonItem(BarButtonItem::Style::Plain, this);
    item->setObjectName(identifier);
    item->hide();
    connect(item, &QAbstractButton::clicked, this, action);
    NavigationControllerVelunora::configureBarButtonItem(item, button, false);
    return item;
  };
  fullRectItem = makeItem("cropExpandButton", buttons->buttonCropExpand(), &ViewControllerPageCropping::fullRectItemClicked);
  finishItem = makeItem("cropFinishButton", buttons->buttonCropFinish(), &ViewControllerPageCropping::finishItemClicked);
  reloadPointsItem =
      makeItem("cropSnapButton", buttons->buttonCropSnap(), &ViewControllerPageCropping::reloadPointsItemClicked);
  // Right-hand order: finish, a 24-wide space, snap, another space, then expand.
  setRightBarItems({finishItem, NavigationBar::fixedSpace(kFixedSpaceWidth), reloadPointsItem,
                    NavigationBar::fixedSpace(kFixedSpaceWidth), fullRectItem});
}

void ViewControllerPageCropping::setBarButtonItemsEnabled(bool enabled) {
  // The null checks cover calls made before setupBarButtonItems has created the items.
  for (BarButtonItem* item : {fullRectItem, finishItem, reloadPointsItem}) {
    if (item) item->setEnabled(enabled);
  }
}

void ViewControllerPageCropping::applyColors() {
  setBackground(this, CurrentValues::colour(Role::SurfaceBelowImage));
  setBackground(croppingImageView, CurrentValues::colour(Role::SurfaceBelowImage));
  for (BarButtonItem* item : {fullRectItem, finishItem, reloadPointsItem}) {
    if (item) item->setTintColor(CurrentValues::colour(Role::TopBarForeground));
  }
}

void ViewControllerPageCropping::resizeEvent(QResizeEvent* event) {
  Screen::resizeEvent(event);
  croppingImageView->setGeometry(DeviceTraits::safeAreaRect(this));
}

void ViewControllerPageCropping::loadPage() {
  croppingImageView->activityIndicator->startAnimatingFadingIn(kIndicatorDelayMs, kIndicatorFadeMs);
  Dispatch::global([screen = Dispatch::Context(this), view = QPointer<ViewCroppingImage>(croppingImageView)] {
    CoreApi& core = CoreApi::current();
    const char* failure = nullptr;
    // The steps run in order and stop at the first failure, whose text is traced. The pending
    // state is stored before the uncut original is loaded into the view.
    if (!core.libStoreAktToOrgCut()) {
      failure = "ViewControllerPageCropping libStoreAktToOrgCut failed";
    } else if (!core.libLoadOrg()) {
      failure = "ViewControllerPageCropping libLoadOrg failed";
    } else if (!ViewCroppingImage::loadImage(view)) {
      failure = "ViewControllerPageCropping croppingImageView.loadImage() failed";
    }
    // failure points at a string literal, so it outlives the worker block.
    Dispatch::main(screen, [screen, failure] {
      auto* self = static_cast<ViewControllerPageCropping*>(screen.data());
      if (failure) {
        self->showErrorAndClose(Bundle::localizedString("ErrorLoadingPage"), failure);
        return;
      }
      self->setBarButtonItemsEnabled(true);
      self->croppingImageView->activityIndicator->stopAnimating();
    });
  });
}

void ViewControllerPageCropping::fullRectItemClicked() { croppingImageView->croppingDrawingOverlayView->setFullRect(); }

void ViewControllerPageCropping::reloadPointsItemClicked() {
  // A failed corner detection is only traced; the overlay still reloads its points.
  if (!ImageManager::calcCliping()) {
    CoreApi::current().libWriteTrace(3, "ViewControllerPageCropping menu load crop ImageManager.calcCliping() failed");
  }
  croppingImageView->croppingDrawingOverlayView->reloadPoints();
}

std::array<QPointF, 4> ViewControllerPageCropping::cropPointsInImageView() const {
  const CroppingDrawingOverlayView* overlay = croppingImageView->croppingDrawingOverlayView;
  std::array<QPointF, 4> points{};
  // Unless the overlay holds exactly four points, four (0, 0) points are returned.
  if (overlay->croppingPoints.size() != 4) return points;
  const QPointF shift(overlay->padding, overlay->padding);
  // The overlay draws with a padding margin. Removing it gives image-view coordinates; with
  // padding 20, (120, 80) becomes (100, 60).
  for (size_t k = 0; k < 4; ++k) points[k] = overlay->croppingPoints[k] - shift;
  return points;
}

bool ViewControllerPageCropping::cropManual(const std::array<QPointF, 4>& points, const QPointer<QObject>& screen) {
  CoreApi& core = CoreApi::current();
  short colorMode = 0;
  uint8_t direction = 0;
  // The colour mode and direction are read before the cut, so they can be applied again
  // afterwards. If the read fails, both stay 0 and are still passed on; the trace text records
  // whether the read worked.
  const bool gotColorMode = core.libGetColorModeAktPage(&colorMode, &direction);
  const auto fail = [&screen](const QString& traceText) {
    // The error alert is posted to the main queue with the screen as parent; both failures return
    // false.
    Dispatch::main(screen, [screen, traceText] {
      AlertHandler::showError(static_cast<QWidget*>(screen.data()), Bundle::localizedString("ErrorCroppingPage"), traceText);
    });
    return false;
  };
  if (!ImageManager::cutFromViewPoints(points)) return fail("ViewControllerPageCropping cropManual() returned false");
  if (core.libLoadAktPageColorMode(colorMode, direction)) return true;
  return fail(QString("ViewControllerPageCropping loadAktPageColorMode(%1) returned false")
                  .arg(gotColorMode ? "true" : "false"));
}

void ViewControllerPageCropping::finishItemClicked() {
  // The finish button is disabled while the cut runs, so it cannot start a second cut. A failure
  // enables it again.
  finishItem->setEnabled(false);
  croppingImageView->activityIndicator->startAnimatingFadingIn(kIndicatorDelayMs, kIndicatorFadeMs);
  // The overlay's points are main-queue state: the cut works on this copy.
  const std::array<QPointF, 4> points = cropPointsInImageView();
  Dispatch::global([screen = Dispatch::Context(this), points] {
    const bool cropped = cropManual(points, screen);
    Dispatch::main(screen, [screen, cropped] {
      auto* self = static_cast<ViewControllerPageCropping*>(screen.data());
      if (!cropped) {
        self->croppingImageView->activityIndicator->stopAnimating();
        self->finishItem->setEnabled(true);
        return;
      }
      // didCrop is set before the pop, so viewWillDisappear does not reload the page and discard
      // the cut.
      self->didCrop = true;
      if (CropDelegate* delegate = self->cropDelegate()) delegate->didCrop();
      if (NavigationContainer* container = self->navigationContainer()) container->popScreen(true);
    });
  });
}

void ViewControllerPageCropping::viewWillAppear(bool) {
  m_container = navigationContainer();
  // The swipe back is disabled while the screen is shown; viewWillDisappear enables it again on
  // the remembered container.
  if (m_container) m_container->setInteractivePopEnabled(false);
}

void ViewControllerPageCropping::viewWillDisappear(bool) {
  // A screen being popped has already left the container's stack: the one it appeared in is asked.
  NavigationContainer* container = m_container.data();
  if (container) container->setInteractivePopEnabled(true);
  TransitionCoordinator* coordinator = container ? container->transitionCoordinator() : nullptr;
  // Without an interactive transition, the page is restored at once. Otherwise it is restored only
  // when the interaction ends without being cancelled.
  if (!coordinator || !coordinator->isInteractive()) {
    restoreCurrentPageUnlessCropped();
    return;
  }
  coordinator->notifyWhenInteractionChanges([screen = QPointer<ViewControllerPageCropping>(this)](const TransitionContext& context) {
    if (screen && !context.isCancelled()) screen->restoreCurrentPageUnlessCropped();
  });
}

void ViewControllerPageCropping::restoreCurrentPageUnlessCropped() {
  if (didCrop) return;
  CoreApi& core = CoreApi::current();
  // The current page is reloaded from its page file, which replaces the uncut original that
  // loadPage put into the core.
  core.libGoToPage(core.libNAktPage(), true);
}

void ViewControllerPageCropping::showErrorAndClose(const QString& message, const QString& traceText) {
  CoreApi::current().libWriteTrace(3, traceText.toStdString());
  Dispatch::main(this, [screen = QPointer<ViewControllerPageCropping>(this), message] {
    auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
    alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction", [screen] {
      if (screen && screen->navigationContainer()) screen->navigationContainer()->popScreen(true);
    });
    // A presentation that fails leaves the alert unowned, so it is deleted here.
    if (!Presenter::present(screen, alert, true)) delete alert;
  });
}

void ViewControllerPageCropping::traitCollectionDidChange() { applyColors(); }

// Only a flag is set; the crop view acts on it at its next layout.
void ViewControllerPageCropping::viewWillTransition(const QSize&) { croppingImageView->needsReloadDueToRotation = true; }
