// The scan screen's capturing: taps and automatic captures, the photo's way to the batch worker, the
// hand-over of QR payment codes, the torch and the capture mode.
#include <QAbstractButton>
#include <QToolButton>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Haptics.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/TextConfiguration.h"
#include "ui/scan/BatchElement.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/ViewDetectionRect.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ButtonImageAboveText.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/Toast.h"

namespace {

// kCaptureDue is the captureProgress level at which didCalcClipingImage captures automatically;
// kCaptureRunning marks a running capture or code hand-over.
constexpr uint8_t kCaptureDue = 5;
constexpr uint8_t kCaptureRunning = 6;
constexpr uint8_t kCornersFound = 2;
constexpr uint8_t kSteady = 3;

bool vibrateOnCapture() {
  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  return config && config->vibrateOnCapture;
}

}  // namespace

// Captures automatically only if detectionCode is above 1, captureProgress is exactly kCaptureDue
// and the stabiliser is steady; the null sender leaves the capture block in force.
void ViewControllerScan::didCalcClipingImage() {
  updateDetectionOverlay(false, true, false);
  if (LivePipeline::detectionCode > 1 && LivePipeline::captureProgress == kCaptureDue &&
      LivePipeline::stabilizerState == kSteady) {
    takePicture(nullptr);
  }
}

// Posted to the main thread. reset hides the polygon first, start begins the refresh cycle (force
// restarts it while it runs), and no start cancels it at the next animation end.
void ViewControllerScan::updateDetectionOverlay(bool reset, bool start, bool force) {
  Dispatch::main(m_self, [this, reset, start, force] {
    if (reset) m_rectView->hide();
    if (start) {
      m_rectView->start(force);
    } else {
      m_rectView->cancel();
    }
  });
}

void ViewControllerScan::takePhotoButtonTapped(QObject* sender) { takePicture(sender); }

// A tap clears the block so a manual press always gets through; exchange(true) tests and sets the
// block in one step, so of two automatic triggers only the first goes on. The block stays until
// unblockCaptureLater, the error alert's OK or resumeCamera lifts it.
void ViewControllerScan::takePicture(QObject* sender) {
  const bool tapped = sender != nullptr;
  m_videoCaptureQueue->async([self = m_self, this, tapped] {
    if (!self || m_closing) return;
    CoreApi::current().libCancelCalcCliping();
    if (tapped) m_blockTakePicture = false;
    if (m_blockTakePicture.exchange(true)) return;
    // Above kCaptureDue, a capture, finishing or a payment-code hand-over already holds the
    // pipeline.
    if (LivePipeline::captureProgress > kCaptureDue) return;
    LivePipeline::captureProgress = kCaptureRunning;
    waitForCameraToSettle();
    // The id lets a finish that gave up mark exactly this capture, as waitForCaptureAndFinish
    // copies m_captureId into m_abandonedCaptureId.
    m_captureInProgress = true;
    const qint64 captureId = ++m_captureId;
    CameraBackend::PhotoCallbacks callbacks;
    callbacks.willCapture = [self, this] { Dispatch::main(self, [this] { playShutterEffect(); }); };
    callbacks.didFinish = [self, this, captureId](const cv::Mat& photo, const QString& error) {
      if (self && !m_closing) photoOutput(photo, error, captureId);
    };
    m_camera->capturePhoto(std::move(callbacks));
  });
}

// Focus, exposure and white balance share one poll budget, so the whole wait is at most
// kSettlePolls sleeps: a focus that uses every poll leaves none for the others. The hint is queued
// at most once, and only if something was adjusting.
void ViewControllerScan::waitForCameraToSettle() {
  int budget = kSettlePolls;
  bool hintQueued = false;
  for (bool (CameraBackend::*adjusting)() const :
       {&CameraBackend::isAdjustingFocus, &CameraBackend::isAdjustingExposure, &CameraBackend::isAdjustingWhiteBalance}) {
    while (budget > 0 && ((*m_camera).*adjusting)()) {
      if (!hintQueued) {
        hintQueued = true;
        Dispatch::main(m_self, [this] { showFocusHint(); });
      }
      Clock::current().sleepFor(kSettlePollMs);
      --budget;
    }
  }
}

void ViewControllerScan::showFocusHint() {
  const QString hint = CurrentValues::currentTextConfiguration()->textFocusHint;
  if (hint.isEmpty()) return;
  ToastConfiguration config;
  config.direction = ToastConfiguration::Direction::center;
  config.autoHide = true;
  config.displayTime = 3.5;
  config.animationTime = 0.2;
  Toast* toast = Toast::text(hint, QString(), config);
  toast->setParent(this);
  if (m_toast) m_toast->deleteLater();  // the reference is replaced; its view goes with it
  m_toast = toast;
  toast->show();
}

// Stopping the fade first restarts the flash from full opacity even while a previous fade runs.
void ViewControllerScan::playShutterEffect() {
  m_shutterFade.stop();
  m_shutterEffect->setOpacity(1);
  m_shutterFade.setStartValue(1.0);
  m_shutterFade.setEndValue(0.0);
  m_shutterFade.start();
  if (vibrateOnCapture()) Haptics::current().play(Haptics::Feedback::NotificationSuccess);
}

