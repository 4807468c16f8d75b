// The page views of the edit and filter screens against the core calls they wrap, in the same run on
// the same pages: from a swipe to the next page's image on screen (the page change, the full-size image
// fetched, decoded and shown) beside libGoToPage alone; and from choosing a filter to the filtered
// image on screen beside libConvert alone, on a 3000 x 4000 page. Real clock, offscreen Qt.
#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <string>
#include <vector>

#include "bench/QtCoreOnce.h"
#include "core/interface/velunora.h"
#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ImageView.h"
#include "ui/edit/ViewControllerFilter.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/shared/ImageManager.h"

namespace {

constexpr int kPages = 4;

// The sample photo of a page stretched to width x height, as a JPEG.
std::vector<uint8_t> PageJpeg(int width, int height) {
  cv::Mat photo = cv::imread(std::string(VELUNORA_EXAMPLES_DIR) + "/photos/page-1.jpg");
  std::vector<uint8_t> jpeg;
  if (photo.empty()) return jpeg;
  cv::resize(photo, photo, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);
  cv::imencode(".jpg", photo, jpeg);
  return jpeg;
}

// A fresh stack of kPages pages of width x height in the run's core.
bool ReadyStack(benchmark::State& state, int width, int height) {
  const bool ready = StartQtAndCoreOnce("PageViewBench");
  const std::vector<uint8_t> jpeg = PageJpeg(width, height);
  bool stacked = ready && !jpeg.empty() && libInitScanStapel();
  for (int page = 0; stacked && page < kPages; ++page) {
    stacked = libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size()));
  }
  if (stacked) stacked = libGoToPage(1, false);
  if (!stacked) state.SkipWithError("no core or no page stack");
  return stacked;
}

// Processes events until the view shows another image than before (bounded by 30 s).
bool WaitForNewImage(ViewScalableImage& view, qint64 before) {
  QElapsedTimer timer;
  timer.start();
  while (view.imageView->image().pixels().cacheKey() == before) {
    if (timer.elapsed() > 30000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Arguments: page width, height.
void BM_SwipeToNextPageShown(benchmark::State& state) {
  if (!ReadyStack(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) return;
  ViewScalableImage view;
  view.resize(390, 700);
  view.show();
  view.goToPage(1);
  WaitForNewImage(view, 0);
  SwipeDirection direction = SwipeDirection::Left;
  for (auto _ : state) {
    // Back and forth between pages 1 and 2.
    const qint64 before = view.imageView->image().pixels().cacheKey();
    view.didSwipe(direction);
    if (!WaitForNewImage(view, before)) state.SkipWithError("no page shown");
    direction = direction == SwipeDirection::Left ? SwipeDirection::Right : SwipeDirection::Left;
  }
}
BENCHMARK(BM_SwipeToNextPageShown)->Args({1500, 2000})->Args({3000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoreGoToPageAlone(benchmark::State& state) {
  if (!ReadyStack(state, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)))) return;
  int page = 1;
  for (auto _ : state) {
    page = page == 1 ? 2 : 1;
    if (!libGoToPage(page, false)) state.SkipWithError("libGoToPage failed");
  }
}
BENCHMARK(BM_CoreGoToPageAlone)->Args({1500, 2000})->Args({3000, 4000})->Unit(benchmark::kMillisecond)->UseRealTime();

// Alternating two filters, so every choice changes the page.
constexpr int kFilters[] = {static_cast<int>(ImageManager::Filter::Gray), static_cast<int>(ImageManager::Filter::Text)};

void BM_FilterChangeShown(benchmark::State& state) {
  if (!ReadyStack(state, 3000, 4000)) return;
  ViewControllerFilter filter(nullptr);
  filter.resize(390, 844);
  filter.show();
  filter.loadViewIfNeeded();
  WaitForNewImage(*filter.imageView, 0);
  int next = 0;
  for (auto _ : state) {
    const qint64 before = filter.imageView->imageView->image().pixels().cacheKey();
    filter.mSelectedColorMode = static_cast<int16_t>(kFilters[next]);
    filter.loadFilter();
    if (!WaitForNewImage(*filter.imageView, before)) state.SkipWithError("no filtered page shown");
    next = 1 - next;
  }
}
BENCHMARK(BM_FilterChangeShown)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CoreConvertAlone(benchmark::State& state) {
  if (!ReadyStack(state, 3000, 4000)) return;
  int next = 0;
  for (auto _ : state) {
    if (!libConvert(kFilters[next])) state.SkipWithError("libConvert failed");
    next = 1 - next;
  }
}
BENCHMARK(BM_CoreConvertAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
