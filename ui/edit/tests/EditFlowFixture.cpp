/*
 * Sets up and drives the edit-screen flow for the screen tests. SetUp installs factories that
 * record each other-module screen's name in events and return a plain Screen of that name.
 * startFlow builds the flow on the stack as loaded, with recording delegates, and pushes the edit
 * screen. TearDown deletes any remaining flow, clears the factories and only then drops the
 * configuration the flow points at. The file and image helpers feed stacks and imports.
 */
#include "ui/edit/tests/EditFlowFixture.h"

#include <QFile>

#include <opencv2/imgcodecs.hpp>

#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/tests/FlowReports.h"

namespace edit_test {

namespace {

// The screen's object name is the label, so tests can find it as well as see it in events.
Screen* standIn(QStringList* events, const QString& name) {
  events->append(name);
  auto* screen = new Screen;
  screen->setObjectName(name);
  return screen;
}

}  // namespace

void EditFlowTest::SetUp() {
  PageStackTest::SetUp();
  config = std::make_unique<DocumentScannerConfiguration>();
  LivePipeline::resetForTest();
  EditScreenFactories::setScan([this](bool rescan, bool addPage, InternalScanPageDelegate*) {
    // rescan takes precedence over addPage when both are set.
    return standIn(&events, rescan ? "scan rescan" : addPage ? "scan add" : "scan");
  });
  EditScreenFactories::setCropping([this](CropDelegate*) { return standIn(&events, "crop"); });
  EditScreenFactories::setArrangement([this](PageArrangementDelegate*, bool confirmation) {
    return standIn(&events, confirmation ? "arrange confirm" : "arrange");
  });
}

void EditFlowTest::TearDown() {
  // flow is a QPointer, null when the test already deleted it.
  if (flow) delete flow.data();
  runUntilIdle();
  // Emptied, so no factory lambda holding this outlives the fixture.
  EditScreenFactories::setScan({});
  EditScreenFactories::setCropping({});
  EditScreenFactories::setArrangement({});
  LivePipeline::resetForTest();
  PageStackTest::TearDown();
  // Last, after the flow that held a raw pointer to the configuration is gone.
  config.reset();
}

void EditFlowTest::startFlow(int64_t source, const std::function<void(ViewControllerEditImage*)>& configure) {
  config->source = source;
  // Sources 0 and 4 are camera flows and get a "scan" root screen below the edit screen.
  const bool camera = source == 0 || source == 4;
  Screen* root = nullptr;
  if (camera) {
    root = new Screen;
    root->setObjectName("scan");
  }
  flow = new NavigationControllerVelunora(root);
  flow->scanConfig = config.get();
  flow->scanDelegate = std::make_shared<RecordingScanDelegate>(&events);
  flow->photoPaymentDelegate = std::make_shared<RecordingPaymentDelegate>(&events);
  CurrentValues::setPhotoPaymentMode(photoPayment);
  flow->configure();
  edit = new ViewControllerEditImage;
  if (configure) configure(edit);
  if (camera) {
    presentOverWindow(flow);
    // Camera flows are presented first and the edit screen pushed over the scan root. Other flows
    // push first, so the edit screen is the root when shown.
    flow->push(edit, false);
  } else {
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
  // The encoded bytes are copied into a QByteArray.
  return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
}

QByteArray EditFlowTest::pageImage(int page, const char* extension) {
  const QSize size = stackPageSize(page);
  std::vector<uint8_t> bytes;
  // A plain colour image of the page's size; OpenCV picks the format from the extension.
  cv::imencode(extension, cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar(120, 160, 200)), bytes);
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

void EditFlowTest::loadSamplePhotos(std::initializer_list<const char*> photos) {
  realCore().libInitScanStapel();
  for (const char* photo : photos) {
    std::vector<uint8_t> jpeg;
    // Read at half size, as the header states.
    const cv::Mat page = cv::imread(std::string(VELUNORA_RESOURCE_DIR) + "/../examples/photos/" + photo,
                                    cv::IMREAD_REDUCED_COLOR_2);
    ASSERT_FALSE(page.empty()) << photo;
    cv::imencode(".jpg", page, jpeg);
    ASSERT_TRUE(realCore().libLoadOrgJPEGFile(jpeg));
    // Default corners, so each page is kept whole as the header describes.
    ASSERT_TRUE(realCore().libCut(CoreCorners()));
  }
  // Page 1 current afterwards, without a forced reload.
  realCore().libGoToPage(1, false);
}

}  // namespace edit_test
