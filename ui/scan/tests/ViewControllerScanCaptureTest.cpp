/*
 * Exercises ViewControllerScan's capture behaviour through the ScanScreenTest fixture. Each test
 * starts a flow with startFlow or startFromEditScreen, moves simulated time with advance and
 * advanceUntil, and taps buttons by their object names. It then checks the scripted camera's photo
 * count, the finish button's badge, the pages held by realCore, the WorkerBatch counters and the
 * recorded finishes and cancels. Automatic capture is switched through the shared
 * DeviceConfigBridge flag after the flow has started. Configurations are allocated on the heap and
 * held by a unique_ptr for the whole test, while startFlow only receives the raw pointer.
 */
#include <QLabel>

#include "platform/kit/AlertView.h"
#include "platform/kit/Haptics.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "platform/barcode/tests/QrCodeImage.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/scan/tests/ScanScreenFixture.h"
#include "ui/shared/BadgeButton.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/Toast.h"

namespace {

using scan_test::ScanScreenTest;

// An EPC payment code's payload.
const QString kPayload =
    "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00 1234 5678 9012 3456 78\nEUR12.50\n\nRF18 5390 0754 7034\nInvoice 4711";

// The badge shows the page count as a decimal string, so the tests compare it with "1" or "2".
QString badgeText(ViewControllerScan* scan) { return scan->finishButton()->badgeLabel()->text(); }

TEST_F(ScanScreenTest, AutomaticCaptureWaitsForTheBlockThenCountsPages) {
  ViewControllerScan* scan = startFlow();
  // The page lies still from the first frame: due at the seventh refresh, but blocked until 2.5 s.
  const qint64 first = advanceUntil([&] { return camera().photosTaken() == 1; }, 4000);
  // advanceUntil's result is read as elapsed milliseconds: the first photo may not come before the
  // block ends, and must come within 200 ms after it.
  EXPECT_GE(first, ViewControllerScan::kBlockCaptureDelayMs);
  EXPECT_LT(first, ViewControllerScan::kBlockCaptureDelayMs + 200);
  EXPECT_EQ(badgeText(scan), "1");
  // The next page only 2.5 s after the photo, once the overlay refreshed seven times again.
  const qint64 second = advanceUntil([&] { return camera().photosTaken() == 2; }, 4000);
  // The 10 ms slack allows for the first advanceUntil stopping at a step that falls slightly after
  // the photo itself.
  EXPECT_GE(second, ViewControllerScan::kBlockCaptureDelayMs - 10);
  EXPECT_EQ(badgeText(scan), "2");
  // Three batch passes give the worker time to load both photos before the pages are counted.
  advance(3 * WorkerBatch::kPassMs);
  EXPECT_EQ(realCore().libNPages(), 2);
  EXPECT_EQ(WorkerBatch::errorCount(), 0);
  // With the default multi-page configuration, taking photos never ends the flow by itself.
  EXPECT_TRUE(record().finishes.empty());
}

TEST_F(ScanScreenTest, AutomaticCaptureNeedsTheSeventhRefreshOfAPageInView) {
  camera().setFrames({scan_test::emptyDesk(720, 960)});
  startFlow();
  // 3000 ms is past the block, yet an empty desk gives no photo, so the block alone does not
  // trigger a capture.
  advance(3000);  // unblocked, but no page
  EXPECT_EQ(camera().photosTaken(), 0);
  camera().setFrames({scan_test::pagePhoto(720, 960)});
  const qint64 taken = advanceUntil([&] { return camera().photosTaken() == 1; }, 3000);
  // Five refreshes fill the stabiliser's window, the sixth finds it steady, the seventh is due.
  EXPECT_GE(taken, 6 * 200);
  EXPECT_LE(taken, 6 * 200 + 250);
}

TEST_F(ScanScreenTest, ManualModeCapturesOnlyOnTapsEvenWithinTheBlock) {
  ViewControllerScan* scan = startFlow();
  // Switched off after startFlow; the 4000 ms without a photo show that automatic capture stops
  // even mid-flow.
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  advance(4000);
  EXPECT_EQ(camera().photosTaken(), 0);
  tap("takePhotoButton");
  advanceUntil([&] { return camera().photosTaken() == 1; }, 200);
  // Within 2.5 s of the previous photo: a tap overrides the block.
  tap("takePhotoButton");
  // This second tap comes well within kBlockCaptureDelayMs of the first photo.
  EXPECT_LT(advanceUntil([&] { return camera().photosTaken() == 2; }, 200), 200);
  advance(3 * WorkerBatch::kPassMs);
  EXPECT_EQ(badgeText(scan), "2");
  EXPECT_EQ(realCore().libNPages(), 2);
}

TEST_F(ScanScreenTest, SinglePageScanFinishesAfterOnePhoto) {
  auto* config = new DocumentScannerConfiguration();
  config->multiPage = false;
  config->allowPageEditing = false;
  // The unique_ptr keeps the configuration alive until the test ends, after the flow's last use of
  // it.
  std::unique_ptr<DocumentScannerConfiguration> owned(config);
  startFlow(config);
  tap("takePhotoButton");
  advanceUntil([&] { return camera().photosTaken() == 1; }, 200);
  settleFinishing();
  EXPECT_EQ(realCore().libNPages(), 1);
  ASSERT_EQ(record().finishes.size(), 1u);
  // A single-page scan reports a null result; the page itself is left in realCore.
  EXPECT_TRUE(record().finishes[0].isNull());
  EXPECT_EQ(record().cancels, 0);
}

TEST_F(ScanScreenTest, RetakeReplacesThePageAndReportsOnce) {
  const cv::Mat first = scan_test::pagePhoto(300, 400);
  // One page is loaded through WorkerBatch beforehand, so the edit screen has a page to retake.
  WorkerBatch::enqueue(BatchElement(first, first.rows, first.cols, false), WorkerBatch::LiveQuads());
  advance(WorkerBatch::kPassMs);
  ASSERT_EQ(realCore().libNPages(), 1);
  // true opens the screen for a retake, as rescans 1 and adds 0 confirm below; in this mode there
  // is no close item and no import button.
  ViewControllerScan* scan = startFromEditScreen(true);
  EXPECT_EQ(scan->closeItem(), nullptr);
  EXPECT_FALSE(scan->importButton()->isVisible());
  tap("takePhotoButton");
  advanceUntil([&] { return camera().photosTaken() == 1; }, 200);
  settleFinishing();
  EXPECT_EQ(editScreen()->rescans, 1);
  EXPECT_EQ(editScreen()->adds, 0);
  EXPECT_EQ(flow()->topScreen(), editScreen());
  EXPECT_EQ(realCore().libNPages(), 1);
  int width = 0;
  int height = 0;
  realCore().libGetSizeAktImage(&width, &height);
  // The camera's photo has a different size from the 300 × 400 page, so the size shows that the
  // page was replaced rather than a second one added.
  EXPECT_NE(QSize(width, height), QSize(300, 400));  // the photo of the camera replaced it
}

TEST_F(ScanScreenTest, FocusHintShowsOncePerCaptureAndOnlyWithItsText) {
  struct Case {
    QString hint;
    int toasts;
  };
  // A hint text gives exactly one toast; an empty hint gives none.
  for (const Case& c : {Case{"Hold still", 1}, Case{QString(), 0}}) {
    SCOPED_TRACE(c.hint.toStdString());
    auto* config = new DocumentScannerConfiguration();
    config->textConfig()->textFocusHint = c.hint;
    std::unique_ptr<DocumentScannerConfiguration> owned(config);
    ViewControllerScan* scan = startFlow(config);
    DeviceConfigBridge::shared().bAutomatischAusloesen = false;
    // Focus, then exposure, then white balance adjust: one budget, one hint.
    camera().scriptAdjusting(3, 2, 2);
    tap("takePhotoButton");
    // 7 matches the 3 + 2 + 2 scripted adjusting steps; all three adjustments share one wait and
    // one hint.
    EXPECT_LE(advanceUntil([&] { return camera().photosTaken() == 1; }, 3000), 7 * 50 + 100);
    EXPECT_EQ(scan->findChildren<Toast*>().size(), static_cast<qsizetype>(c.toasts));
    if (c.toasts) {
      EXPECT_EQ(scan->toast()->view()->findChild<QLabel*>()->text(), c.hint);
    }
    settleFinishing();
    // Each case deletes its flow so that the next one starts fresh.
    delete flow();
  }
}

TEST_F(ScanScreenTest, CaptureErrorAlertReArmsCapture) {
  startFlow();
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  // The failure text reappears in the trace checked below.
  camera().failNextPhoto("sensor unplugged");
  tap("takePhotoButton");
  advanceUntil([&] { return alert() != nullptr; }, 200);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedString("ErrorCaptureTryAgain"));
  EXPECT_EQ(traceCore().traces("ViewControllerScan photoOutput failed error: sensor unplugged").size(), 1);
  alert()->triggerAction("errorOkAction");
  advance(400);
  // Progress must fall back to 5 or lower and nothing may be left pending before capture counts as
  // re-armed.
  EXPECT_EQ(LivePipeline::captureProgress.load() <= 5, true);
  EXPECT_EQ(WorkerBatch::pendingCount(), 0);
  // Re-armed: automatic capture takes the steady page without waiting for a new block.
  DeviceConfigBridge::shared().bAutomatischAusloesen = true;
  EXPECT_LT(advanceUntil([&] { return camera().photosTaken() == 2; }, 2000), 2000);
}

