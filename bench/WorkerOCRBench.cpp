// Text recognition of photographed pages: the worker's whole path for one page (recognition, then
// the lines through the core's word feed and the page text written) beside the recogniser alone, the
// recognition every host job runs, on the same sample photos (examples/photos, at half size: 1500 x
// 2000) in the same run. Each runs on 1 thread and on as many as the machine has, every thread with
// its own engine as in the library. Pages per minute: 60 x items_per_second (all threads together).
#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/CoreShutdown.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/interface/velunora.h"
#include "platform/recognition/TextRecognizer.h"
#include "ui/shared/WorkerOCR.h"

namespace {

const std::vector<cv::Mat>& samplePhotos() {
  static const std::vector<cv::Mat> photos = [] {
    std::vector<cv::Mat> loaded;
    for (int n = 1; n <= 5; ++n) {
      cv::Mat photo = cv::imread(std::string(VELUNORA_EXAMPLES_DIR) + "/photos/page-" + std::to_string(n) + ".jpg",
                                 cv::IMREAD_REDUCED_COLOR_2);
      if (!photo.empty()) loaded.push_back(photo);
    }
    return loaded;
  }();
  return photos;
}

bool readyCore(benchmark::State& state) {
  static std::unique_ptr<CTempFolder> folder;
  static bool ready = false;
  if (!folder) {
    folder = std::make_unique<CTempFolder>("velunora-ocrbench");
    ready = libInitSDK(folder->Path().c_str(), 11000);
    std::atexit(CoreShutdown);
  }
  if (!ready) state.SkipWithError("the core did not start");
  if (samplePhotos().empty()) state.SkipWithError("no sample photos");
  return ready && !samplePhotos().empty();
}

void countPages(benchmark::State& state) { state.SetItemsProcessed(state.iterations()); }

// Every thread writes its own page number, so that pages of threads never mix.
void BM_WorkerPage(benchmark::State& state) {
  if (!readyCore(state)) return;
  const std::vector<cv::Mat>& photos = samplePhotos();
  const uint32_t page = static_cast<uint32_t>(state.thread_index()) + 1;
  size_t next = static_cast<size_t>(state.thread_index());
  for (auto _ : state) {
    if (!WorkerOCR::runDetection(photos[next++ % photos.size()], page)) state.SkipWithError("a page was not written");
  }
  countPages(state);
}
BENCHMARK(BM_WorkerPage)->Threads(1)->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_RecogniserAlone(benchmark::State& state) {
  if (!readyCore(state)) return;
  const std::vector<cv::Mat>& photos = samplePhotos();
  CTextRecognizer recognizer;
  std::vector<SRecognisedLine> lines;
  size_t next = static_cast<size_t>(state.thread_index());
  for (auto _ : state) {
    if (!recognizer.Recognize(photos[next++ % photos.size()], lines)) state.SkipWithError(recognizer.sLastError());
  }
  countPages(state);
}
BENCHMARK(BM_RecogniserAlone)->Threads(1)->Threads(static_cast<int>(std::thread::hardware_concurrency()))
    ->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
