// CTextBlock::bIsOneOfMultiple: a keyword of one or more words at the start of a block.
#include <string>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/TextBlock.h"

namespace {

bool IsTrailingTrim(char c) { return c == ' ' || c == '/' || IsFillerChar(c); }

}  // namespace

bool CTextBlock::bIsOneOfMultiple(const char* const* aKeywords, CTextBlock& next) {
    if (m_aWordList.empty())
        return false;
    std::string sFirst = m_aWordList.front()->sTextUpper.c_str();
    // Trailing blanks, slashes and filler characters are cut from the first word, so "MENGE/"
    // still compares with "MENGE".
    while (!sFirst.empty() && IsTrailingTrim(sFirst.back()))
        sFirst.pop_back();
    if (sFirst.empty())
        return false;
    for (int k = 0; aKeywords[k]; ++k) {
        const char* pRest = nullptr;
        // The first keyword in list order scoring 90 or more decides; pRest holds what of the
        // keyword is left for the following words.
        if (nFindFuzzyMatch(aKeywords[k], sFirst.c_str(), pRest) < 90)
            continue;
        // A keyword of several words ("BENIFICIARY NAME") goes on in the block's next words.
        size_t nWord = 1;
        while (pRest && *pRest) {
            while (*pRest == ' ')
                ++pRest;
            if (!*pRest)
                break;
            if (nWord >= m_aWordList.size())
                return false;
            const COCRWord& previous = *m_aWordList[nWord - 1];
            const COCRWord& word = *m_aWordList[nWord];
            const char* pEndKey = nullptr;
            // The next word must start within one height of the previous one, match the remainder
            // and consume part of it, else false without trying later keywords.
            if (word.rect.left > previous.rect.right + previous.nHeight ||
                !IsEqualNoFillerNext(pRest, word.sTextUpper.c_str(), &pEndKey, nullptr) || pEndKey == pRest)
                return false;
            pRest = pEndKey;
            ++nWord;
        }
        // Words used here that also start the next block: this block from index 3 matching two
        // words and next from 4 give 1; 0 or less removes none.
        const int nTaken = m_nFirstWordIndex + static_cast<int>(nWord) - next.m_nFirstWordIndex;
        for (int i = 0; i < nTaken; ++i)
            next.RemoveLeftWord();
        return true;
    }
    return false;
}
