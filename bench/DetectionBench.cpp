// Time of one live-frame page detection on one thread: the edge model plus the geometric search,
// at 1080p, 720p and VGA, with the own fast Hough transform and, in the same run, with OpenCV's
// (the path before it). Then the stages one by one: model input (1080p), model and the whole search
// on the model's work map (each at 1080p, 720p and VGA: the work frame is 416 x 312 for all three),
// the two Hough transforms (own and OpenCV's) and the ranking (1080p).
// A last pair times the geometric search alone on a drawn edge map.
#include "core/detection/DocumentDetector.h"
#include "core/detection/EdgeModel.h"
#include "core/detection/FastHough.h"
#include "core/detection/PolygonRanking.h"

#include <benchmark/benchmark.h>
#include <opencv2/core/utility.hpp>
#include <opencv2/dnn.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/fast_hough_transform.hpp>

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

void LibraryHoughTransform(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator)
{
    cv::ximgproc::FastHoughTransform(edgeMap, accumulator, CV_32S, eRange, cv::ximgproc::FHT_ADD,
                                     cv::ximgproc::HDO_DESKEW);
}

enum enHough : int
{
    eOwnHough = 0,
    eLibraryHough = 1
};

// A detector with the model loaded, after one detection of frame; false when there is no model.
bool ReadyDetector(benchmark::State& state, DocumentDetector& detector, const cv::Mat& frame)
{
    if (!std::filesystem::exists(kModelPath))
    {
        state.SkipWithError(("no edge model at " + kModelPath).c_str());
        return false;
    }
    cv::setNumThreads(1);
    detector.m_sModelPath = kModelPath;
    detector.DetectDocument(frame, false); // loads the model outside the timed loop
    return true;
}

// Arguments: frame width, height, enHough.
void BM_LiveFrameDetection(benchmark::State& state)
{
    const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    DocumentDetector detector;
    if (state.range(2) == eLibraryHough)
        detector.TEST_SetHoughTransform(LibraryHoughTransform);
    if (!ReadyDetector(state, detector, frame))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.DetectDocument(frame, false));
    state.SetItemsProcessed(state.iterations()); // items per second: frames per second
}
BENCHMARK(BM_LiveFrameDetection)
    ->ArgNames({"w", "h", "opencv_hough"})
    ->Args({1920, 1080, eOwnHough})
    ->Args({1920, 1080, eLibraryHough})
    ->Args({1280, 720, eOwnHough})
    ->Args({1280, 720, eLibraryHough})
    ->Args({640, 480, eOwnHough})
    ->Args({640, 480, eLibraryHough})
    ->Unit(benchmark::kMillisecond);

void BM_Stage1080pModelInput(benchmark::State& state)
{
    cv::setNumThreads(1);
    const cv::Mat frame = CameraFrame(1920, 1080);
    SModelInputBuffers buffers;
    for (auto _ : state)
    {
        PrepareModelInput(frame, buffers);
        benchmark::DoNotOptimize(buffers.input.data);
    }
}
BENCHMARK(BM_Stage1080pModelInput)->Unit(benchmark::kMillisecond);

// Arguments: frame width, height.
void BM_StageModel(benchmark::State& state)
{
    if (!std::filesystem::exists(kModelPath))
    {
        state.SkipWithError(("no edge model at " + kModelPath).c_str());
        return;
    }
    cv::setNumThreads(1);
    const cv::Mat input = PrepareModelInput(CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
    cv::dnn::Net net = cv::dnn::readNetFromONNX(kModelPath);
    const std::vector<std::string> outputs = net.getUnconnectedOutLayersNames();
    std::vector<cv::Mat> maps;
    const std::vector<int> shape{1, CEdgeModel::kInputSize, CEdgeModel::kInputSize, 3};
    for (auto _ : state)
    {
        net.setInput(input.reshape(1, shape));
        net.forward(maps, outputs);
        benchmark::DoNotOptimize(maps.data());
    }
}
BENCHMARK(BM_StageModel)->Args({1920, 1080})->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond);

// Both accumulators of the search on the model's work map of a 1080p frame. Argument: enHough.
void BM_Stage1080pHough(benchmark::State& state)
{
    const cv::Mat frame = CameraFrame(1920, 1080);
    DocumentDetector detector;
    if (!ReadyDetector(state, detector, frame))
        return;
    const cv::Mat work = detector.WorkImage().clone();
    const DocumentDetector::HoughTransform transform =
        state.range(0) == eLibraryHough ? LibraryHoughTransform : static_cast<DocumentDetector::HoughTransform>(FastHoughAccumulator);
    cv::Mat horizontal, vertical;
    for (auto _ : state)
    {
        transform(work, eMostlyHorizontal, horizontal);
        transform(work, eMostlyVertical, vertical);
        benchmark::DoNotOptimize(vertical.data);
    }
}
BENCHMARK(BM_Stage1080pHough)->ArgName("opencv_hough")->Arg(eOwnHough)->Arg(eLibraryHough)->Unit(benchmark::kMillisecond);

// The whole search on the model's work map: Hough, lines, intersections, candidates, ranking.
// Arguments: frame width, height.
void BM_StageSearch(benchmark::State& state)
{
    const cv::Mat frame = CameraFrame(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    DocumentDetector detector;
    if (!ReadyDetector(state, detector, frame))
        return;
    const cv::Mat work = detector.WorkImage().clone();
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.TEST_DetectOnWorkImage(work, true));
    state.counters["candidates"] = static_cast<double>(detector.Polygons().size());
}
BENCHMARK(BM_StageSearch)->Args({1920, 1080})->Args({1280, 720})->Args({640, 480})->Unit(benchmark::kMillisecond);

void BM_Stage1080pRanking(benchmark::State& state)
{
    const cv::Mat frame = CameraFrame(1920, 1080);
    DocumentDetector detector;
    if (!ReadyDetector(state, detector, frame))
        return;
    detector.DetectDocument(frame, true);
    std::vector<double> areas;
    std::vector<int32_t> supports;
    for (const PolygonData& polygon : detector.Polygons())
    {
        areas.push_back(polygon.area);
        supports.push_back(detector.getIpOriginData(polygon.points[0]).support);
    }
    if (areas.empty())
    {
        state.SkipWithError("no candidate on the frame");
        return;
    }
    state.counters["candidates"] = static_cast<double>(areas.size());
    for (auto _ : state)
        benchmark::DoNotOptimize(IndexOfBestCandidate(areas, supports));
}
BENCHMARK(BM_Stage1080pRanking)->Unit(benchmark::kMicrosecond);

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
