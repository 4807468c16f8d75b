// The payment-code search on a live camera frame as the frame delegate hands it over (BGRA, read in
// place): a frame without a code costs both passes (the frame as it is, then its inverted luminance),
// a frame with a code usually only the first. Frames: a sample photo of a page letterboxed into
// 1280 x 720, and a drawn invoice photographed with an EPC code at the same size. Goal: at most
// 30 ms for a frame without a code at 1280 x 720.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/CameraFrame.h"
#include "platform/barcode/QrCodeReader.h"
#include "platform/barcode/tests/QrCodeImage.h"

namespace {

void readFrame(benchmark::State& state, const cv::Mat& frame, size_t expectedCodes) {
  if (frame.empty()) {
    state.SkipWithError("sample photo missing");
    return;
  }
  std::vector<std::string> texts;
  for (auto _ : state) {
    std::string error;
    if (!QrCodeReader::read(QrCodeReader::view(frame), texts, &error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(texts.data());
  }
  if (texts.size() != expectedCodes) state.SkipWithError("unexpected number of codes");
}

void BM_FrameWithoutCode(benchmark::State& state) {
  readFrame(state, CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))), 0);
}
BENCHMARK(BM_FrameWithoutCode)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_FrameWithEpcCode(benchmark::State& state) {
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  readFrame(state, qr_test::photographedInvoice(epc, 1280, 720), 1);
}
BENCHMARK(BM_FrameWithEpcCode)->Unit(benchmark::kMillisecond);

}  // namespace
