// The live path of one camera frame as the scan screen runs it, on one core: the frame delegate (gate,
// packed-frame check, the core's page detection, the new current quadrilateral), the re-arm of the
// gate, and the overlay's refresh (stabiliser and the polygon in preview coordinates, the start of its
// redraw). Beside it, in the same run and on the same frames, the core's live detection alone through
// the same seam. In photo-payment mode each frame is first searched for a payment code as the scan
// screen does (one pass a frame). Frames: a sample photo of a page, letterboxed into 1280 x 720 and
// 1920 x 1080 BGRA camera frames. Frames per second are the items per second. Goal: at least 60 at
// 1280 x 720.
#include <QApplication>

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/CameraFrame.h"
#include "bench/QtCoreOnce.h"
#include "core/interface/velunora.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/ManualClock.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"
#include "ui/scan/CameraDataOutputDelegate.h"
#include "ui/scan/ViewDetectionRect.h"

namespace {

const std::string kModelPath = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";

class NoScreen : public CalcClipingImageDelegate {
 public:
  void didCalcClipingImage() override {}
  void paymentCodeFound(const QString&, bool) override {}
};

// One process-wide core and Qt application, made by the first benchmark that needs them.
bool ReadyCore(benchmark::State& state) {
  static const bool ready = std::filesystem::exists(kModelPath) && StartQtAndCoreOnce("LivePipelineBench") &&
                            (libSetClipingModelPath(kModelPath.c_str()), true);
  cv::setNumThreads(1);
  if (!ready) state.SkipWithError("no core: the edge model or the start-up failed");
  return ready;
}

// Arguments: frame width, height.
void wholeLivePath(benchmark::State& state, bool photoPayment) {
  if (!ReadyCore(state)) return;
  const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  ManualClock clock;
  Clock::setCurrentForTest(&clock);
  NoScreen screen;
  PhotoPaymentConfiguration payment;
  CurrentValues::resetForTest();
  if (photoPayment) {
    CurrentValues::publish(&payment);
    CurrentValues::setPhotoPaymentMode(true);
  }
  CameraDataOutputDelegate delegate(
      &screen, [](const cv::Mat& pixels, QrCodeReader::Passes passes) { return GiroCode::analyze(pixels, passes); });
  ViewDetectionRect overlay;
  overlay.setGeometry(0, 0, 375, 500);
  LivePipeline::setPreviewMapping({375 / 312.0, 500 / 416.0, QPointF()});
  LivePipeline::captureProgress = 0;
  overlay.start(true);
  int found = 0;
  for (auto _ : state) {
    delegate.captureOutput(frame);
    found += LivePipeline::detectionCode == 2;
    QCoreApplication::sendPostedEvents();  // the re-arm's hop to the main queue
    clock.advance(CameraDataOutputDelegate::kRearmDelayMs);
    overlay.animationDidStop(true);        // the morph's end: the overlay's refresh
    QCoreApplication::sendPostedEvents();  // its redraw, starting the next morph
  }
  overlay.cancel();
  CurrentValues::resetForTest();
  Clock::setCurrentForTest(nullptr);
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

void BM_WholeLivePath(benchmark::State& state) { wholeLivePath(state, false); }
BENCHMARK(BM_WholeLivePath)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_WholeLivePathPhotoPayment(benchmark::State& state) { wholeLivePath(state, true); }
BENCHMARK(BM_WholeLivePathPhotoPayment)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_DetectionAlone(benchmark::State& state) {
  if (!ReadyCore(state)) return;
  const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  CoreCorners corners;
  int found = 0;
  for (auto _ : state) {
    found += CoreApi::current().libLoadAndCalcClipingColor(frame.data, frame.cols, frame.rows, &corners, true);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DetectionAlone)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
