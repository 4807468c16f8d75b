// The scan screen's ways out and the imports: finishing after the batch worker, closing, the import
// menu with the photo and document pickers, the scan tips and the one-time edge-detection hint.
#include <QPointer>
#include <QToolButton>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DocumentPicker.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/PhotoPicker.h"
#include "platform/kit/UserDefaults.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/Onboarding.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/ScanHintPopup.h"
#include "ui/public/TextConfiguration.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ViewControllerScanTips.h"
#include "ui/shared/Toast.h"

namespace {

// Equal to kCaptureRunning: it is above the overlay's last refresh level, so the refresh cycle and
// new captures stop while finishing runs.
constexpr uint8_t kProgressCaptureRunning = 6;
// Picked photos are read for a payment code at most this many at once.
constexpr int64_t kMaxConcurrentPickerReads = 2;

QString scanProgressText() { return CurrentValues::currentTextConfiguration()->textScanProgress; }

}  // namespace

// Hides and cancels the overlay, shows the dialog after 0.2 s and queues the waiting on the
// capture queue, behind any capture step already there; the QPointer lets a dialog deleted
// meanwhile read as null.
void ViewControllerScan::finishButtonTapped(QObject*, bool afterImageImport) {
  updateDetectionOverlay(true, false, false);
  auto* dialog = new ProgressDialog(scanProgressText(), true);
  dialog->show(this, {}, 0.2);
  m_videoCaptureQueue->async([self = m_self, this, afterImageImport, dialog = QPointer<QObject>(dialog)] {
    if (self) waitForCaptureAndFinish(afterImageImport, dialog);
  });
}

// Blocks new captures first, then waits for a running one for at most kCaptureWaitPolls sleeps of
// kSettlePollMs.
void ViewControllerScan::waitForCaptureAndFinish(bool afterImageImport, QPointer<QObject> dialog) {
  LivePipeline::captureProgress = kProgressCaptureRunning;
  for (int poll = 0; m_captureInProgress && poll < kCaptureWaitPolls; ++poll) {
    Clock::current().sleepFor(kSettlePollMs);
  }
  {
    // A capture still running is marked abandoned under the hand-over lock, so photoOutput drops
    // its photo instead of queuing it after this point.
    std::lock_guard lock(m_captureHandOverLock);
    if (m_captureInProgress) {
      m_abandonedCaptureId = m_captureId.load();
      CoreApi::current().libWriteTrace(
          3, "ViewControllerScan finishButtonTapped() capture still running after 5 s, its photo will be dropped");
    }
  }
  // Waits on a global queue until the batch worker has processed every queued photo, then goes on
  // on the main thread.
  WorkerBatch::waitUntilEmpty([self = m_self, this, afterImageImport, dialog] {
    Dispatch::main(self, [this, afterImageImport, dialog] { finishAfterBatch(afterImageImport, dialog); });
  });
}

// The report runs once the dialog has closed, or at once if the dialog is gone. With errors the
// user sees their count, e.g. 2 in ErrorBatchScanWithCount, and navigation follows the OK; without
// errors navigation follows directly.
void ViewControllerScan::finishAfterBatch(bool afterImageImport, QPointer<QObject> dialog) {
  auto report = [self = m_self, this, afterImageImport] {
    if (!self) return;
    const int64_t errors = WorkerBatch::errorCount();
    if (errors < 1) {
      navigateAfterFinish(afterImageImport);
      return;
    }
    CoreApi::current().libWriteTrace(
        3, "ViewControllerScan finishButtonTapped() WorkerBatch has " + std::to_string(errors) + " errors");
    auto* alert = new AlertView(Bundle::localizedString("Error"),
                                Bundle::localizedFormat("ErrorBatchScanWithCount", errors), AlertView::Style::Alert);
    alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction",
                     [this, afterImageImport] { navigateAfterFinish(afterImageImport); });
    presentAlert(alert);
  };
  if (auto* progress = qobject_cast<ProgressDialog*>(dialog.data())) {
    progress->close(report);
  } else {
    report();
  }
}

// Rescan and add-page return to the previous screen and tell the delegate, which must still exist
// if it is an object. An import, a missing configuration or allowed page editing opens the edit
// screen. Otherwise errors cancel the flow, payment mode analyses the pages, and anything else
// ends the flow with no payment data. The error count is reset after every branch.
void ViewControllerScan::navigateAfterFinish(bool afterImageImport) {
  const int64_t errors = WorkerBatch::errorCount();
  const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  if (m_isInRescanMode || m_isInAddPageMode) {
    if (NavigationContainer* container = navigationContainer()) container->popScreen(true);
    if (m_internalScanPageDelegate && (!m_delegateIsObject || m_delegateObject)) {
      if (m_isInRescanMode) {
        m_internalScanPageDelegate->didRescanPage();
      } else {
        m_internalScanPageDelegate->didAddPage();
      }
    }
  } else if (afterImageImport || !config || config->allowPageEditing) {
    NavigationContainer* container = navigationContainer();
    Screen* edit = container ? ScreenFactories::makeEdit({}) : nullptr;
    if (edit) container->push(edit, true);
  } else if (errors >= 1) {
    dismissAndCancelFlow();
  } else if (CurrentValues::isPhotoPaymentMode()) {
    showProgressAndAnalyze(QUrl(), 0.3);
  } else {
    dismissAndFinishFlow(QString());
  }
  WorkerBatch::setErrorCount(0);
}