TEST_F(ScanScreenTest, BatchErrorsAreReportedWithTheirCountAndTheFlowGoesOn) {
  bool editPushed = false;
  // The edit factory is replaced so the test can see that the flow still reaches the edit screen
  // after the alert; it is reset to nullptr at the end.
  ScreenFactories::setEdit([&](const QList<QUrl>&) {
    editPushed = true;
    return new Screen();
  });
  startFlow();
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  for (int photo = 1; photo <= 2; ++photo) {
    // Loading fails once per photo, so each of the two photos adds exactly one batch error.
    traceCore().failCall("libLoadOrgJPEGCamera", 1);
    tap("takePhotoButton");
    advanceUntil([&] { return camera().photosTaken() == photo; }, 200);
    advance(2 * WorkerBatch::kPassMs);
  }
  EXPECT_EQ(WorkerBatch::errorCount(), 2);
  tap("finishScanButton");
  advanceUntil([&] { return alert() != nullptr; }, 2000);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedFormat("ErrorBatchScanWithCount", 2));
  EXPECT_EQ(traceCore().traces("ViewControllerScan finishButtonTapped() WorkerBatch has 2 errors").size(), 1);
  alert()->triggerAction("errorOkAction");
  advance(400);
  EXPECT_TRUE(editPushed);
  // Reporting the errors clears the count.
  EXPECT_EQ(WorkerBatch::errorCount(), 0);
  ScreenFactories::setEdit(nullptr);
}

