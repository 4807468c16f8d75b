/*
 * Starts the document-scan and photo-payment flows for a host and, for the photo sources, runs the
 * photo picker. Both entries reset the core's page stack, choose a first screen, wrap it in a
 * NavigationControllerVelunora, configure it and present it, sometimes behind the onboarding.
 * Failures are reported to the delegate and, apart from a failed page-stack reset, traced at level
 * 3. The picker's two delegates sit in one process-wide slot and the picker reaches them only
 * through weak pointers, so a later picker start turns the earlier picker's callbacks into no-ops.
 */
#include "ui/public/UI.h"

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/PhotoPicker.h"
#include "platform/kit/Presenter.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ScreenFactories.h"

namespace {

constexpr int kEntryTraceError = 3;
constexpr int kPaymentJpegQuality = 100;
constexpr int kPaymentOcrColorMode = 9;

// The photo picker's delegate: what the picker needs to start the edit flow once photos are picked.
class PHPickerDelegate {
 public:
  PHPickerDelegate(std::shared_ptr<ScanDelegate> scanDelegate, DocumentScannerConfiguration* scanConfig)
      : scanDelegate(std::move(scanDelegate)), scanConfig(scanConfig) {}

  void picker(FilePicker* picker, const QList<QUrl>& results);

  std::shared_ptr<ScanDelegate> scanDelegate;
  // Becomes null if the host deletes the configuration while the picker is open; picker() checks
  // it before building the flow.
  QPointer<DocumentScannerConfiguration> scanConfig;
};

// Learns that the user swiped the picker away.
class PHPickerPresentationDelegate {
 public:
  explicit PHPickerPresentationDelegate(std::shared_ptr<ScanDelegate> scanDelegate)
      : scanDelegate(std::move(scanDelegate)) {}

  void presentationControllerDidDismiss() {
    if (scanDelegate) scanDelegate->didFinishScan(false);
  }

  std::shared_ptr<ScanDelegate> scanDelegate;
};

// The delegates of the most recent picker start: the picker holds them only weakly.
struct PickerDelegates {
  std::shared_ptr<PHPickerDelegate> picker;
  std::shared_ptr<PHPickerPresentationDelegate> presentation;
};

PickerDelegates& currentPickerDelegates() {
  // Each openPhotoPicker call overwrites both members, which releases the delegates of the
  // previous start.
  static PickerDelegates* delegates = new PickerDelegates();  // never destroyed
  return *delegates;
}

void trace(const std::string& text) { CoreApi::current().libWriteTrace(kEntryTraceError, text); }

// The top-most screen presented over the key window, or the key window itself; null without one.
QWidget* topMostOfKeyWindow() {
  QWidget* window = activeKeyWindow();
  if (!window) return nullptr;
  Screen* top = Presenter::topMostPresented(window);
  return top ? static_cast<QWidget*>(top) : window;
}

// The shared first step: a fresh page stack, or the delegate hears at once that nothing started.
bool resetPageStack(ScanDelegate* scanDelegate, PhotoPaymentDelegate* paymentDelegate) {
  // When libInitScanStapel fails the flow cannot start, and only the delegate that is non-null
  // hears of it, with false or with a null string.
  if (CoreApi::current().libInitScanStapel()) return true;
  if (scanDelegate) scanDelegate->didFinishScan(false);
  if (paymentDelegate) paymentDelegate->didFinishPhotoPayment(QString());
  return false;
}

// Shows the introduction when there is one to show (it presents the flow when it closes), else the flow.
void showOnboardingOrPresent(NavigationControllerVelunora* flow, BaseScannerConfiguration* config) {
  if (config->onboarding() && config->onboarding()->showIfNeeded(flow)) return;
  flow->presentOnTop();
}

void PHPickerDelegate::picker(FilePicker* picker, const QList<QUrl>& results) {
  // Copied into locals so the dismiss completion still works after a newer picker start has
  // replaced this delegate.
  std::shared_ptr<ScanDelegate> delegate = scanDelegate;
  QPointer<DocumentScannerConfiguration> config = scanConfig;
  picker->dismiss(true, [results, delegate, config] {
    if (results.isEmpty()) {
      // Cancelled: the picker is gone already, so there is nothing more to dismiss.
      if (delegate) delegate->didFinishScan(false);
      return;
    }
    Screen* edit = ScreenFactories::makeEdit(results);
    // A null config means the host deleted the configuration; deleting a null edit screen does
    // nothing.
    if (!edit || !config) {
      trace("UI picker() the edit screen could not start");
      delete edit;
      if (delegate) delegate->didFinishScan(false);
      return;
    }
    // Picked photos go straight into the flow: no onboarding, and the status bar stays, unlike the
    // camera path.
    auto* flow = new NavigationControllerVelunora(edit);
    flow->scanDelegate = delegate;
    flow->scanConfig = config.data();
    flow->configure();
    flow->presentOnTop();
  });
}

void openPhotoPicker(std::shared_ptr<ScanDelegate> scanDelegate, DocumentScannerConfiguration* scanConfig) {
  PhotoPicker::Configuration configuration;
  // Source::PickPhotos gets a selection limit of 0, and every other source that reaches here gets
  // 1.
  configuration.selectionLimit = scanConfig->source == static_cast<qint64>(Source::PickPhotos) ? 0 : 1;
  auto* picker = new PhotoPicker(configuration);
  PickerDelegates& delegates = currentPickerDelegates();
  delegates.picker = std::make_shared<PHPickerDelegate>(scanDelegate, scanConfig);
  delegates.presentation = std::make_shared<PHPickerPresentationDelegate>(scanDelegate);
  picker->didFinishPicking = [weak = std::weak_ptr<PHPickerDelegate>(delegates.picker)](FilePicker* p,
                                                                                       const QList<QUrl>& results) {
    if (auto delegate = weak.lock()) delegate->picker(p, results);
  };
  picker->presentationControllerDidDismiss = [weak = std::weak_ptr<PHPickerPresentationDelegate>(delegates.presentation)] {
    if (auto delegate = weak.lock()) delegate->presentationControllerDidDismiss();
  };
  QWidget* top = topMostOfKeyWindow();
  // With nothing to present on, or a failed presentation, the picker is deleted and the scan
  // reports false, so the delegate still gets an answer.
  if (!top || !Presenter::present(top, picker, true)) {
    trace("UI scanDocument() no window to present the photo picker");
    delete picker;
    if (scanDelegate) scanDelegate->didFinishScan(false);
  }
}

}  // namespace