// m_flowEnding lets only the first caller end the flow, whether a live code, a photo or picker
// code, or the finish gets here first; finish runs after the dismissal and only if the container
// still exists.
void ViewControllerScan::dismissAndFinishFlow(const QString& paymentData) {
  NavigationControllerVelunora* f = flow();
  if (m_flowEnding || !f) return;
  m_flowEnding = true;
  f->dismiss(true, [container = QPointer<NavigationControllerVelunora>(f), paymentData] {
    if (container) container->finish(paymentData);
  });
}

// Called with an empty URL after scanning and with the picked file's URL for a document; the
// progress text comes from the flow's own scan configuration when it has one.
void ViewControllerScan::showProgressAndAnalyze(const QUrl& fileURL, double delaySeconds) {
  NavigationControllerVelunora* f = flow();
  if (!f) return;
  const BaseScannerConfiguration* config = f->scanConfig;
  auto* dialog = new ProgressDialog(config ? config->textConfig()->textScanProgress : scanProgressText(), true);
  dialog->show(this, {}, delaySeconds);
  // The container loads and analyses on the global queue and ends the flow with the result.
  f->analyzeFile(fileURL, dialog, this, false);
}

// The worker drops its queued photos at its next pass; a photo being processed finishes first.
void ViewControllerScan::cancelTapped(QObject*) {
  WorkerBatch::requestClear();
  dismissAndCancelFlow();
}

void ViewControllerScan::importButtonTapped(QObject* sender) { showImportMenu(qobject_cast<QWidget*>(sender)); }

// Outside payment mode there is no menu and the image picker opens at once. The camera pauses only
// after the sheet is presented; if presenting fails, the sheet is deleted and the camera is left
// running.
void ViewControllerScan::showImportMenu(QWidget* sender) {
  if (!CurrentValues::isPhotoPaymentMode()) {
    showImagePicker();
    return;
  }
  auto* sheet = new AlertView(Bundle::localizedString("Import"), QString(), AlertView::Style::ActionSheet);
  if (CurrentValues::isIpad()) sheet->setSourceWidget(sender);
  sheet->addAction(Bundle::localizedString("Images"), AlertView::ActionStyle::Default, "importImagesAction",
                   [this] { showImagePicker(); });
  sheet->addAction(Bundle::localizedString("PDFDocument"), AlertView::ActionStyle::Default, "importPDFAction",
                   [this] { showDocumentPicker("pdf"); });
  // Library-internal and off by default: an e-invoice loaded here replaces the pages taken so far.
  auto* payment = qobject_cast<PhotoPaymentConfiguration*>(CurrentValues::currentScanConfiguration());
  if (payment && payment->allowXRechnungImport) {
    sheet->addAction(Bundle::localizedString("XRechnung"), AlertView::ActionStyle::Default, "importXRechnungAction",
                     [this] { showDocumentPicker("xml"); });
  }
  sheet->addAction(Bundle::localizedString("Cancel"), AlertView::ActionStyle::Cancel, "importCancelAction",
                   [this] { resumeCamera(); });
  sheet->setParent(this);
  if (!present(sheet, true)) {
    sheet->deleteLater();
    return;
  }
  pauseCamera();
}

// Pausing before the picker shows keeps frames and automatic captures out while it is up; cancel,
// swipe-away, a failed presentation and an import each resume the camera.
void ViewControllerScan::showImagePicker() {
  pauseCamera();
  PhotoPicker::Configuration configuration;
  configuration.selectionLimit = 0;  // no limit
  auto* picker = new PhotoPicker(configuration);
  picker->didFinishPicking = [self = m_self, this](FilePicker* p, const QList<QUrl>& results) {
    if (self) handlePickedImages(p, results);
  };
  // Swiped away: the camera goes on.
  picker->presentationControllerDidDismiss = [self = m_self, this] {
    if (self) resumeCamera();
  };
  presentPicker(picker);
}

void ViewControllerScan::showDocumentPicker(const QString& contentType) {
  pauseCamera();
  auto* picker = new DocumentPicker({contentType});
  // An empty list: the user cancelled.
  picker->didFinishPicking = [self = m_self, this](FilePicker* p, const QList<QUrl>& urls) {
    if (self) handlePickedDocument(p, urls);
  };
  picker->presentationControllerDidDismiss = [self = m_self, this] {
    if (self) resumeCamera();
  };
  presentPicker(picker);
}

