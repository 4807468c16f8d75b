// The payment-code search on a camera frame as the frame delegate hands it over (BGRA, read in place),
// beside one zxing-cpp read of the same frame through the same boundary (the frame as it is, QR codes
// only, harder, turned and downscaled). A live frame gets one pass, chosen by its stream
// (QrFrameStream: as it is, and every few frames the inverted luminance instead); a still image
// without a code gets both. Frames: a sample photo of a page letterboxed into 1280 x 720 and
// 1920 x 1080, and a drawn invoice photographed with an EPC code at 1280 x 720. Goal: a live frame
// without a code at most 1.3 times one read.
#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>

#include <string>
#include <vector>

#include "bench/CameraFrame.h"
#include "platform/barcode/QrCodeReader.h"
#include "platform/barcode/QrFrameStream.h"
#include "platform/barcode/tests/QrCodeImage.h"

namespace {

// Reads the frame once per iteration, with the pass passesOf gives for that iteration.
template <typename PassesOf>
void readFrame(benchmark::State& state, const cv::Mat& frame, size_t expectedCodes, PassesOf passesOf) {
  if (frame.empty()) {
    state.SkipWithError("sample photo missing");
    return;
  }
  cv::setNumThreads(1);  // the frame thread's own work, as one zxing read is
  std::vector<std::string> texts;
  for (auto _ : state) {
    std::string error;
    if (!QrCodeReader::read(QrCodeReader::view(frame), texts, &error, passesOf()))
      state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(texts.data());
  }
  if (texts.size() != expectedCodes) state.SkipWithError("unexpected number of codes");
}

cv::Mat frameOfSize(const benchmark::State& state) {
  return CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
}

void BM_OneRead(benchmark::State& state) {
  readFrame(state, frameOfSize(state), 0, [] { return QrCodeReader::Passes::asIs; });
}
BENCHMARK(BM_OneRead)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_LiveFrameWithoutCode(benchmark::State& state) {
  QrFrameStream stream;
  readFrame(state, frameOfSize(state), 0, [&stream] { return stream.next(); });
}
BENCHMARK(BM_LiveFrameWithoutCode)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// The stream's inverted frames alone: the dearest frame of the live search.
void BM_InvertedPass(benchmark::State& state) {
  readFrame(state, frameOfSize(state), 0, [] { return QrCodeReader::Passes::inverted; });
}
BENCHMARK(BM_InvertedPass)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_StillWithoutCode(benchmark::State& state) {
  readFrame(state, frameOfSize(state), 0, [] { return QrCodeReader::Passes::both; });
}
BENCHMARK(BM_StillWithoutCode)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

void BM_LiveFrameWithEpcCode(benchmark::State& state) {
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  readFrame(state, qr_test::photographedInvoice(epc, 1280, 720), 1, [] { return QrCodeReader::Passes::asIs; });
}
BENCHMARK(BM_LiveFrameWithEpcCode)->Unit(benchmark::kMillisecond);

}  // namespace
