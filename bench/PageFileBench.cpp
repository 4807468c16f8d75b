// Encoding and storing a full page: G4 for black-and-white pages, JPEG for colour pages, both
// written as page files into the temporary folder.
#include <benchmark/benchmark.h>
#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <string>

#include <unistd.h>
#include "core/image/ScannedPageContainer.h"
#include "core/image/TiffEncoderT6.h"
#include "core/image/testing/DrawnPages.h"

namespace {

// An A4 page at 300 dpi.
const cv::Size kA4(2480, 3508);

// A page file in /tmp for one benchmark, removed afterwards.
struct STempPageFile {
  std::string sPath = "/tmp/velunora-bench-" + std::to_string(getpid()) + ".dat";
  ~STempPageFile() { std::remove(sPath.c_str()); }
};

cv::Mat BlackWhiteA4() {
  cv::Mat grey;
  cv::cvtColor(DrawTextPage(kA4), grey, cv::COLOR_BGR2GRAY);
  cv::threshold(grey, grey, 128, 255, cv::THRESH_BINARY);
  return grey;
}

void BM_G4EncodeA4(benchmark::State& state) {
  const cv::Mat page = BlackWhiteA4();
  TiffEncoderT6 encoder;
  std::vector<uint8_t> out;
  for (auto _ : state) {
    encoder.EncodeToMemory(page, 300, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["bytes"] = static_cast<double>(out.size());
}
BENCHMARK(BM_G4EncodeA4)->Unit(benchmark::kMillisecond);

void BM_WriteColourPageFileA4(benchmark::State& state) {
  const cv::Mat page = DrawTextPage(kA4);
  STempPageFile file;
  CScannedPageContainer container;
  for (auto _ : state) benchmark::DoNotOptimize(container.WritePage(file.sPath.c_str(), true, page, -1, 300, 300));
}
BENCHMARK(BM_WriteColourPageFileA4)->Unit(benchmark::kMillisecond);

void BM_ReadBlackWhitePageA4(benchmark::State& state) {
  STempPageFile file;
  CScannedPageContainer container;
  container.WritePage(file.sPath.c_str(), true, BlackWhiteA4(), eColorModeBlackWhite, 300, 300);
  cv::Mat image;
  for (auto _ : state) benchmark::DoNotOptimize(container.ReadPage(file.sPath.c_str(), true, image));
}
BENCHMARK(BM_ReadBlackWhitePageA4)->Unit(benchmark::kMillisecond);

}  // namespace
