// Cost of the road of every scanned page in the image engine: a 12-megapixel camera photo taken
// in as BGRA pixels (converted and written as a JPEG of quality 100) and the cut along four
// corners (perspective warp, page file and thumbnail). Works in a temporary data folder.
#include <string>

#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include "core/foundation/testing/TempFolder.h"
#include "core/image/ImageManager.h"

namespace {

constexpr int kPhotoWidth = 3024;
constexpr int kPhotoHeight = 4032;

cv::Mat CameraFrame() {
  cv::Mat frame(kPhotoHeight, kPhotoWidth, CV_8UC4, cv::Scalar(60, 60, 60, 255));
  const std::vector<cv::Point> sheet{{500, 400}, {2600, 500}, {2500, 3700}, {400, 3600}};
  cv::fillConvexPoly(frame, sheet, cv::Scalar(235, 235, 235, 255));
  for (int y = 600; y < 3400; y += 90) cv::line(frame, {700, y}, {2300, y + 40}, cv::Scalar(30, 30, 30, 255), 6);
  return frame;
}

void BM_CameraPhotoIntake(benchmark::State& state) {
  CTempFolder folder("velunora-intake");
  CImageManager engine;
  engine.SetAppPath(folder.Path().c_str(), folder.Path().c_str(), "");
  engine.Install();
  cv::Mat frame = CameraFrame();
  bool bReplace = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        engine.LoadOrgJPEGCamera(frame.data, 0, kPhotoWidth, kPhotoHeight, false, bReplace, 0, 0, 0, 0));
    bReplace = true;  // one page, rewritten
  }
}
BENCHMARK(BM_CameraPhotoIntake)->Unit(benchmark::kMillisecond);

void BM_CutPhoto(benchmark::State& state) {
  CTempFolder folder("velunora-intake");
  CImageManager engine;
  engine.SetAppPath(folder.Path().c_str(), folder.Path().c_str(), "");
  engine.Install();
  cv::Mat frame = CameraFrame();
  engine.LoadOrgJPEGCamera(frame.data, 0, kPhotoWidth, kPhotoHeight, false, false, 0, 0, 0, 0);
  for (auto _ : state) {
    state.PauseTiming();
    engine.LoadOrg();
    state.ResumeTiming();
    benchmark::DoNotOptimize(engine.Cut(2600, 500, 2500, 3700, 400, 3600, 500, 400));
  }
}
BENCHMARK(BM_CutPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
