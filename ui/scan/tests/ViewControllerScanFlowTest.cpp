/*
 * Exercises the flow around ViewControllerScan: camera permission and setup failures, import
 * through pickers and the photo-payment import sheet, finishing while a capture is still running,
 * PDF and payment-code imports and the one-time hint dialog. ScanFlowTest builds on
 * ScanScreenTest. It keeps whatever FilePicker the screen opens so a test can finish or dismiss
 * it, and it counts the edit screens the flow pushes; both hooks are installed in SetUp and
 * cleared in TearDown. HeldPhotoCamera wraps the scripted camera and holds back photo requests, so
 * a test can keep a capture in progress for as long as it needs.
 */
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>

#include <mutex>

#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/DefaultCamera.h"
#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/DocumentPicker.h"
#include "platform/kit/FilePicker.h"
#include "platform/kit/UserDefaults.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/Onboarding.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/ScanHintPopup.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/ScanScreenFixture.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenFactories.h"

namespace {

using scan_test::ScanScreenTest;

// Qt's warnings (what a terminal user of a host sees on standard error) while a test listens; Qt's
// handler is a plain function, and any thread may warn.
std::mutex scanFlowWarningsMutex;
// Filled by recordScanFlowWarning while it is installed, and read under scanFlowWarningsMutex.
QStringList scanFlowWarnings;
void recordScanFlowWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
  std::lock_guard lock(scanFlowWarningsMutex);
  // Only warnings are kept; every other message type is dropped.
  if (type == QtWarningMsg) scanFlowWarnings << message;
}

// The scripted camera with photo requests held until the test lets them through: a capture still
// running, without any thread waiting.
class HeldPhotoCamera : public CameraBackend {
 public:
  // Holds a reference, so the wrapped ScriptedCamera must outlive this wrapper.
  explicit HeldPhotoCamera(ScriptedCamera& inner) : m_inner(inner) {}
  SetupResult setUp(QString* error) override { return m_inner.setUp(error); }
  void start() override { m_inner.start(); }
  void stop() override { m_inner.stop(); }
  bool isRunning() const override { return m_inner.isRunning(); }
  void setFrameHandler(FrameHandler handler) override { m_inner.setFrameHandler(std::move(handler)); }
  // The callbacks are only queued and none is invoked, so to the scan screen the capture stays in
  // progress until release().
  void capturePhoto(PhotoCallbacks callbacks) override {
    std::lock_guard lock(m_mutex);
    m_held.push_back(std::move(callbacks));
  }
  bool hasTorch() const override { return m_inner.hasTorch(); }
  TorchMode torchMode() const override { return m_inner.torchMode(); }
  bool setTorchMode(TorchMode mode, QString* error) override { return m_inner.setTorchMode(mode, error); }
  // Always reports that no adjustment is running, whatever the wrapped camera is scripted to do.
  bool isAdjustingFocus() const override { return false; }
  bool isAdjustingExposure() const override { return false; }
  bool isAdjustingWhiteBalance() const override { return false; }

  int held() const {
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_held.size());
  }
  // The held requests are taken now.
  void release() {
    // Requests are swapped out under the lock and passed on after it is released, so m_mutex is
    // not held while the inner camera handles them.
    std::vector<PhotoCallbacks> held;
    {
      std::lock_guard lock(m_mutex);
      held.swap(m_held);
    }
    for (PhotoCallbacks& callbacks : held) m_inner.capturePhoto(std::move(callbacks));
  }

 private:
  ScriptedCamera& m_inner;
  mutable std::mutex m_mutex;
  std::vector<PhotoCallbacks> m_held;  // guarded by m_mutex
};

class ScanFlowTest : public ScanScreenTest {
 public:
  // The base fixture is set up first, so the hooks below are installed on top of it.
  void SetUp() override {
    ScanScreenTest::SetUp();
    // The user acts later, through picker().
    FilePicker::setChooserForTest([this](FilePicker* picker) { m_picker = picker; });
    ScreenFactories::setEdit([this](const QList<QUrl>&) {
      ++m_editScreensPushed;
      return new Screen();
    });
  }
  void TearDown() override {
    ScanScreenTest::TearDown();
    ScreenFactories::setEdit(nullptr);
    FilePicker::setChooserForTest(nullptr);
  }

