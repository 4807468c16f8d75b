#include <atomic>
#include <mutex>
#include <optional>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "platform/barcode/QrFrameStream.h"
#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/runtime/Dispatch.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/tests/LivePipelineFixture.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace {

using scan_test::emptyDesk;
using scan_test::pagePhoto;

// The scan screen's side: counts what the frame delegate reports.
class ScreenLog : public CalcClipingImageDelegate {
 public:
  void didCalcClipingImage() override { ++detections; }
  void paymentCodeFound(const QString& json, bool vibrate) override {
    std::lock_guard lock(mutex);
    codes.push_back(json.toStdString() + (vibrate ? " vibrate" : ""));
  }
  std::atomic<int> detections{0};
  std::mutex mutex;
  std::vector<std::string> codes;
};

// The frames the core's live detection was given: size, and whether each row's first pixel is where a
// packed frame has it (rows of the test frames start with their row number in blue).
class DetectionLog : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  bool libLoadAndCalcClipingColor(const uint8_t* frame, int width, int height, CoreCorners* corners,
                                  bool bgra) override {
    bool packedRows = true;
    for (int row = 0; row < height; ++row) packedRows &= frame[size_t(row) * width * 4] == row % 251;
    {
      std::lock_guard lock(mutex);
      calls.push_back({width, height, packedRows, bgra});
    }
    return FaultingCore::libLoadAndCalcClipingColor(frame, width, height, corners, bgra);
  }
  struct Call {
    int width;
    int height;
    bool packedRows;
    bool bgra;
  };
  size_t callCount() {
    std::lock_guard lock(mutex);
    return calls.size();
  }
  std::mutex mutex;
  std::vector<Call> calls;
};

// Marks each row's first pixel with the row number, as DetectionLog reads it.
cv::Mat numberRows(cv::Mat frame) {
  for (int row = 0; row < frame.rows; ++row) frame.at<cv::Vec4b>(row, 0)[0] = static_cast<uint8_t>(row % 251);
  return frame;
}

class CameraDataOutputDelegateTest : public scan_test::LivePipelineTest {
 public:
  void SetUp() override {
    LivePipelineTest::SetUp();
    log = std::make_unique<DetectionLog>(realCore());
    CoreApi::setCurrentForTest(log.get());
    delegate = std::make_unique<CameraDataOutputDelegate>(
        &screen, [this](const cv::Mat& frame, QrCodeReader::Passes passes) {
          return readCode ? readCode(frame, passes) : paymentCode;
        });
  }
  void TearDown() override {
    runUntilIdle();
    delegate.reset();
    LivePipelineTest::TearDown();
    log.reset();
  }

  // As the camera does: on a thread of its own.
  void frameFromCamera(const cv::Mat& frame) {
    Dispatch::global([this, frame] { delegate->captureOutput(frame); });
    runUntilIdle();
  }

  ScreenLog screen;
  std::unique_ptr<DetectionLog> log;
  std::unique_ptr<CameraDataOutputDelegate> delegate;
  // The code reader's answer: readCode's when set, else paymentCode.
  std::optional<QString> paymentCode;
  CameraDataOutputDelegate::PaymentCodeReader readCode;
};

// The texts of the codes that the frame's pass finds, the first as the payment "JSON".
std::optional<QString> firstCodeText(const cv::Mat& frame, QrCodeReader::Passes passes) {
  std::vector<std::string> texts;
  if (!QrCodeReader::read(QrCodeReader::view(frame), texts, nullptr, passes) || texts.empty()) return std::nullopt;
  return QString::fromStdString(texts.front());
}

TEST_F(CameraDataOutputDelegateTest, OneFrameAtATimeAndTheNextNoSoonerThan100MsAfterIt) {
  const cv::Mat frame = numberRows(pagePhoto(480, 640));
  log->blockCall("libLoadAndCalcClipingColor", 50);
  frameFromCamera(frame);  // held in the core until 50 ms
  ASSERT_EQ(log->callCount(), 1u);
  delegate->captureOutput(frame);  // dropped while the first is in the core
  advance(50);
  EXPECT_EQ(screen.detections.load(), 1);
  EXPECT_TRUE(delegate->pauseCalcCliping.load());
  log->blockCall("libLoadAndCalcClipingColor", 0);

  advance(99);
  frameFromCamera(frame);  // dropped: 99 ms after the frame's end
  EXPECT_EQ(log->callCount(), 1u);
  advance(1);
  EXPECT_FALSE(delegate->pauseCalcCliping.load());
  frameFromCamera(frame);
  EXPECT_EQ(log->callCount(), 2u);

  advance(CameraDataOutputDelegate::kRearmDelayMs);
  delegate->paused = true;
  frameFromCamera(frame);  // dropped, and nothing re-arms it
  EXPECT_EQ(log->callCount(), 2u);
  EXPECT_EQ(clock().pendingTimers(), 0);
  EXPECT_FALSE(delegate->pauseCalcCliping.load());
}