void UI::scanDocument(std::shared_ptr<ScanDelegate> scanDelegate, DocumentScannerConfiguration* scanConfig) {
  if (!scanConfig) {
    trace("UI scanDocument() no scan configuration");
    if (scanDelegate) scanDelegate->didFinishScan(false);
    return;
  }
  // Nothing is built when the page stack cannot be reset; the delegate has already been told.
  if (!resetPageStack(scanDelegate.get(), nullptr)) return;
  ScreenFactories::resetBatchErrors();
  // A raw value with no matching source gives nullopt and, like the picker sources, falls through
  // to the photo picker; for example, raw 5 opens the picker with a limit of 1.
  const std::optional<Source> source = sourceFromRaw(scanConfig->source);
  const bool camera = source == Source::Camera || source == Source::CameraWithImport;
  if (!camera && source != Source::SourceImages) {
    openPhotoPicker(std::move(scanDelegate), scanConfig);
    return;
  }
  // The images source starts on the edit screen with an empty URL list.
  Screen* root = camera ? ScreenFactories::makeScan() : ScreenFactories::makeEdit({});
  if (!root) {
    trace("UI scanDocument() the first screen could not start");
    if (scanDelegate) scanDelegate->didFinishScan(false);
    return;
  }
  auto* flow = new NavigationControllerVelunora(root);
  flow->scanDelegate = std::move(scanDelegate);
  flow->scanConfig = scanConfig;
  flow->configure();
  // The images flow is presented at once; only camera flows hide the status bar and may show the
  // onboarding first.
  if (!camera) {
    flow->presentOnTop();
    return;
  }
  flow->hideStatusBar = true;
  showOnboardingOrPresent(flow, scanConfig);
}

void UI::startPhotoPayment(std::shared_ptr<PhotoPaymentDelegate> delegate, PhotoPaymentConfiguration* config) {
  if (!config) {
    trace("UI startPhotoPayment() no configuration");
    if (delegate) delegate->didFinishPhotoPayment(QString());
    return;
  }
  if (!resetPageStack(nullptr, delegate.get())) return;
  // The payment scan settings reach the core before any screen exists. Photo-payment mode is
  // switched on only once a root screen has been built, so an early failure leaves the mode
  // unchanged.
  CoreApi::current().libSetScanConfig(kPaymentJpegQuality, kPaymentOcrColorMode);
  ScreenFactories::resetBatchErrors();
  // A non-empty externalURL imports that file instead of opening the camera; either way the
  // onboarding may come first.
  Screen* root = config->externalURL.isEmpty() ? ScreenFactories::makeScan()
                                               : ScreenFactories::makeExternalImport(config->externalURL);
  if (!root) {
    trace("UI startPhotoPayment() the first screen could not start");
    if (delegate) delegate->didFinishPhotoPayment(QString());
    return;
  }
  auto* flow = new NavigationControllerVelunora(root);
  CurrentValues::setPhotoPaymentMode(true);
  flow->analyzeResult = QString();
  flow->photoPaymentDelegate = std::move(delegate);
  flow->scanConfig = config;
  flow->configure();
  flow->hideStatusBar = true;
  showOnboardingOrPresent(flow, config);
}