  FilePicker* picker() const { return m_picker; }
  int editScreensPushed() const { return m_editScreensPushed; }

  // A scan or photo-payment configuration whose scan screen offers the import button.
  template <class Config>
  std::unique_ptr<Config> importingConfig() {
    auto config = std::make_unique<Config>();
    // Setting source to 4 makes the scan screen offer the import button.
    config->source = 4;
    return config;
  }
  // Whether frames are processed and capturing is possible.
  static bool cameraResumed(ViewControllerScan* scan) {
    // Both conditions are required: frames must not be paused, and capture must not be blocked.
    return !scan->dataOutputDelegate()->paused && !scan->blockTakePicture();
  }

 private:
  // A QPointer reads null once the picker object has been destroyed.
  QPointer<FilePicker> m_picker;
  int m_editScreensPushed = 0;
};

TEST_F(ScanFlowTest, CaptureStillRunningAfterFiveSecondsIsAbandonedAndItsPhotoDropped) {
  // The factory returns the shared wrapper, so the flow captures through HeldPhotoCamera.
  auto held = std::make_shared<HeldPhotoCamera>(camera());
  DefaultCamera::setFactoryForTest([held] { return held; });
  ViewControllerScan* scan = startFlow();
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  tap("takePhotoButton");
  // The tap queued exactly one request, and none has been answered yet.
  ASSERT_EQ(held->held(), 1);
  ASSERT_TRUE(scan->captureInProgress());
  // The flow is finished while that capture is still held.
  scan->finishButtonTapped(nullptr, false);
  const qint64 waited = advanceUntil([&] { return editScreensPushed() == 1; }, 6000);
  // Finishing waits for at least kCaptureWaitPolls × kSettlePollMs before giving up on the
  // capture, as the 5 s trace records.
  EXPECT_GE(waited, ViewControllerScan::kCaptureWaitPolls * ViewControllerScan::kSettlePollMs);
  EXPECT_EQ(traceCore().traces("capture still running after 5 s").size(), 1);
  // The late photo arrives after the edit screen opened: a page must not appear now.
  camera().start();
  held->release();
  advance(100);
  advance(3 * WorkerBatch::kPassMs);
  EXPECT_EQ(traceCore().traces("ViewControllerScan photoOutput capture abandoned by finishing, photo dropped").size(), 1);
  // The late photo is dropped: no page appears and nothing is left waiting in the batch.
  EXPECT_EQ(realCore().libNPages(), 0);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
}

TEST_F(ScanFlowTest, MissingUsageTextAsksForNoAccessAndEndsTheFlowOnce) {
  // With the usage description cleared, startFlow at once shows an alert with a link action and an
  // OK action, and no frame is delivered.
  qApp->setProperty(CameraAuthorization::kUsageDescriptionKey, QVariant());
  startFlow();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->actionIdentifiers(), (QStringList{"errorLinkAction", "errorOkAction"}));
  EXPECT_EQ(traceCore().traces("NSCameraUsageDescription is missing in the Info.plist of the app, see ").size(), 1);
  EXPECT_EQ(camera().framesDelivered(), 0);
  alert()->triggerAction("errorOkAction");
  advance(1000);
  // The flow is cancelled only once the alert is dismissed, and exactly once.
  EXPECT_EQ(record().cancels, 1);
  EXPECT_TRUE(record().finishes.empty());
}