TEST_F(CameraDataOutputDelegateTest, EachProcessedFrameReplacesTheQuadrilateralAndTellsTheScreen) {
  frameFromCamera(numberRows(pagePhoto(480, 640)));
  EXPECT_EQ(LivePipeline::detectionCode.load(), 2);
  const CutRaute found = ImageManager::cutRaute();
  EXPECT_FALSE(found.isEmpty());
  // Reference frame, corner 0 top-right: the sheet spans about the middle 62 % of the width.
  EXPECT_GT(found.ap[0].x, 220);
  EXPECT_LT(found.ap[3].x, 90);
  EXPECT_EQ(screen.detections.load(), 1);

  advance(CameraDataOutputDelegate::kRearmDelayMs);
  frameFromCamera(emptyDesk(480, 640));
  EXPECT_EQ(LivePipeline::detectionCode.load(), 3);
  EXPECT_TRUE(ImageManager::cutRaute() == CutRaute());
  EXPECT_EQ(screen.detections.load(), 2);

  // While a capture runs the core still sees each accepted frame; the pipeline's state stays.
  advance(CameraDataOutputDelegate::kRearmDelayMs);
  LivePipeline::captureProgress = 6;
  frameFromCamera(numberRows(pagePhoto(480, 640)));
  EXPECT_EQ(log->callCount(), 3u);
  EXPECT_EQ(LivePipeline::detectionCode.load(), 3);
  EXPECT_TRUE(ImageManager::cutRaute() == CutRaute());
  EXPECT_EQ(screen.detections.load(), 2);
  EXPECT_TRUE(delegate->pauseCalcCliping.load());  // re-armed as any processed frame
}

TEST_F(CameraDataOutputDelegateTest, PaddedRowsReachTheCoreAsPackedPixels) {
  // 1080 pixels with 64 bytes of padding per row: 4 x 1080 + 64 bytes, which read as packed rows would be
  // 1096 pixels wide.
  const int width = 1080;
  const int height = 720;
  const size_t bytesPerRow = 4 * width + 64;
  std::vector<uint8_t> storage(bytesPerRow * height, 0xEE);
  cv::Mat padded(height, width, CV_8UC4, storage.data(), bytesPerRow);
  numberRows(pagePhoto(width, height)).copyTo(padded);
  ASSERT_EQ(padded.data, storage.data());
  frameFromCamera(padded);
  ASSERT_EQ(log->callCount(), 1u);
  EXPECT_EQ(log->calls[0].width, 1080);
  EXPECT_EQ(log->calls[0].height, 720);
  EXPECT_TRUE(log->calls[0].packedRows);
  EXPECT_TRUE(log->calls[0].bgra);
  EXPECT_EQ(LivePipeline::detectionCode.load(), 2);  // a landscape frame is turned upright by the core
}

TEST_F(CameraDataOutputDelegateTest, PhotoPaymentFramesAreReadForACodeFirst) {
  CurrentValues::setPhotoPaymentMode(true);
  paymentCode = QString("{\"IBAN\": \"DE00\"}");
  frameFromCamera(pagePhoto(480, 640));
  EXPECT_EQ(screen.codes, std::vector<std::string>{"{\"IBAN\": \"DE00\"} vibrate"});
  EXPECT_EQ(log->callCount(), 0u);  // no corners for this frame
  EXPECT_EQ(screen.detections.load(), 0);
  EXPECT_TRUE(delegate->pauseCalcCliping.load());

  paymentCode.reset();
  advance(CameraDataOutputDelegate::kRearmDelayMs);
  frameFromCamera(pagePhoto(480, 640));
  EXPECT_EQ(log->callCount(), 1u);
  EXPECT_EQ(screen.detections.load(), 1);

  // Outside photo payment no code is looked for.
  CurrentValues::setPhotoPaymentMode(false);
  paymentCode = QString("{}");
  advance(CameraDataOutputDelegate::kRearmDelayMs);
  frameFromCamera(pagePhoto(480, 640));
  EXPECT_EQ(screen.codes.size(), 1u);
  EXPECT_EQ(log->callCount(), 2u);
}

// Each live frame costs one read: a dark code is found in the first frame, a light code on a dark
// ground within a few frames of a steady stream.
TEST_F(CameraDataOutputDelegateTest, CodesInASteadyStreamOfFramesAreFoundWithinAFewFrames) {
  CurrentValues::setPhotoPaymentMode(true);
  readCode = firstCodeText;
  cv::Mat dark, inverted, light;
  cv::cvtColor(qr_test::codeImage("dark"), dark, cv::COLOR_GRAY2BGRA);
  cv::bitwise_not(qr_test::codeImage("light"), inverted);
  cv::cvtColor(inverted, light, cv::COLOR_GRAY2BGRA);
  frameFromCamera(dark);
  EXPECT_EQ(screen.codes, std::vector<std::string>{"dark vibrate"});

  int frames = 0;
  while (screen.codes.size() < 2 && frames < 3 * QrFrameStream::kInvertedEvery) {
    advance(CameraDataOutputDelegate::kRearmDelayMs);
    frameFromCamera(light);
    ++frames;
  }
  EXPECT_EQ(screen.codes.back(), "light vibrate");
  EXPECT_LE(frames, QrFrameStream::kInvertedEvery);
}

TEST_F(CameraDataOutputDelegateTest, FramesWithoutPixelsOpenTheGateAtOnce) {
  for (const cv::Mat& frame : {cv::Mat(), cv::Mat(4, 4, CV_16UC4)}) {
    frameFromCamera(frame);
    EXPECT_FALSE(delegate->pauseCalcCliping.load());
  }
  EXPECT_EQ(log->callCount(), 0u);
  EXPECT_EQ(clock().pendingTimers(), 0);
}

}  // namespace
