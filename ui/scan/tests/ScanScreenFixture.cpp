#include "ui/scan/tests/ScanScreenFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include "platform/camera/CameraAuthorization.h"
#include "platform/camera/DefaultCamera.h"
#include "platform/kit/NavigationBar.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/DeviceConfigBridge.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/VelunoraButton.h"
#include "ui/scan/ScanScreenServices.h"
#include "ui/scan/ViewControllerScan.h"
#include "ui/scan/WorkerBatch.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/Helper.h"
#include "ui/shared/ProgressDialog.h"

namespace scan_test {

void RecordingFlow::cancel(std::function<void()> completion) {
  ++m_record->cancels;
  if (completion) completion();
}

void RecordingFlow::analyzeFile(const QUrl& fileURL, ProgressDialog* progressDialog, QWidget*, bool,
                                std::function<void(bool)>) {
  m_record->addAnalyzed(fileURL);
  Dispatch::main(progressDialog, [progressDialog] { progressDialog->close({}); });
}

void FlowRecord::addAnalyzed(const QUrl& url) {
  std::lock_guard lock(m_mutex);
  m_analyzed.push_back(url);
}

std::vector<QUrl> FlowRecord::analyzedFiles() const {
  std::lock_guard lock(m_mutex);
  return m_analyzed;
}

void RecordingFlow::configureBarButtonItem(QAbstractButton* item, VelunoraButton* button, bool) {
  item->setText(button ? button->title : QString());
  const Image icon = button ? Helper::image(button->icon) : Image();
  const QColor tint = CurrentValues::colour(ColorConfiguration::Role::TopBarForeground);
  item->setIcon(icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon.rendered(tint))));
  QPalette palette = item->palette();
  palette.setColor(QPalette::ButtonText, tint);
  item->setPalette(palette);
}

void RecordingFlow::updateBarAppearance(bool transparent) {
  m_record->barTransparent = transparent;
  // As the flow container themes it: black at 30 % with white items over the camera image.
  if (transparent) {
    navigationBar()->setColors(QColor(0, 0, 0, 77), Qt::white);
  } else {
    navigationBar()->setColors(CurrentValues::colour(ColorConfiguration::Role::TopBarBackground),
                               CurrentValues::colour(ColorConfiguration::Role::TopBarForeground));
  }
}

void TraceRecordingCore::libWriteTrace(int level, const std::string& text) {
  {
    std::lock_guard lock(m_mutex);
    m_traces.append(QString::fromStdString(text));
  }
  FaultingCore::libWriteTrace(level, text);
}

QStringList TraceRecordingCore::traces(const QString& part) const {
  std::lock_guard lock(m_mutex);
  return m_traces.filter(part);
}

void ScanScreenTest::SetUpTestSuite() {
  UiHarness::SetUpTestSuite();
  WorkerBatch::start();  // the process-long worker; it parks on each test's clock
}

void ScanScreenTest::SetUp() {
  UiHarness::SetUp();
  m_realCore = &useRealCore();
  m_realCore->libSetClipingModelPath(std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx");
  m_realCore->libInitScanStapel();
  m_traceCore = std::make_unique<TraceRecordingCore>(*m_realCore);
  CoreApi::setCurrentForTest(m_traceCore.get());
  LivePipeline::resetForTest();
  ImageManager::resetForTest();
  CurrentValues::resetForTest();
  CurrentValues::currentScanFilter = 3;  // original colours: the filter's own cost is not the subject
  WorkerBatch::setErrorCount(0);
  DeviceConfigBridge::shared().bAutomatischAusloesen = true;
  CameraAuthorization::resetForTest();
  qApp->setProperty(CameraAuthorization::kUsageDescriptionKey, "Scans your documents");
  ScanScreenServices::current() = ScanScreenServices();
  m_camera = std::make_shared<ScriptedCamera>(std::vector<cv::Mat>{pagePhoto(720, 960)}, 33);
  DefaultCamera::setFactoryForTest([camera = m_camera] { return camera; });
  runUntilIdle();
}

void ScanScreenTest::TearDown() {
  if (m_flow) {
    delete m_flow.data();
  }
  m_camera->stop();
  WorkerBatch::requestClear();
  UiHarness::advance(WorkerBatch::kPassMs);
  runUntilIdle();
  DefaultCamera::setFactoryForTest(nullptr);
  ScanScreenServices::current() = ScanScreenServices();
  CameraAuthorization::resetForTest();
  CoreApi::setCurrentForTest(m_realCore);
  LivePipeline::resetForTest();
  ImageManager::resetForTest();
  CurrentValues::resetForTest();
  UiHarness::TearDown();
  m_traceCore.reset();
  m_config.reset();
}

ViewControllerScan* ScanScreenTest::startFlow(BaseScannerConfiguration* config, bool photoPayment) {
  if (!config) {
    m_config = std::make_unique<DocumentScannerConfiguration>();
    config = m_config.get();
  }
  CurrentValues::publish(config);
  CurrentValues::setPhotoPaymentMode(photoPayment);
  auto* scan = new ViewControllerScan(false, false, nullptr);
  m_flow = new RecordingFlow(scan, config, &m_record);
  presentOverWindow(m_flow);
  runUntilIdle();
  return scan;
}

ViewControllerScan* ScanScreenTest::startFromEditScreen(bool rescan) {
  m_config = std::make_unique<DocumentScannerConfiguration>();
  CurrentValues::publish(m_config.get());
  m_editScreen = new RecordingEditScreen();
  m_flow = new RecordingFlow(m_editScreen, m_config.get(), &m_record);
  presentOverWindow(m_flow);
  auto* scan = new ViewControllerScan(rescan, !rescan, m_editScreen);
  m_flow->push(scan, false);
  runUntilIdle();
  return scan;
}

void ScanScreenTest::advance(qint64 ms) {
  constexpr qint64 kStepMs = 10;
  for (qint64 done = 0; done < ms; done += kStepMs) UiHarness::advance(std::min(kStepMs, ms - done));
}

qint64 ScanScreenTest::advanceUntil(const std::function<bool()>& done, qint64 limitMs) {
  qint64 elapsed = 0;
  while (!done()) {
    if (elapsed > limitMs) return limitMs + 1;
    advance(10);
    elapsed += 10;
  }
  return elapsed;
}

void ScanScreenTest::settleFinishing() {
  for (int step = 0; step < 40; ++step) advance(50);
}

}  // namespace scan_test