// An empty result is a cancel. Outside payment mode the images are imported once the picker has
// gone; in payment mode they are first searched for a payment code.
void ViewControllerScan::handlePickedImages(Screen* picker, const QList<QUrl>& results) {
  if (results.isEmpty()) {
    dismissPickerAndResume(picker);
    return;
  }
  if (!CurrentValues::isPhotoPaymentMode()) {
    picker->dismiss(true, [self = m_self, this, results] {
      if (self) importPickedImages(results);
    });
    return;
  }
  // The search and the picker's dismissal run side by side; whichever ends last goes on, so the dialog
  // never closes while the picker is still leaving.
  struct PickedImagesSearch {
    bool pickerDismissed = false;
    bool searched = false;
    std::optional<QString> paymentJson;
    QPointer<ProgressDialog> dialog;
  };
  auto search = std::make_shared<PickedImagesSearch>();
  search->dialog = new ProgressDialog(scanProgressText(), true);
  search->dialog->show(this, {}, 1.0);
  // Each completion calls this, and it returns until both flags are set. A found code ends the
  // flow, otherwise the images are imported as pages, after the dialog has closed or at once if it
  // is gone.
  auto goOnWhenBothDone = [self = m_self, this, results, search] {
    if (!self || !search->pickerDismissed || !search->searched) return;
    auto goOn = [self, this, results, json = search->paymentJson] {
      if (!self) return;
      if (json) {
        paymentCodeFound(*json, false);
      } else {
        importPickedImages(results);
      }
    };
    if (search->dialog) {
      search->dialog->close(goOn);
    } else {
      goOn();
    }
  };
  Dispatch::global([self = m_self, results, search, goOnWhenBothDone] {
    // Reads at most kMaxConcurrentPickerReads images at a time; an empty result means no code, and
    // the images become pages.
    std::optional<QString> json = GiroCode::analyzePickerResults(results, kMaxConcurrentPickerReads);
    Dispatch::main(self, [search, goOnWhenBothDone, json = std::move(json)] {
      search->paymentJson = json;
      search->searched = true;
      goOnWhenBothDone();
    });
  });
  picker->dismiss(true, [search, goOnWhenBothDone] {
    search->pickerDismissed = true;
    goOnWhenBothDone();
  });
}

// The URLs are stored in LivePipeline before finishing; with afterImageImport set, finishing opens
// the edit screen unless the screen is in rescan or add-page mode.
void ViewControllerScan::importPickedImages(const QList<QUrl>& results) {
  LivePipeline::pendingPickerResults = results;
  finishButtonTapped(nullptr, true);
  resumeCamera();
}

// Only the first URL is analysed, after the picker has gone, with the dialog delayed 0.3 s.
void ViewControllerScan::handlePickedDocument(Screen* picker, const QList<QUrl>& urls) {
  if (urls.isEmpty()) {
    dismissPickerAndResume(picker);
    return;
  }
  const QUrl url = urls.first();
  picker->dismiss(true, [self = m_self, this, url] {
    if (self) showProgressAndAnalyze(url, 0.3);
  });
}

void ViewControllerScan::presentPicker(FilePicker* picker) {
  if (present(picker, true)) return;
  picker->deleteLater();
  resumeCamera();
}

void ViewControllerScan::dismissPickerAndResume(Screen* picker) {
  picker->dismiss(true, [self = m_self, this] {
    if (self) resumeCamera();
  });
}

// Pausing also sets the capture block, so no automatic capture fires behind a sheet or picker;
// resuming clears the block without any condition.
void ViewControllerScan::pauseCamera() {
  m_dataOutputDelegate->paused = true;
  m_blockTakePicture = true;
}

void ViewControllerScan::resumeCamera() {
  m_dataOutputDelegate->paused = false;
  m_blockTakePicture = false;
}

void ViewControllerScan::scanTipsItemTapped(QObject*) {
  if (NavigationContainer* container = navigationContainer()) container->push(new ViewControllerScanTips(), true);
}

// The shown flag is stored before the popup opens, so the popup appears at most once; the camera
// session starts through the popup's completion, or at once when no popup is due.
void ViewControllerScan::oneTimeHintCheck() {
  // The user defaults belong to the main thread; the capture queue only orders this after the set-up.
  Dispatch::main(m_self, [this] {
    const BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
    ScanHintPopup* popup = config && config->onboarding() ? config->onboarding()->scanHintPopup() : nullptr;
    if (popup && !UserDefaults::boolForKey(ScanHintPopup::kShownKey)) {
      UserDefaults::setBool(ScanHintPopup::kShownKey, true);
      popup->show(this, [self = m_self, this] {
        if (self) startCameraSession();
      });
      return;
    }
    startCameraSession();
  });
}