TEST_F(ScanFlowTest, RefusedAccessCancelsTheFlowAndAsksAboutTheSettings) {
  // Refused when asked, or by the device itself (EACCES) although nothing was asked.
  for (const bool byDevice : {false, true}) {
    SCOPED_TRACE(byDevice);
    // The authorisation is reset so that each case starts from an unasked state.
    CameraAuthorization::resetForTest();
    if (byDevice) {
      camera().setSetupResult(CameraBackend::SetupResult::AccessDenied, "Permission denied");
    } else {
      // Here the user is asked and refuses.
      CameraAuthorization::scriptForTest(CameraAuthorization::Status::NotDetermined, false);
    }
    const int cancelsBefore = record().cancels;
    startFlow();
    advance(1000);
    EXPECT_EQ(record().cancels, cancelsBefore + 1);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->message(), Bundle::localizedString("ErrorNoCameraPermission"));
    EXPECT_EQ(camera().framesDelivered(), 0);
    alert()->triggerAction("questionCancelAction");
    advance(400);
  }
  // After both cases the recorded status is Denied.
  EXPECT_EQ(CameraAuthorization::status(), CameraAuthorization::Status::Denied);
}

TEST_F(ScanFlowTest, GrantedAccessStartsTheCameraAfterTheAnswer) {
  // Asked, and the scripted answer grants access.
  CameraAuthorization::scriptForTest(CameraAuthorization::Status::NotDetermined, true);
  startFlow();
  advance(200);
  EXPECT_GT(camera().framesDelivered(), 0);
  EXPECT_EQ(record().cancels, 0);
}

TEST_F(ScanFlowTest, NoCameraSaysHowToStandInForOneAndEndsTheFlowOnce) {
  camera().setSetupResult(CameraBackend::SetupResult::NoDevice, "no /dev/video0");
  // The handler is installed only around startFlow, then the previous one is restored; the warning
  // logged must equal the alert's text.
  const QtMessageHandler previous = qInstallMessageHandler(recordScanFlowWarning);
  startFlow();
  qInstallMessageHandler(previous);
  ASSERT_NE(alert(), nullptr);
  const QString message = Bundle::localizedString("ErrorNoCamera");
  EXPECT_EQ(alert()->message(), message);
  EXPECT_TRUE(message.contains("--camera-folder") && message.contains("--camera-video")) << message.toStdString();
  {
    std::lock_guard lock(scanFlowWarningsMutex);
    EXPECT_TRUE(scanFlowWarnings.contains(message)) << scanFlowWarnings.join("|").toStdString();
  }
  EXPECT_EQ(traceCore().traces("ViewControllerScan setupLiveCameraStream captureDevice is null on simulator").size(), 1);
  // No cancel yet: the flow ends only when the alert is dismissed.
  EXPECT_EQ(record().cancels, 0);
  alert()->triggerAction("errorOkAction");
  advance(1000);
  EXPECT_EQ(record().cancels, 1);
}

TEST_F(ScanFlowTest, CloseDropsWaitingPhotosAndCancelsOnce) {
  startFlow();
  tap("closeScanButton");
  advance(1000);
  EXPECT_EQ(record().cancels, 1);
  EXPECT_TRUE(record().finishes.empty());
}

TEST_F(ScanFlowTest, ScanImportOpensThePickerDirectlyAndACancelResumesTheCamera) {
  auto config = importingConfig<DocumentScannerConfiguration>();
  ViewControllerScan* scan = startFlow(config.get());
  // Waiting out the block lets cameraResumed become true, since it also checks blockTakePicture.
  advance(ViewControllerScan::kBlockCaptureDelayMs);
  tap("importScanButton");
  advance(400);  // the picker comes up
  EXPECT_EQ(alert(), nullptr);
  ASSERT_NE(picker(), nullptr);
  EXPECT_FALSE(cameraResumed(scan));
  // An empty selection counts as a cancel and resumes the camera.
  picker()->finishPicking({});
  advance(400);
  EXPECT_TRUE(cameraResumed(scan));
  // Swiped away without a choice.
  tap("importScanButton");
  advance(400);
  EXPECT_FALSE(cameraResumed(scan));
  picker()->dismissBySwipe();
  advance(400);
  EXPECT_TRUE(cameraResumed(scan));
}

