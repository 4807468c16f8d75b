// Time of analysing one invoice page of 600 words: loading its page text file, the number-block
// scan, amounts, dates, phone numbers and IBANs. 50 lines of 12 words mixing item texts,
// quantities, prices and dates, with a totals column and an IBAN at the foot.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "core/analysis/OCRPage.h"
#include "core/analysis/NullPageCollector.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Each word box is 20 pixels per character wide and 30 high, ending at nBottom: "Netto" at 1500
// spans 1500 to 1600.
void AddWord(COCRTextePageBuilder& page, const std::string& sText, int nLeft, int nBottom) {
    const int nRight = nLeft + 20 * static_cast<int>(sText.size());
    page.AddText(sText.c_str(), static_cast<int>(sText.size()), static_cast<uint16_t>(nLeft),
                 static_cast<uint16_t>(nBottom - 30), static_cast<uint16_t>(nRight), static_cast<uint16_t>(nBottom));
}

std::string WritePageFile() {
    COCRTextePageBuilder page;
    page.Open();
    page.SetPageSet(2480, 3508);
    static const char* const asWords[] = {"Artikel", "Menge", "Stk", "Preis", "Lieferung", "vom"};
    // 46 lines of 12 words give 552 words; the totals block and the IBAN add 15 more.
    for (int nLine = 0; nLine < 46; ++nLine) {
        const int y = 200 + nLine * 60;
        for (int nWord = 0; nWord < 12; ++nWord) {
            char szWord[24];
            if (nWord % 4 == 3)
                std::snprintf(szWord, sizeof szWord, "%d,%02d", 10 + nLine, nWord);
            else if (nWord == 10)
                std::snprintf(szWord, sizeof szWord, "%02d.03.2024", 1 + nLine % 28);
            else
                std::snprintf(szWord, sizeof szWord, "%s", asWords[(nLine + nWord) % 6]);
            AddWord(page, szWord, 100 + nWord * 190, y);
        }
    }
    const int y = 3000;
    AddWord(page, "Netto", 1500, y);
    AddWord(page, "100,00", 2000, y);
    AddWord(page, "MwSt", 1500, y + 60);
    AddWord(page, "19", 1600, y + 60);
    AddWord(page, "%", 1660, y + 60);
    AddWord(page, "19,00", 2020, y + 60);
    AddWord(page, "Brutto", 1500, y + 120);
    AddWord(page, "119,00", 2000, y + 120);
    // Each IBAN group starts 8 pixels after the previous box ends: "IBAN:" spans 100 to 200, so
    // "DE89" starts at 208.
    int x = 100;
    for (const char* szGroup : {"IBAN:", "DE89", "3704", "0044", "0532", "0130", "00"}) {
        AddWord(page, szGroup, x, 3400);
        x += 20 * static_cast<int>(std::string(szGroup).size()) + 8;
    }
    const std::string sPath = "/tmp/velunora-page-analysis-bench.dat";
    page.WriteOCRFile(sPath.c_str());
    return sPath;
}

void BM_AnalyzeInvoicePage600Words(benchmark::State& state) {
    const std::string sPath = WritePageFile();
    CNullPageCollector doc(19.0);
    for (auto _ : state) {
        // A fresh page object each iteration, so the page text file is loaded and analysed anew
        // every time.
        COCRPage page;
        page.m_sPageTextPath = sPath;
        bool bDone = page.AnalyzePage(0, 1, &doc);
        benchmark::DoNotOptimize(bDone);
    }
    // The page text file is removed once the timing is over.
    std::remove(sPath.c_str());
}

}  // namespace

BENCHMARK(BM_AnalyzeInvoicePage600Words)->Unit(benchmark::kMillisecond);