// m_captureInProgress is cleared on every return path, so a finish waiting on it can go on.
void ViewControllerScan::photoOutput(const cv::Mat& photo, const QString& error, qint64 captureId) {
  if (isAbandoned(captureId)) return;
  Dispatch::main(m_self, [this] {
    if (m_toast) m_toast->hide();
    m_rectView->hide();
  });
  // An empty matrix without error text also fails and is traced as nil; the capture block stays
  // set until the alert's OK.
  if (!error.isEmpty() || photo.empty()) {
    CoreApi::current().libWriteTrace(3, "ViewControllerScan photoOutput failed error: " +
                                            (error.isEmpty() ? QString("nil") : error).toStdString());
    Dispatch::main(m_self, [this] { showCaptureErrorAlert(); });
    m_captureInProgress = false;
    return;
  }
  // A photo with a payment code ends the flow and is not kept as a page; without a code it is
  // queued like any other page.
  if (CurrentValues::isPhotoPaymentMode()) {
    if (const std::optional<QString> json = readPaymentCode(photo)) {
      paymentCodeFound(*json, false);
      m_captureInProgress = false;
      return;
    }
  }
  const bool multiPage = m_multiPage;
  {
    // Pairs with waitForCaptureAndFinish: either finishing marks this capture abandoned first and
    // the re-check drops it, or the photo is queued and the flag cleared before finishing looks.
    std::lock_guard lock(m_captureHandOverLock);
    if (isAbandoned(captureId)) return;
    ImageManager::sizeForPhoto(photo.cols, photo.rows);
    WorkerBatch::start();
    WorkerBatch::enqueue(BatchElement(photo, photo.rows, photo.cols, m_isInRescanMode), ImageManager::takeLiveQuads());
    m_captureInProgress = false;
  }
  if (multiPage) Dispatch::main(m_self, [this] { updatePageBadge(true); });

  // Single-page scans and page rescans finish after each photo. Multi-page scans reset the trigger
  // level, restart the overlay by force and lift the capture block only after
  // kBlockCaptureDelayMs, so the next automatic capture waits at least that long.
  if (!multiPage || m_isInRescanMode) {
    Dispatch::main(m_self, [this] { finishButtonTapped(nullptr, false); });
  } else {
    LivePipeline::captureProgress = 0;
    updateDetectionOverlay(false, true, true);
    Dispatch::main(m_self, [this] { unblockCaptureLater(); });
  }
  m_captureInProgress = false;
}

// Only the one id that finishing gave up on is dropped; earlier and later captures go on.
bool ViewControllerScan::isAbandoned(qint64 captureId) {
  if (captureId != m_abandonedCaptureId) return false;
  // Finishing stopped waiting for this capture and went on: a late page would land after the edit
  // screen opened or after the host was told the pages are ready.
  CoreApi::current().libWriteTrace(3, "ViewControllerScan photoOutput capture abandoned by finishing, photo dropped");
  m_captureInProgress = false;
  return true;
}

// OK lifts the capture block still set from takePicture and restarts the trigger level and the
// overlay; until then no automatic capture fires.
void ViewControllerScan::showCaptureErrorAlert() {
  auto* alert = new AlertView(Bundle::localizedString("Error"), Bundle::localizedString("ErrorCaptureTryAgain"),
                              AlertView::Style::Alert);
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction", [this] {
    m_blockTakePicture = false;
    LivePipeline::captureProgress = 0;
    updateDetectionOverlay(false, true, true);
  });
  presentAlert(alert);
}

// Raising captureProgress under the lock stops the overlay refresh and new captures at the moment
// the hand-over is claimed.
void ViewControllerScan::paymentCodeFound(const QString& paymentJson, bool vibrate) {
  {
    std::lock_guard lock(m_giroCodeLock);
    // A code in a live frame and one in the photo being worked on may both arrive: the flow ends once.
    if (m_handedOver) return;
    m_handedOver = true;
    LivePipeline::captureProgress = kCaptureRunning;
  }
  Dispatch::main(m_self, [this, paymentJson, vibrate] {
    if (vibrate && vibrateOnCapture()) Haptics::current().play(Haptics::Feedback::NotificationSuccess);
    dismissAndFinishFlow(paymentJson);
  });
}

void ViewControllerScan::unblockCaptureLater() {
  Dispatch::after(kBlockCaptureDelayMs, this, [this] { m_blockTakePicture = false; });
}

void ViewControllerScan::toggleFlashButtonTapped(QObject*) {
  if (!m_camera || !m_camera->hasTorch()) return;
  const bool on = m_camera->torchMode() != CameraBackend::TorchMode::On;
  m_toggleFlashButton->setSelectedColors(on);
  QString error;
  if (!m_camera->setTorchMode(on ? CameraBackend::TorchMode::On : CameraBackend::TorchMode::Off, &error)) {
    CoreApi::current().libWriteTrace(3, "ViewControllerScan toggleFlashButtonTapped() has error: " + error.toStdString());
  }
}

// The setting flips and the bar button changes at once; the device config is written off the main
// thread, and a failed write is only traced.
void ViewControllerScan::manualCaptureItemapped(QObject* sender) {
  DeviceConfigBridge& bridge = DeviceConfigBridge::shared();
  bridge.bAutomatischAusloesen = !bridge.bAutomatischAusloesen;
  ButtonConfiguration* buttons = CurrentValues::currentButtonConfiguration();
  VelunoraButton* button = bridge.bAutomatischAusloesen ? buttons->buttonScanAutoCaptureOn() : buttons->buttonScanAutoCaptureOff();
  NavigationControllerVelunora::configureBarButtonItem(qobject_cast<BarButtonItem*>(sender), button, true);
  Dispatch::global([] {
    if (!DeviceConfigBridge::shared().write()) {
      CoreApi::current().libWriteTrace(3, "ViewControllerScan manualCaptureItemapped() writing device config failed");
    }
  });
}
