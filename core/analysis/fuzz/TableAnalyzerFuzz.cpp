// Fuzz target of the table analysis: any bytes as a page's word record (no file header), loaded into
// words in reading order; every amount-like word is also a number block. The analysis must end,
// and every column of a table must be one of the analyser's columns.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/analysis/OCRPageLoader.h"
#include "core/analysis/fuzz/FuzzPage.h"
#include "core/analysis/TableAnalyzer.h"
#include "core/foundation/testing/MemEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    COCRPageLoader loader(&env);
    if (!LoadFuzzPage(pData, nSize, &env, loader))
        return 0;
    std::vector<std::unique_ptr<CNumBlock>> aOwned;
    std::vector<CNumBlock*> aNumBlocks;
    for (int i = 0; i < loader.m_nLastWord; ++i) {
        COCRWord& word = loader.m_pWords[i];
        auto pNumBlock = std::make_unique<CNumBlock>(word.sText.c_str(), word.rect, &word, i, i, 0, 0);
        if (pNumBlock->IsBetrag(true)) {
            aNumBlocks.push_back(pNumBlock.get());
            aOwned.push_back(std::move(pNumBlock));
        }
    }
    CTableAnalyzer analyzer;
    analyzer.AnalyzePage(nullptr, loader.m_pWords.data(), loader.m_nLastWord, aNumBlocks, 1);
    for (const auto& pTable : analyzer.Tables()) {
        for (const CTabCol* pCol : pTable->aCols) {
            if (std::none_of(analyzer.Cols().begin(), analyzer.Cols().end(),
                             [pCol](const auto& pOwned) { return pOwned.get() == pCol; }))
                std::abort();
        }
    }
    return 0;
}