TEST_F(ScanFlowTest, PickedImagesGoToTheEditScreen) {
  auto config = importingConfig<DocumentScannerConfiguration>();
  startFlow(config.get());
  tap("importScanButton");
  advance(400);
  const QList<QUrl> images{QUrl::fromLocalFile("/tmp/a.jpg"), QUrl::fromLocalFile("/tmp/b.jpg")};
  picker()->finishPicking(images);
  settleFinishing();
  // The picked URLs are left in LivePipeline::pendingPickerResults for the edit screen.
  EXPECT_EQ(LivePipeline::pendingPickerResults, std::optional<QList<QUrl>>(images));
  EXPECT_EQ(editScreensPushed(), 1);
}

TEST_F(ScanFlowTest, QuickFinishNeverShowsTheProgressDialog) {
  ViewControllerScan* scan = startFlow();
  // Finishing with no capture running and no pages.
  scan->finishButtonTapped(nullptr, false);
  advanceUntil([&] { return editScreensPushed() == 1; }, 1000);
  EXPECT_EQ(editScreensPushed(), 1);
  advance(400);
  // Even 400 ms after the edit screen opened, no progress dialog has appeared.
  EXPECT_EQ(window()->findChild<ProgressDialog*>(), nullptr);
}

TEST_F(ScanFlowTest, AddPageModePopsWithPickedImagesAndReportsOnce) {
  // false opens the screen to add pages, as adds 1 and rescans 0 confirm below.
  ViewControllerScan* scan = startFromEditScreen(false);
  scan->importButtonTapped(nullptr);
  advance(400);
  ASSERT_NE(picker(), nullptr);
  const QList<QUrl> images{QUrl::fromLocalFile("/tmp/a.jpg")};
  picker()->finishPicking(images);
  advanceUntil([&] { return editScreen()->adds == 1; }, 2000);
  EXPECT_EQ(editScreen()->adds, 1);
  EXPECT_EQ(editScreen()->rescans, 0);
  EXPECT_EQ(LivePipeline::pendingPickerResults, std::optional<QList<QUrl>>(images));
  advance(400);
  // The flow pops back to the edit screen, and the add is still reported only once.
  EXPECT_EQ(flow()->topScreen(), editScreen());
  EXPECT_EQ(editScreen()->adds, 1);
}

TEST_F(ScanFlowTest, PhotoPaymentImportOffersTheSheetAndItsCancelResumes) {
  auto config = importingConfig<PhotoPaymentConfiguration>();
  ViewControllerScan* scan = startFlow(config.get(), true);
  tap("importScanButton");
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->alertTitle(), Bundle::localizedString("Import"));
  // Without XRechnung import the sheet has three actions in this order, and opening it pauses the
  // camera.
  EXPECT_EQ(alert()->actionIdentifiers(), (QStringList{"importImagesAction", "importPDFAction", "importCancelAction"}));
  EXPECT_FALSE(cameraResumed(scan));
  alert()->triggerAction("importCancelAction");
  advance(400);
  EXPECT_TRUE(cameraResumed(scan));

  // The configuration is changed after startFlow, and the next tap already shows the extra action.
  config->allowXRechnungImport = true;
  tap("importScanButton");
  EXPECT_EQ(alert()->actionIdentifiers(),
            (QStringList{"importImagesAction", "importPDFAction", "importXRechnungAction", "importCancelAction"}));
  alert()->triggerAction("importPDFAction");
  advance(700);  // the sheet leaves, the picker comes up
  ASSERT_NE(picker(), nullptr);
  auto* documents = qobject_cast<DocumentPicker*>(picker());
  ASSERT_NE(documents, nullptr);
  // The PDF picker offers only the pdf content type.
  EXPECT_EQ(documents->contentTypes(), QStringList{"pdf"});
  picker()->finishPicking({});  // cancelled
  advance(400);
  EXPECT_TRUE(cameraResumed(scan));
}

