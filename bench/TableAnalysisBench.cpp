// Table analysis and the reading-order text of a page of about 3,000 words: an item table of six
// columns, and running text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/analysis/OCRPage.h"
#include "core/analysis/TableAnalyzer.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Builds one recognised word from its text, horizontal extent and baseline; every word gets height
// 20 and the word flag, and fields not set stay zero from the value-initialised record.
// Coordinates are narrowed to uint16_t, which the pages below respect: their largest value is the
// baseline 20060.
COCRWord Word(const std::string& sText, int nLeft, int nRight, int nBaseLine) {
    OCRWord record{};
    record.nBaseline = static_cast<uint16_t>(nBaseLine);
    record.nLeft = static_cast<uint16_t>(nLeft);
    record.nRight = static_cast<uint16_t>(nRight);
    record.nWordFlag = kOCRWordFlag;
    record.nHeight = 20;
    COCRWord word;
    word.SetData(sText.c_str(), record);
    return word;
}

// A header row at baseline 100, then item rows 1 to 499 at 40 px apart with six words each: 6 +
// 499 x 6 = 3,000 words, the last at baseline 100 + 40 x 499 = 20060.
std::vector<COCRWord> ItemTablePage() {
    std::vector<COCRWord> aWords;
    const char* kHeaders[] = {"Pos", "Artikel", "Bezeichnung", "Menge", "Einzelpreis", "Gesamtpreis"};
    const int kLefts[] = {40, 120, 260, 700, 820, 1000};
    const int kRights[] = {90, 220, 420, 780, 960, 1150};
    for (int c = 0; c < 6; ++c)
        aWords.push_back(Word(kHeaders[c], kLefts[c], kRights[c], 100));
    for (int nRow = 1; nRow < 500; ++nRow) {
        const int nLine = 100 + 40 * nRow;
        aWords.push_back(Word(std::to_string(nRow), 40, 70, nLine));
        aWords.push_back(Word("A" + std::to_string(10000 + nRow), 120, 200, nLine));
        aWords.push_back(Word("Schrauben", 260, 380, nLine));
        // Quantity and price columns end at the header's right edge (780, 960, 1150) but start
        // further right than the header, so numbers are right-aligned while text columns share the
        // header's left edge.
        aWords.push_back(Word(std::to_string(nRow % 9 + 1), 765, 780, nLine));
        aWords.push_back(Word("12,50", 905, 960, nLine));
        // The total is the quantity digit followed by "2,50": row 4 gives quantity 5 and total
        // "52,50".
        aWords.push_back(Word(std::to_string(nRow % 9 + 1) + "2,50", 1085, 1150, nLine));
    }
    return aWords;
}

std::vector<COCRWord> RunningTextPage() {
    std::vector<COCRWord> aWords;
    for (int nLine = 0; nLine < 100; ++nLine) {
        for (int w = 0; w < 30; ++w) {
            const int nLeft = 40 + w * 70 + (nLine % 3) * 7;
            aWords.push_back(Word(w % 7 == 3 ? "1.234,56" : "Rechnung", nLeft, nLeft + 60, 100 + 30 * nLine));
        }
    }
    return aWords;
}

void Analyze(benchmark::State& state, std::vector<COCRWord> aWords) {
    size_t nItemLines = 0;
    for (auto _ : state) {
        // A fresh analyzer per iteration, so nothing found in one run carries into the next;
        // item_lines reports the last run's table, or 0 when no item table was found.
        CTableAnalyzer analyzer;
        analyzer.AnalyzePage(nullptr, aWords.data(), static_cast<int>(aWords.size()), {}, 1);
        nItemLines = analyzer.pPosTab ? analyzer.pPosTab->aPositionen.size() : 0;
    }
    state.counters["words"] = static_cast<double>(aWords.size());
    state.counters["item_lines"] = static_cast<double>(nItemLines);
}

// The words as the page text they came from; BuildText loads them again on every run.
void BuildText(benchmark::State& state, const std::vector<COCRWord>& aWords) {
    // The builder is filled once before the timed loop, so only BuildText is measured; AddText
    // returning false skips the benchmark.
    COCRTextePageBuilder builder;
    builder.Open();
    for (const COCRWord& w : aWords) {
        const char* szText = w.sText.c_str();
        if (!builder.AddText(szText, static_cast<int>(std::strlen(szText)), static_cast<uint16_t>(w.rect.left),
                             static_cast<uint16_t>(w.rect.top), static_cast<uint16_t>(w.rect.right),
                             static_cast<uint16_t>(w.rect.bottom))) {
            state.SkipWithError("page text full");
            return;
        }
    }
    size_t nBytes = 0;
    for (auto _ : state) {
        COCRPage page;
        // A fresh page per iteration; the returned text is released with free.
        char* sText = page.BuildText(builder, 2480, 3508);
        nBytes = std::strlen(sText);
        std::free(sText);
    }
    state.counters["words"] = static_cast<double>(aWords.size());
    state.counters["text_bytes"] = static_cast<double>(nBytes);
}

// Each page is built before the benchmark body runs, so building the word list is never timed.
void BM_TableAnalysisItemTable(benchmark::State& state) { Analyze(state, ItemTablePage()); }
void BM_TableAnalysisRunningText(benchmark::State& state) { Analyze(state, RunningTextPage()); }
void BM_BuildTextItemTable(benchmark::State& state) { BuildText(state, ItemTablePage()); }
void BM_BuildTextRunningText(benchmark::State& state) { BuildText(state, RunningTextPage()); }

BENCHMARK(BM_TableAnalysisItemTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TableAnalysisRunningText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTextItemTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildTextRunningText)->Unit(benchmark::kMillisecond);

}  // namespace
