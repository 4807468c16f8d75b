/*
 * Builds the synthetic camera frames that the live-pipeline tests feed in, and runs each test on
 * the real core, with the edge model loaded and its scan stack initialised, behind a
 * trace-recording wrapper installed as the current core. TearDown first drains pending work, then
 * puts the real core back before resetting the pipeline, image manager and current values, so no
 * module-wide state carries over into the next test.
 */
#include "ui/scan/tests/LivePipelineFixture.h"

#include <opencv2/imgproc.hpp>

#include <vector>

#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace scan_test {

// cv::Mat takes rows first, so height comes before width here.
cv::Mat emptyDesk(int width, int height) { return cv::Mat(height, width, CV_8UC4, cv::Scalar(60, 80, 95, 255)); }

cv::Mat pagePhoto(int width, int height) {
  cv::Mat photo = emptyDesk(width, height);
  const float shorter = static_cast<float>(std::min(width, height));
  const cv::Point2f centre(width / 2.0f, height / 2.0f);
  // A4 upright; in a landscape photo a shorter sheet, so that it stays inside.
  const float sheetHeight = shorter * 0.62f * 1.414f * (height >= width ? 1 : 0.6f);
  // Worked example: 480 x 640 (portrait) gives shorter 480, so the sheet is 297.6 wide and 297.6 *
  // 1.414 ≈ 420.8 high; 1080 x 720 (landscape) gives 446.4 wide and 446.4 * 1.414 * 0.6 ≈ 378.7
  // high, which stays inside 720.
  const cv::RotatedRect sheet(centre, cv::Size2f(shorter * 0.62f, sheetHeight), 3.0f);
  cv::Point2f corners[4];
  sheet.points(corners);
  const std::vector<cv::Point> polygon(corners, corners + 4);
  cv::fillConvexPoly(photo, polygon, cv::Scalar(235, 238, 240, 255), cv::LINE_AA);
  // Dark lines every shorter / 25 pixels across the middle half: for 480 that is a step of 19.2
  // over 240 pixels, giving 13 lines.
  for (float y = centre.y - shorter * 0.25f; y < centre.y + shorter * 0.25f; y += shorter / 25) {
    cv::line(photo, cv::Point2f(centre.x - shorter * 0.2f, y), cv::Point2f(centre.x + shorter * 0.18f, y),
             cv::Scalar(30, 30, 30, 255), 2);
  }
  return photo;
}

void TraceRecordingCore::libWriteTrace(int level, const std::string& text) {
  {
    // Only the append is under the lock, so traces() can be read from the test thread while the
    // worker writes; forwarding to the inner core happens outside it.
    std::lock_guard lock(m_mutex);
    m_traces.append(QString::fromStdString(text));
  }
  FaultingCore::libWriteTrace(level, text);
}

QStringList TraceRecordingCore::traces(const QString& part) const {
  std::lock_guard lock(m_mutex);
  return m_traces.filter(part);
}

void LivePipelineTest::SetUp() {
  UiHarness::SetUp();
  m_realCore = &useRealCore();
  m_realCore->libSetClipingModelPath(std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx");
  m_realCore->libInitScanStapel();
  m_faulting = std::make_unique<TraceRecordingCore>(*m_realCore);
  // The wrapper becomes the current core only after the real one is fully initialised.
  CoreApi::setCurrentForTest(m_faulting.get());
  LivePipeline::resetForTest();
  ImageManager::resetForTest();
  CurrentValues::resetForTest();
}

void LivePipelineTest::TearDown() {
  runUntilIdle();
  // The real core is made current again before m_faulting is destroyed at the end, so the current
  // core never points at a freed wrapper.
  CoreApi::setCurrentForTest(m_realCore);
  LivePipeline::resetForTest();
  ImageManager::resetForTest();
  CurrentValues::resetForTest();
  UiHarness::TearDown();
  m_faulting.reset();
}

}  // namespace scan_test
