// Time of one live-frame page detection on one thread: the edge model plus the geometric search,
// for a full-HD and a VGA camera frame. A second pair times the geometric search alone on a drawn
// edge map, so changes to the search can be compared without the model.
#include "core/detection/DocumentDetector.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>

namespace
{
const std::string kModelPath = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";

// A white sheet, slightly turned (within the detector's limits also in a 16:9 frame), on a darker desk.
cv::Mat CameraFrame(int nWidth, int nHeight)
{
    cv::Mat frame(nHeight, nWidth, CV_8UC3, cv::Scalar(60, 80, 95));
    const cv::Point2f centre(nWidth / 2.0f, nHeight / 2.0f);
    const cv::RotatedRect sheet(centre, cv::Size2f(nHeight * 0.55f, nHeight * 0.78f), 2.0f);
    cv::Point2f corners[4];
    sheet.points(corners);
    std::vector<cv::Point> polygon(corners, corners + 4);
    cv::fillConvexPoly(frame, polygon, cv::Scalar(235, 238, 240), cv::LINE_AA);
    for (int y = static_cast<int>(centre.y - nHeight * 0.25f); y < centre.y + nHeight * 0.25f; y += nHeight / 30)
        cv::line(frame, cv::Point(static_cast<int>(centre.x - nHeight * 0.18f), y),
                 cv::Point(static_cast<int>(centre.x + nHeight * 0.15f), y), cv::Scalar(30, 30, 30), 2);
    return frame;
}

void BM_LiveFrameDetection(benchmark::State& state)
{
    if (!std::filesystem::exists(kModelPath))
    {
        state.SkipWithError(("no edge model at " + kModelPath).c_str());
        return;
    }
    cv::setNumThreads(1);
    const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    DocumentDetector detector;
    detector.m_sModelPath = kModelPath;
    detector.DetectDocument(frame, false); // loads the model outside the timed loop
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.DetectDocument(frame, false));
}
BENCHMARK(BM_LiveFrameDetection)->Args({1920, 1080})->Args({640, 480})->Unit(benchmark::kMillisecond);

void BM_GeometryOnDrawnMap(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    cv::Mat map = cv::Mat::zeros(256, 256, CV_32F);
    cv::polylines(map, std::vector<cv::Point>{{70, 30}, {186, 34}, {182, 226}, {66, 222}}, true, cv::Scalar(1.0), 2);
    DocumentDetector detector;
    detector.TEST_SetModelOutput(map);
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.DetectDocument(frame, false));
}
BENCHMARK(BM_GeometryOnDrawnMap)->Args({1920, 1080})->Args({640, 480})->Unit(benchmark::kMillisecond);
} // namespace