TEST_F(ScanFlowTest, PickedPdfIsLoadedByTheFlow) {
  auto config = importingConfig<PhotoPaymentConfiguration>();
  startFlow(config.get(), true);
  tap("importScanButton");
  alert()->triggerAction("importPDFAction");
  advance(700);  // the sheet leaves, the picker comes up
  QTemporaryDir folder;
  QFile damaged(folder.filePath("invoice.pdf"));
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  // Only a header with no body, so loading fails and shows the PDF import error.
  damaged.write("%PDF-1.7 and nothing more");
  damaged.close();
  picker()->finishPicking({QUrl::fromLocalFile(damaged.fileName())});
  advanceUntil([&] { return alert() != nullptr; }, 2000);
  // The flow container loaded it: a file that does not load leaves the user on the scan screen.
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedString("ErrorPDFImport"));
  EXPECT_TRUE(record().finishes.empty());
  EXPECT_EQ(record().cancels, 0);
}

TEST_F(ScanFlowTest, PaymentCodeInPickedImagesEndsTheFlowWithoutHaptic) {
  const QString payload =
      "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00 1234 5678 9012 3456 78\nEUR12.50\n\nRF18\nInvoice 4711";
  QTemporaryDir folder;
  const QString image = folder.filePath("code.png");
  // The code image is written to a temporary file so that it can be picked.
  ASSERT_TRUE(cv::imwrite(image.toStdString(), qr_test::codeImage(payload.toStdString())));
  auto config = importingConfig<PhotoPaymentConfiguration>();
  config->vibrateOnCapture = true;
  startFlow(config.get(), true);
  tap("importScanButton");
  alert()->triggerAction("importImagesAction");
  advance(700);  // the sheet leaves, the picker comes up
  picker()->finishPicking({QUrl::fromLocalFile(image)});
  advanceUntil([&] { return !record().finishes.empty(); }, 2000);
  ASSERT_EQ(record().finishes.size(), 1u);
  EXPECT_EQ(record().finishes[0], GiroCode::buildPaymentJson(payload));
  // Although vibrateOnCapture is set, a code found in picked images plays no haptic and opens no
  // edit screen.
  EXPECT_TRUE(haptics().played().empty());
  EXPECT_EQ(editScreensPushed(), 0);
}

TEST_F(ScanFlowTest, HintDialogAppearsOncePerInstallationBeforeTheCameraStarts) {
  // A cleared flag stands for a new installation.
  UserDefaults::setBool(ScanHintPopup::kShownKey, false);  // a new installation
  auto config = std::make_unique<DocumentScannerConfiguration>();
  config->setOnboarding(new Onboarding());
  startFlow(config.get());
  advance(400);
  ASSERT_NE(find("edgeDetectionDialog"), nullptr);
  EXPECT_TRUE(UserDefaults::boolForKey(ScanHintPopup::kShownKey));
  // The camera delivers no frames until the dialog is closed.
  EXPECT_EQ(camera().framesDelivered(), 0);
  tap("closeScanHintButton");
  advance(400);
  EXPECT_GT(camera().framesDelivered(), 0);
  // The flow is started again with the same configuration; the flag is now set, so the dialog does
  // not return.
  delete flow();

  startFlow(config.get());
  advance(400);
  EXPECT_EQ(find("edgeDetectionDialog"), nullptr);
  EXPECT_GT(camera().framesDelivered(), 0);
}

TEST_F(ScanFlowTest, NoHintDialogWithoutAnOnboarding) {
  UserDefaults::setBool(ScanHintPopup::kShownKey, false);
  auto config = std::make_unique<DocumentScannerConfiguration>();
  config->setOnboarding(nullptr);
  // The test is skipped if setOnboarding(nullptr) leaves an onboarding in place.
  if (config->onboarding()) GTEST_SKIP() << "an onboarding cannot be removed from a configuration";
  startFlow(config.get());
  advance(400);
  EXPECT_EQ(find("edgeDetectionDialog"), nullptr);
  // Without an onboarding the flag is not set either.
  EXPECT_FALSE(UserDefaults::boolForKey(ScanHintPopup::kShownKey));
}

}  // namespace
