/*
 * Builds text blocks from OCR words and edits them word by word: Start seeds a block, Append and
 * AppendLeftWord grow it right and left under height, base-line and gap limits, and RemoveLeftWord
 * shrinks it. Each step keeps the text, upper-case text, box, word list, index range and counters
 * in step. RemoveLeftWord cuts the text by the removed word's length, so the text must still begin
 * with that word.
 */
#include "core/analysis/TextBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/foundation/Logger.h"
#include "core/foundation/Tracer.h"

CTextBlock::CTextBlock(CLogger* pLogger, COCRWord* pWord, int nIndex) : m_pLogger(pLogger) {
    if (pWord) {
        Start(pWord, nIndex);
        return;
    }
    m_nFirstWordIndex = m_nLastWordIndex = nIndex;
}

void CTextBlock::Free() {
    m_rect.SetRectEmpty();
    m_sText.SetValue("");
    m_sTextUpper.SetValue("");
    m_nBaseLine = m_nHeight = 0;
    m_nFirstWordIndex = m_nLastWordIndex = 0;
    m_nDigits = m_nNonDigits = m_nLetters = 0;
    m_aWordList.clear();
}

void CTextBlock::Start(COCRWord* pWord, int nIndex) {
    Free();
    m_sText = pWord->sText;
    m_sTextUpper = pWord->sTextUpper;
    m_rect = pWord->rect;
    m_nBaseLine = m_nLastBaseLine = pWord->nBaseline;
    m_nHeight = pWord->nHeight;
    m_nDigits = pWord->nDigits;
    m_nNonDigits = pWord->nNonDigits;
    m_nLetters = pWord->nLetters;
    m_aWordList.push_back(pWord);
    m_nFirstWordIndex = m_nLastWordIndex = nIndex;
}

bool CTextBlock::Append(COCRWord* pWord, int nIndex) {
    const COCRWord& w = *pWord;
    int h = m_nHeight;
    // Example: block height 8, word height 20, starting 30 pixels right of the block: 30 is not
    // above 40, so the block takes height 20 before the other tests.
    if (h <= 9) {
        // A tiny starting height says little; the word's own height takes over when it is close.
        if (std::abs(w.rect.left - m_rect.right) > 2 * w.nHeight)
            return false;
        h = m_nHeight = w.nHeight;
    }
    // Only a word lower than the last appended one is limited: with h 20 and word height 22 its
    // base line may lie at most 14 below; a higher word passes this test.
    if (w.nBaseline - m_nLastBaseLine > (w.nHeight + h) / 3)
        return false;
    // Refuses a word more than twice the block's height; a smaller word always passes.
    if (std::abs(h - w.nHeight) > h)
        return false;
    if (w.rect.left - m_rect.right > 2 * h)
        return false;

    m_sText.Append(" ");
    m_sText.Append(w.sText.c_str());
    m_sTextUpper.Append(" ");
    m_sTextUpper.Append(w.sTextUpper.c_str());
    m_rect.top = std::min(m_rect.top, w.rect.top);
    m_rect.bottom = std::max(m_rect.bottom, w.rect.bottom);
    m_rect.right = w.rect.right;
    m_aWordList.push_back(pWord);
    m_nLastWordIndex = nIndex;
    m_nLastBaseLine = w.nBaseline;
    m_nDigits += w.nDigits;
    m_nNonDigits += w.nNonDigits;
    m_nLetters += w.nLetters;
    return true;
}

