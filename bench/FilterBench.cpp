// Time of every page filter on a full page of 2500 x 3500 pixels (a text page with a picture), and
// of the water filling alone, whose pass count depends on the page.
#include <functional>

#include <benchmark/benchmark.h>

#include "core/image/ColorFilter.h"
#include "core/image/testing/DrawnPages.h"

namespace
{

// The page is drawn once on the first call and shared by every benchmark, so drawing is never
// timed.
const cv::Mat& FullPage()
{
    // A function-local static is initialized only once, even if several threads make the first
    // call together.
    static const cv::Mat page = []
    {
        cv::Rect picture;
        return DrawPageWithPicture(cv::Size(2500, 3500), picture);
    }();
    return page;
}

// The filters work on the page in place. Without a fresh copy before each pass, the second
// iteration would filter an already filtered page.
void RunFilter(benchmark::State& state, const std::function<void(cv::Mat&)>& filter)
{
    cv::Mat page;
    for (auto _ : state)
    {
        // The copy of the 2500 × 3500 page is kept out of the measured time.
        state.PauseTiming();
        FullPage().copyTo(page);
        state.ResumeTiming();
        filter(page);
        // Keeps the filter result in use, so the compiler cannot drop the work.
        benchmark::DoNotOptimize(page.data);
    }
}

void BM_Auto(benchmark::State& state)
{
    // Each call builds a new ColorFilter, so nothing carries over between iterations.
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentAuto(m, true); });
}
void BM_Gray(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentGray(m); });
}
void BM_SW(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentSW(m); });
}
void BM_Text(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentText(m); });
}
void BM_Photo(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentPhoto(m); });
}
void BM_CCITTFaxDecode(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentCCITTFaxDecode(m); });
}
void BM_Auto2(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentAuto2(m); });
}
void BM_Illustrated(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentIllustrated(m); });
}
void BM_Segmentation(benchmark::State& state)
{
    RunFilter(state, [](cv::Mat& m) { ColorFilter().filterDocumentSegmentation(m); });
}
// backgroundSegmentation reads the shared page and returns a new mask, so this benchmark needs no
// copy.
void BM_BackgroundSegmentation(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorFilter().backgroundSegmentation(FullPage()).data);
}
void BM_WaterFillingLum(benchmark::State& state)
{
    // The mask is computed once from the real page outside the loop, so only the filling is timed.
    const cv::Mat mask = ColorFilter().backgroundSegmentation(FullPage());
    RunFilter(state, [&mask](cv::Mat& m) { ColorFilter().waterFillingLum(m, mask); });
}
// A mask without paper walls the whole frame in: the water cannot drain and the filling runs
// longest there.
void BM_WaterFillingLumWalled(benchmark::State& state)
{
    // An all-zero mask of the page's size.
    const cv::Mat mask = cv::Mat::zeros(FullPage().size(), CV_8UC1);
    RunFilter(state, [&mask](cv::Mat& m) { ColorFilter().waterFillingLum(m, mask); });
}

}  // namespace

// Millisecond units suit the full-page filters. These registrations sit after the unnamed
// namespace and still reach its functions.
BENCHMARK(BM_Auto)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Gray)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SW)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Text)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Photo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CCITTFaxDecode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Auto2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Illustrated)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Segmentation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BackgroundSegmentation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterFillingLum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaterFillingLumWalled)->Unit(benchmark::kMillisecond);
