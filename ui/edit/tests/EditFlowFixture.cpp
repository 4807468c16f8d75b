#include "ui/edit/tests/EditFlowFixture.h"

#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include "ui/edit/ViewControllerEditImage.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LivePipeline.h"

namespace edit_test {

void EditFlowTest::SetUp() {
  PageStackTest::SetUp();
  config = std::make_unique<DocumentScannerConfiguration>();
  LivePipeline::resetForTest();
}

void EditFlowTest::TearDown() {
  if (flow) delete flow.data();
  runUntilIdle();
  LivePipeline::resetForTest();
  PageStackTest::TearDown();
  config.reset();
}

void EditFlowTest::startFlow(int64_t source, const std::function<void(ViewControllerEditImage*)>& configure) {
  config->source = source;
  CurrentValues::publish(config.get());
  edit = new ViewControllerEditImage;
  if (configure) configure(edit);
  if (CurrentValues::isCameraSource()) {
    auto* scan = new Screen;
    scan->setObjectName("scan");
    flow = new TestFlow(config.get(), &events);
    flow->push(scan, false);
    presentOverWindow(flow);
    flow->push(edit, false);
  } else {
    flow = new TestFlow(config.get(), &events);
    flow->push(edit, false);
    presentOverWindow(flow);
  }
  runUntilIdle();
}

QUrl EditFlowTest::writeFile(const QString& name, const QByteArray& bytes) {
  QFile file(files.filePath(name));
  EXPECT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  return QUrl::fromLocalFile(file.fileName());
}

QByteArray EditFlowTest::pageJpeg(int page) {
  const std::vector<uint8_t> jpeg = plainPageJpeg(stackPageSize(page));
  return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
}

QByteArray EditFlowTest::pageImage(int page, const char* extension) {
  const QSize size = stackPageSize(page);
  std::vector<uint8_t> bytes;
  cv::imencode(extension, cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar(120, 160, 200)), bytes);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

}  // namespace edit_test
