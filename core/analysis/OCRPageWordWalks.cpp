// Word walks of COCRPage kept for its readers: keyword search over the words, the text buffer and
// reading position moved word by word, words above and below in a column, the block a word
// belongs to.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"

namespace {

// Left edges this close count as one column.
constexpr int kWalkColumnSlack = 29;

// True when every character before the terminator passes IsFillerChar; a null or empty text counts
// as filler only.
bool IsWalkFillerOnly(const char* p) {
    for (; p && *p; ++p)
        if (!IsFillerChar(*p))
            return false;
    return true;
}

}  // namespace

// The same search as the two-argument form; the index it finds is dropped.
int COCRPage::FindWord(const char* szKeyword) {
    int nIndex = -1;
    return FindWord(szKeyword, nIndex);
}

// Returns the score of the first word, in reading order, whose upper-case text scores above 90
// against szKeyword, and stores that word's index. It returns 0 and leaves nIndex untouched when
// no word does.
int COCRPage::FindWord(const char* szKeyword, int& nIndex) {
    for (int i = 0; i < WordCount(); ++i) {
        const char* pEnd = nullptr;
        const int nScore = nFindFuzzyMatch(Word(i).sTextUpper.c_str(), szKeyword, pEnd);
        if (nScore > 90) {
            nIndex = i;
            return nScore;
        }
    }
    return 0;
}

// A stricter search: the threshold comes from the allowed misses, and the match end
// nFindFuzzyMatch reports must be a terminator.
int COCRPage::FindWord(const char* szKeyword, int& nIndex, int nMisses) {
    const int nLength = szKeyword ? static_cast<int>(strlen(szKeyword)) : 0;
    if (nLength == 0)
        return 0;
    // Example: an 8-character keyword with 2 misses gives 6 * 100 / 8 = 75. Misses of at least the
    // keyword's length give 0, so any score passes the threshold.
    const int nMinimum = std::max(0, nLength - nMisses) * 100 / nLength;
    for (int i = 0; i < WordCount(); ++i) {
        const char* pEnd = nullptr;
        const int nScore = nFindFuzzyMatch(Word(i).sTextUpper.c_str(), szKeyword, pEnd);
        if (nScore >= nMinimum && pEnd && *pEnd == '\0') {
            nIndex = i;
            return nScore;
        }
    }
    return 0;
}

void COCRPage::Empty() {
    EmptyText();
    m_rectRead = CRect();
}

// The blank is prepended before the word, so the result reads "word blank old text". The read
// rectangle widens to the word's left edge.
void COCRPage::AppendBlockBefore(bool bBlank) {
    if (!m_pAktWord)
        return;
    if (bBlank)
        PrependLeft(" ");
    PrependLeft(m_pAktWord->sText.c_str());
    m_rectRead.left = m_pAktWord->rect.left;
}

// Appends with no separator and widens the read rectangle to the word's right edge.
void COCRPage::AppendBlockBehind() {
    if (!m_pAktWord)
        return;
    AppendRight(m_pAktWord->sText.c_str());
    m_rectRead.right = m_pAktWord->rect.right;
}

// Does nothing while there is no current word.
void COCRPage::RemoveWord() {
    if (m_pAktWord)
        m_pAktWord->bRemoved = 1;
}

// Accepts the current word after LeftWord only when the gap from its right edge to the read
// rectangle's left edge is at most nMaxGap. Example: read left 300 and word right 280 give a gap
// of 20, which nMaxGap 25 accepts.
COCRWord* COCRPage::LeftWordLine(int nMaxGap, int& nIndex) {
    if (!LeftWord(-1, true, &nIndex))
        return nullptr;
    if (m_rectRead.left - m_pAktWord->rect.right > nMaxGap)
        return nullptr;
    m_rectRead.left = m_pAktWord->rect.left;
    return m_pAktWord;
}

COCRWord* COCRPage::AboveWord(int& nIndex, int nLines) {
    if (nIndex < 0 || nIndex >= WordCount())
        return nullptr;
    const COCRWord& start = Word(nIndex);
    // A height of at least 1 keeps both line limits above 0 for words with no height.
    const int H = std::max(1, static_cast<int>(start.nHeight));
    for (int i = nIndex - 1; i >= 0; --i) {
        const COCRWord& w = Word(i);
        const int nAbove = start.nBaseline - w.nBaseline;
        // Gives up at the first earlier word lying more than nLines + 3 heights higher. Example:
        // height 20 and nLines 1 stop beyond 80.
        if (nAbove > (nLines + 3) * H)
            return nullptr;
        // More than half a height higher rules out the same line; left edges within
        // kWalkColumnSlack count as one column.
        if (nAbove > H / 2 && std::abs(w.rect.left - start.rect.left) <= kWalkColumnSlack) {
            nIndex = i;
            // The found word becomes the current word and its index is written back.
            return m_pAktWord = &Word(i);
        }
    }
    return nullptr;
}

// 20 tenths means two of the start word's character heights.
COCRWord* COCRPage::BelowWord(int& nIndex) { return BelowWord(nIndex, 20); }

