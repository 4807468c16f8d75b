// Fuzz target of the line building: any bytes as a page's word record (no file header), loaded
// into words and lines. Every word of the array must stand in exactly one line, each line with a
// real base line and its words left to right.
#include <cstdint>
#include <cstdlib>

#include "core/analysis/OCRPageLoader.h"
#include "core/analysis/fuzz/FuzzPage.h"
#include "core/foundation/testing/MemEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    COCRPageLoader loader(&env);
    if (!LoadFuzzPage(pData, nSize, &env, loader))
        return 0;
    int nWordsInLines = 0;
    for (const auto& pLine : loader.m_aTextLines) {
        if (pLine->m_aWordList.empty() || pLine->m_nBaseLine == CTextLine::kBaseLineUnknown)
            std::abort();
        for (size_t i = 1; i < pLine->m_aWordList.size(); ++i) {
            if (pLine->m_aWordList[i]->rect.left < pLine->m_aWordList[i - 1]->rect.left)
                std::abort();
        }
        nWordsInLines += static_cast<int>(pLine->m_aWordList.size());
    }
    if (nWordsInLines != loader.m_nLastWord || loader.m_nLastWord > loader.m_nAllocatedWords)
        std::abort();
    return 0;
}