TEST_F(ScanScreenTest, PaymentCodeInAFrameEndsThePhotoPaymentOnceWithHaptic) {
  // The payment code is in the live frames, so it is read without any photo being taken.
  camera().setFrames({qr_test::photographedInvoice(kPayload.toStdString(), 1280, 960)});
  auto* config = new PhotoPaymentConfiguration();
  config->vibrateOnCapture = true;
  std::unique_ptr<PhotoPaymentConfiguration> owned(config);
  startFlow(config, true);
  advanceUntil([&] { return !record().finishes.empty(); }, 1000);
  advance(400);  // frames that read the code again meanwhile hand nothing over
  ASSERT_EQ(record().finishes.size(), 1u);
  EXPECT_EQ(record().finishes[0], GiroCode::buildPaymentJson(kPayload));
  EXPECT_EQ(record().cancels, 0);
  // vibrateOnCapture gives exactly one success haptic, even though later frames read the code
  // again.
  EXPECT_EQ(haptics().played(), std::vector<Haptics::Feedback>{Haptics::Feedback::NotificationSuccess});
  EXPECT_EQ(camera().photosTaken(), 0);
}

TEST_F(ScanScreenTest, PaymentCodesFromAFrameAndThePhotoAtOnceEndTheFlowOnce) {
  const QString json = *GiroCode::buildPaymentJson(kPayload);
  auto* config = new PhotoPaymentConfiguration();
  std::unique_ptr<PhotoPaymentConfiguration> owned(config);
  ViewControllerScan* scan = startFlow(config, true);
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  // The code in the photo being worked on, and in a live frame at the same moment.
  scan->paymentCodeFound(json, false);  // the photo's code
  scan->paymentCodeFound(json, true);   // a frame's code meanwhile
  advance(600);
  EXPECT_EQ(record().finishes.size(), 1u);
  EXPECT_EQ(record().cancels, 0);
  // vibrateOnCapture is not set here, and no haptic is played.
  EXPECT_TRUE(haptics().played().empty());
}

TEST_F(ScanScreenTest, TorchFollowsTheDeviceAndHidesWithoutOne) {
  ViewControllerScan* scan = startFlow();
  DeviceConfigBridge::shared().bAutomatischAusloesen = false;
  ASSERT_TRUE(scan->toggleFlashButton()->isVisible());
  tap("flashScanButton");
  EXPECT_EQ(camera().torchMode(), CameraBackend::TorchMode::On);
  // A failed torch lock leaves the torch On and writes a single trace.
  camera().failNextTorchLock("busy");
  tap("flashScanButton");
  EXPECT_EQ(camera().torchMode(), CameraBackend::TorchMode::On);
  EXPECT_EQ(traceCore().traces("ViewControllerScan toggleFlashButtonTapped() has error: busy").size(), 1);
  delete flow();
  // A camera without a torch hides the flash button in a newly started flow.
  camera().setHasTorch(false);
  scan = startFlow();
  EXPECT_FALSE(scan->toggleFlashButton()->isVisible());
}

}  // namespace