COCRWord* COCRPage::BelowWord(int& nIndex, int nTenths) {
    return FirstWordBelow(
        nIndex,
        [&](const COCRWord& start, const COCRWord& w) { return (w.nBaseline - start.nBaseline) * 10 > nTenths * start.nHeight; },
        [](const COCRWord& start, const COCRWord& w) {
            // The first test holds once a word lies more than nTenths tenths of the start height
            // lower (20 tenths with height 15: more than 30). This test holds for a word more than
            // half a height lower whose left edge is within kWalkColumnSlack.
            return w.nBaseline - start.nBaseline > start.nHeight / 2 &&
                   std::abs(w.rect.left - start.rect.left) <= kWalkColumnSlack;
        });
}

COCRWord* COCRPage::BelowWord(int& nIndex, int nLeft, int nRight) {
    return FirstWordBelow(
        nIndex, [](const COCRWord& start, const COCRWord& w) { return w.nBaseline - start.nBaseline > 2 * start.nHeight; },
        [&](const COCRWord& start, const COCRWord& w) {
            // The first test holds beyond two heights lower. This one needs more than 10 lower and
            // a span touching nLeft to nRight, with the bounds included.
            return w.nBaseline - start.nBaseline > 10 && w.rect.right >= nLeft && w.rect.left <= nRight;
        });
}

COCRWord* COCRPage::BelowWordProzentPage(int& nIndex, int nProzentHeight, int nProzentLeft, int nProzentRight) {
    // The limits come from page percentages. Example: 3000 rows at 10% give 300; 2000 columns at
    // 50 to 100 give 1000 to 2000 for the left edge.
    const int nMaxBelow = m_nRows * nProzentHeight / 100;
    const int nLeft = m_nCols * nProzentLeft / 100;
    const int nRight = m_nCols * nProzentRight / 100;
    return FirstWordBelow(
        nIndex, [&](const COCRWord& start, const COCRWord& w) { return w.nBaseline - start.nBaseline > nMaxBelow; },
        [&](const COCRWord& start, const COCRWord& w) {
            return w.nBaseline - start.nBaseline > start.nHeight / 2 && w.rect.left >= nLeft && w.rect.left <= nRight;
        });
}

int COCRPage::WordLeft(int i) {
    if (i < 1 || i >= WordCount())
        return -1;
    // Example: height 12 allows a baseline difference of 4. The first word and any out-of-range
    // index give -1.
    return std::abs(Word(i).nBaseline - Word(i - 1).nBaseline) <= Word(i).nHeight / 3 ? i - 1 : -1;
}

bool COCRPage::bWordIsOneOf(const char* const* aKeywords) const {
    for (int k = 0; aKeywords && aKeywords[k]; ++k) {
        const char* pEnd = nullptr;
        // The keyword must score at least 90, and only filler may follow the match end; a null
        // list gives false.
        if (nFindFuzzyMatch(m_acWord, aKeywords[k], pEnd) >= 90 && IsWalkFillerOnly(pEnd))
            return true;
    }
    return false;
}

// Walks the blocks from last to first, so where word ranges overlap, the block added last wins;
// both range ends are included.
CNumBlock* COCRPage::NumBlockByWord(int nWord) {
    for (size_t i = m_aNumBlocks.size(); i-- > 0;)
        if (m_aNumBlocks[i]->nFirstWord <= nWord && nWord <= m_aNumBlocks[i]->nLastWord)
            return m_aNumBlocks[i].get();
    return nullptr;
}

CNumBlock* COCRPage::NextNummer(const COCRWord* pWord, int nMaxGap) {
    if (!pWord)
        return nullptr;
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        const int nGap = p->rect.left - pWord->rect.right;
        // Same line means a baseline difference of at most three quarters of the word height
        // (height 20 allows 15). The block must start at or right of the word's end, and nMaxGap
        // below 0 allows any distance.
        if (std::abs(p->nBaseLine - pWord->nBaseline) * 4 <= 3 * pWord->nHeight && nGap >= 0 &&
            (nMaxGap < 0 || nGap <= nMaxGap))
            return p;
    }
    return nullptr;
}

COCRWord* COCRPage::ReadLeftWordRelativAddBlock(int nFactor) {
    const int nFirst = m_TextBlock.m_nFirstWordIndex;
    // nFirst must be at least 1 so that a word lies before the block.
    if (m_TextBlock.m_aWordList.empty() || nFirst <= 0 || nFirst > WordCount())
        return nullptr;
    // The word left of the block judged against the block's first word alone: its height, middle
    // and character width, not those of the word the block was started with or of the whole text.
    CTextBlock first(m_TextBlock.m_pLogger, m_TextBlock.m_aWordList.front(), nFirst);
    COCRWord* pLeft = &Word(nFirst - 1);
    if (!first.AppendLeftWord(pLeft, nFirst - 1, nFactor))
        return nullptr;
    // The word joins the real block only after the one-word test block accepted it; the test block
    // is dropped.
    m_TextBlock.PrependWord(pLeft, nFirst - 1);
    return pLeft;
}
