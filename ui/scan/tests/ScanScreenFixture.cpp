/*
 * Implements the scan-screen fixture: it records how each flow ended and starts the process-long
 * batch worker once per suite. Each test gets the defaults of a returning user with auto-capture
 * and a scripted camera that shows a steady page every 33 ms. presentFlow points both host
 * delegates at one record. TearDown deletes any flow still alive, stops the camera and gives the
 * worker one pass to drop its queued photos before the clock and core are reset.
 */
#include "ui/scan/tests/ScanScreenFixture.h"

#include <QApplication>

#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/DefaultCamera.h"
#include "platform/kit/UserDefaults.h"
#include "ui/public/ScanHintPopup.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/shared/CurrentValues.h"

namespace scan_test {

void FlowRecord::didFinishScan(bool withResult) {
  if (withResult) {
    // A scan's finish is stored as a null QString, so finishes counts both kinds of finish, and
    // cancels stays separate.
    finishes.push_back(QString());
  } else {
    ++cancels;
  }
}

void FlowRecord::didFinishPhotoPayment(const QString& withPaymentData) {
  // Only a null text counts as a cancel; an empty but non-null text is recorded as a finish.
  if (withPaymentData.isNull()) {
    ++cancels;
  } else {
    finishes.push_back(withPaymentData);
  }
}

void ScanScreenTest::SetUpTestSuite() {
  LivePipelineTest::SetUpTestSuite();
  WorkerBatch::start();  // the process-long worker; it parks on each test's clock
}

void ScanScreenTest::SetUp() {
  LivePipelineTest::SetUp();
  CurrentValues::currentScanFilter = 3;  // original colours: the filter's own cost is not the subject
  WorkerBatch::setErrorCount(0);
  DeviceConfigBridge::shared().bAutomatischAusloesen = true;
  CameraAuthorization::resetForTest();
  qApp->setProperty(CameraAuthorization::kUsageDescriptionKey, "Scans your documents");
  // Not the first scan of the installation: the edge-detection hint has been seen.
  UserDefaults::setBool(ScanHintPopup::kShownKey, true);
  m_camera = std::make_shared<ScriptedCamera>(std::vector<cv::Mat>{pagePhoto(720, 960)}, 33);
  // The factory hands out the same shared camera each time, so camera() reaches whatever the scan
  // screen uses.
  DefaultCamera::setFactoryForTest([camera = m_camera] { return camera; });
  runUntilIdle();
}

void ScanScreenTest::TearDown() {
  if (m_flow) {
    // m_flow is a QPointer: it is null if the flow already destroyed itself, so only a surviving
    // flow is deleted.
    delete m_flow.data();
  }
  m_camera->stop();
  WorkerBatch::requestClear();
  // requestClear takes effect at the worker's next pass, so one kPassMs (100 ms) of clock lets it
  // drop the leftover photos before the next test.
  LivePipelineTest::advance(WorkerBatch::kPassMs);
  runUntilIdle();
  DefaultCamera::setFactoryForTest(nullptr);
  CameraAuthorization::resetForTest();
  LivePipelineTest::TearDown();
  m_config.reset();
}

ViewControllerScan* ScanScreenTest::startFlow(BaseScannerConfiguration* config, bool photoPayment) {
  if (!config) {
    m_config = std::make_unique<DocumentScannerConfiguration>();
    config = m_config.get();
  }
  auto* scan = new ViewControllerScan(false, false, nullptr);
  presentFlow(scan, config, photoPayment);
  return scan;
}

void ScanScreenTest::presentFlow(Screen* root, BaseScannerConfiguration* config, bool photoPayment) {
  m_flow = new NavigationControllerVelunora(root);
  m_flow->scanConfig = config;
  // The record outlives every flow of the test.
  m_flow->scanDelegate = std::shared_ptr<ScanDelegate>(&m_record, [](ScanDelegate*) {});
  m_flow->photoPaymentDelegate = std::shared_ptr<PhotoPaymentDelegate>(&m_record, [](PhotoPaymentDelegate*) {});
  CurrentValues::setPhotoPaymentMode(photoPayment);
  m_flow->configure();
  presentOverWindow(m_flow);
  runUntilIdle();
}

ViewControllerScan* ScanScreenTest::startFromEditScreen(bool rescan) {
  m_config = std::make_unique<DocumentScannerConfiguration>();
  m_editScreen = new RecordingEditScreen();
  presentFlow(m_editScreen, m_config.get(), false);
  auto* scan = new ViewControllerScan(rescan, !rescan, m_editScreen);
  m_flow->push(scan, false);
  runUntilIdle();
  return scan;
}

void ScanScreenTest::advance(qint64 ms) {
  constexpr qint64 kStepMs = 10;
  // The last step is shorter: 25 ms runs as 10, 10 and 5.
  for (qint64 done = 0; done < ms; done += kStepMs) LivePipelineTest::advance(std::min(kStepMs, ms - done));
}

qint64 ScanScreenTest::advanceUntil(const std::function<bool()>& done, qint64 limitMs) {
  qint64 elapsed = 0;
  while (!done()) {
    // When done() never holds, the result is limitMs + 1, which callers can tell apart from any
    // real elapsed time up to the limit.
    if (elapsed > limitMs) return limitMs + 1;
    advance(10);
    elapsed += 10;
  }
  return elapsed;
}

void ScanScreenTest::settleFinishing() {
  // 40 steps of 50 ms make 2000 ms of clock, each step going through the 10 ms settling advance.
  for (int step = 0; step < 40; ++step) advance(50);
}

}  // namespace scan_test
