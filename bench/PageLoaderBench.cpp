// Time of building the words and lines of a full A4 page at 300 dpi from its recognised word
// boxes: 60 lines of 12 words with descenders, once straight and once tilted so that the slope is
// measured and taken out.
#include <cstdio>

#include <benchmark/benchmark.h>

#include "core/analysis/OCRPageLoader.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

COCRTextePageBuilder MakePage(double fSlope) {
    COCRTextePageBuilder page;
    page.Open();
    page.SetPageSet(2480, 3508);
    for (int nLine = 0; nLine < 60; ++nLine) {
        for (int nWord = 0; nWord < 12; ++nWord) {
            char szWord[16];
            int nLen = std::snprintf(szWord, sizeof szWord, "w%d_%d", nLine, nWord);
            int nLeft = 150 + nWord * 180;
            int nBottom = 200 + nLine * 52 + static_cast<int>(fSlope * nLeft) + (nWord % 3 == 1 ? 8 : 0);
            page.AddText(szWord, nLen, static_cast<uint16_t>(nLeft), static_cast<uint16_t>(nBottom - 32),
                         static_cast<uint16_t>(nLeft + 150), static_cast<uint16_t>(nBottom));
        }
    }
    return page;
}

void RunLoad(benchmark::State& state, double fSlope) {
    const COCRTextePageBuilder page = MakePage(fSlope);
    COCRPageLoader loader;
    for (auto _ : state) {
        bool bLoaded = loader.LoadWords(page, 2480, 3508);
        benchmark::DoNotOptimize(bLoaded);
    }
}

void BM_LoadWordsStraightPage(benchmark::State& state) { RunLoad(state, 0.0); }
void BM_LoadWordsTiltedPage(benchmark::State& state) { RunLoad(state, 0.08); }

}  // namespace

BENCHMARK(BM_LoadWordsStraightPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadWordsTiltedPage)->Unit(benchmark::kMillisecond);