COCRWord* CTextBlock::AppendLeftWord(COCRWord* pWord, int nIndex, int nFactor) {
    const COCRWord& w = *pWord;
    // Compares vertical middles (base line minus half the height): block base 100 height 20 and
    // word base 105 height 20 give d = 5, within 10.
    int d = (w.nBaseline - w.nHeight / 2) - (m_nBaseLine - m_nHeight / 2);
    if (std::abs(d) > m_nHeight / 2)
        return nullptr;
    if (m_sText.IsEmpty())
        return nullptr;
    int nCharWidth = w.nHeight / 2;
    int nLength = static_cast<int>(m_sText.GetLength());
    // Mean character width of the block, at least half the word's height: a box 100 wide with 10
    // characters and word height 20 give 10; nFactor 15 then allows a gap of 15.
    if (nLength > 2)
        nCharWidth = std::max(nCharWidth, (m_rect.right - m_rect.left) / nLength);
    int nGap = m_rect.left - w.rect.right;
    if (nGap > nCharWidth * nFactor / 10)
        return nullptr;
    if (nGap <= -31) {
        Tracer().Write(3,
                       "CTextBlock::AppendLeftWord Abstand < 0 nIndex:%d BaseLineBlock:%d, Baseline:%d, "
                       "Word:%s, Block:%s",
                       nIndex, m_nBaseLine, w.nBaseline, w.sText.c_str(), m_sText.c_str());
        return nullptr;
    }
    PrependWord(pWord, nIndex);
    return pWord;
}

void CTextBlock::PrependWord(COCRWord* pWord, int nIndex) {
    CString sJoined(pWord->sText);
    sJoined.Append(m_sText.c_str());
    m_sText = sJoined;
    // The upper-case text is rebuilt from the joined text with ToUpper, not from the words' own
    // upper-case texts.
    m_sTextUpper = sJoined;
    m_sTextUpper.ToUpper();
    m_rect.top = std::min(m_rect.top, pWord->rect.top);
    m_rect.bottom = std::max(m_rect.bottom, pWord->rect.bottom);
    m_rect.left = pWord->rect.left;
    m_aWordList.insert(m_aWordList.begin(), pWord);
    m_nFirstWordIndex = nIndex;
}

bool CTextBlock::RemoveLeftWord() {
    if (m_aWordList.empty()) {
        if (m_pLogger)
            Tracer().Write(3,
                           "CTextBlock::RemoveLeftWordBlock hat keinen Inhalt BaseLineBlock:%d, "
                           "m_nFirstWordIndex:%d, Block:%s",
                           m_nBaseLine, m_nFirstWordIndex, m_sText.c_str());
        return false;
    }
    const COCRWord* pRemoved = m_aWordList.front();
    m_aWordList.erase(m_aWordList.begin());
    if (m_aWordList.empty()) {
        m_rect.SetRectEmpty();
        m_nFirstWordIndex = m_nLastWordIndex = 0;
        m_sText.SetValue("");
        m_sTextUpper.SetValue("");
        m_nDigits = m_nNonDigits = m_nLetters = 0;
        return true;
    }
    // Strips the removed word's text and one following blank: "12 ST" minus "12" leaves "ST"; a
    // word prepended without a blank leaves no blank to skip.
    uint32_t nSkip = std::min(pRemoved->sText.GetLength(), m_sText.GetLength());
    const char* szRest = m_sText.c_str() + nSkip;
    if (*szRest == ' ')
        ++szRest;
    CString sRest(szRest);
    m_sText = sRest;
    m_sTextUpper = sRest;
    m_sTextUpper.ToUpper();
    m_rect.left = m_aWordList.front()->rect.left;
    // Assumes the new first word sits one position further in the line; base line, height, top and
    // bottom stay.
    ++m_nFirstWordIndex;
    m_nDigits -= pRemoved->nDigits;
    m_nNonDigits -= pRemoved->nNonDigits;
    m_nLetters -= pRemoved->nLetters;
    return true;
}

void CTextBlock::RemoveAllWords() {
    // Marks the shared words themselves, so every other holder of them sees the flag.
    for (COCRWord* pWord : m_aWordList)
        pWord->bRemoved = 1;
}

std::string CTextBlock::sDump() const {
    char szBuffer[1024];
    std::snprintf(szBuffer, sizeof szBuffer, "%4d %4d,%4d,%4d,%4d %2d %s", m_nBaseLine, m_rect.left, m_rect.top,
                  m_rect.right, m_rect.bottom, m_nHeight, m_sText.c_str() ? m_sText.c_str() : "NULL");
    return szBuffer;
}

void CTextBlock::Dump() const {
    if (m_pLogger)
        m_pLogger->WriteLog("CTextBlock;%s", sDump().c_str());
}
