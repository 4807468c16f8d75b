// Cursor operations of COCRPage: line window, neighbours, labels and the text assembly buffer.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/analysis/FuzzyMatch.h"
#include "core/foundation/TextUtils.h"
#include "core/analysis/OCRPage.h"

namespace {

// True only for a one-character text that is a bracket or a filler character. An empty text gives
// false.
bool IsLoneFiller(const char* szText) {
    return szText[0] && !szText[1] && (szText[0] == '(' || szText[0] == ')' || IsFillerChar(szText[0]));
}

// True for an empty text or one of spaces only.
bool IsBlankText(const char* szText) {
    for (; *szText; ++szText)
        if (*szText != ' ')
            return false;
    return true;
}

}  // namespace

// Sets the row window [m_nRowFirst, m_nRowLast] to the run of neighbouring array entries around
// word i. Earlier words join while their base line is at least base − height/2, later ones while
// it is at most base + forward/2. Both scans stop at the first word outside, so the row's words
// must sit together in the array. An index out of range leaves an empty window (0, −1) and no
// current word.
void COCRPage::SetRowIndex(int i) {
    if (i < 0 || i >= WordCount()) {
        m_pAktWord = nullptr;
        m_nRowFirst = 0;
        m_nRowLast = -1;
        return;
    }
    m_pAktWord = &Word(i);
    const int nBase = Word(i).nBaseline;
    const int nHeight = i == 0 ? Word(i).nHeight : std::max(Word(i).nHeight, Word(i - 1).nHeight);
    int nFirst = i;
    while (nFirst > 0 && Word(nFirst - 1).nBaseline >= nBase - nHeight / 2)
        --nFirst;
    int nForward = nHeight;
    // When word i starts its row, a taller following word widens the forward band. For example,
    // base 200 and a next height of 30 admit base lines up to 215.
    if (nFirst == i) {
        if (i == 1)
            nForward = Word(i).nHeight;
        if (i + 1 < WordCount() && Word(i + 1).nHeight > Word(i).nHeight)
            nForward = Word(i + 1).nHeight;
    }
    int nLast = i;
    while (nLast + 1 < WordCount() && Word(nLast + 1).nBaseline <= nBase + nForward / 2)
        ++nLast;
    m_nRowFirst = nFirst;
    m_nRowLast = nLast;
}

// The read rectangle is left unchanged when the index is out of range.
void COCRPage::SetAktWordBufRect(int i) {
    SetRowIndex(i);
    if (m_pAktWord)
        m_rectRead = m_pAktWord->rect;
}

// Searches the row window for the word nearest left of x, where x = −1 means the read rectangle's
// left edge. A word may overlap x by up to 10 but must start at least 11 left of it. Words with
// zero width are skipped, and removed ones are skipped unless bTaken. The smallest gap wins, and
// the descending scan keeps the highest index on ties. With x = 300, a box from 250 to 305
// qualifies, while one ending at 320 does not.
bool COCRPage::LeftWord(int x, bool bTaken, int* pIndex) {
    if (x == -1)
        x = m_rectRead.left;
    int nBest = -1;
    int nBestGap = INT_MAX;
    for (int i = m_nRowLast; i >= m_nRowFirst; --i) {
        const COCRWord& w = Word(i);
        if ((!bTaken && w.bRemoved) || w.rect.left >= w.rect.right)
            continue;
        const int nGap = x - w.rect.right;
        if (nGap >= -10 && x - w.rect.left >= 11 && nGap < nBestGap) {
            nBest = i;
            nBestGap = nGap;
        }
    }
    m_pAktWord = nBest >= 0 ? &Word(nBest) : nullptr;
    if (pIndex && nBest >= 0)
        *pIndex = nBest;
    return nBest >= 0;
}

// Mirrors LeftWord against the read rectangle's right edge: the word must extend past it and may
// overlap it by up to 10. The smallest gap wins, the lowest index on ties, and *pIndex is
// untouched on failure.
bool COCRPage::RightWord(bool bTaken, int* pIndex) {
    int nBest = -1;
    int nBestGap = INT_MAX;
    for (int i = m_nRowFirst; i <= m_nRowLast; ++i) {
        const COCRWord& w = Word(i);
        if (!bTaken && w.bRemoved)
            continue;
        const int nGap = w.rect.left - m_rectRead.right;
        if (nGap >= -10 && w.rect.right > m_rectRead.right && nGap < nBestGap) {
            nBest = i;
            nBestGap = nGap;
        }
    }
    m_pAktWord = nBest >= 0 ? &Word(nBest) : nullptr;
    if (pIndex && nBest >= 0)
        *pIndex = nBest;
    return nBest >= 0;
}

// Widening the read rectangle lets repeated calls walk along a line. A word beyond nMaxGap gives
// null but stays in m_pAktWord.
COCRWord* COCRPage::RightWordLine(int nMaxGap) {
    if (!RightWord(true, nullptr))
        return nullptr;
    if (m_pAktWord->rect.left - m_rectRead.right > nMaxGap)
        return nullptr;
    m_rectRead.right = m_pAktWord->rect.right;
    return m_pAktWord;
}

// Gives the next array entry with no geometry test, or null past the end.
COCRWord* COCRPage::RightWord(int i) {
    return i + 1 >= 0 && i + 1 < WordCount() ? &Word(i + 1) : nullptr;
}

// Requires an exact match of base line with rect.bottom and a box inside the horizontal span, and
// takes the leftmost such word. nIndex is unchanged when none is found.
COCRWord* COCRPage::FindWord(const CRect& rect, int& nIndex) {
    COCRWord* pFound = nullptr;
    for (int i = 0; i < WordCount(); ++i) {
        COCRWord& w = Word(i);
        if (w.nBaseline == rect.bottom && w.rect.left >= rect.left && w.rect.right <= rect.right &&
            (!pFound || w.rect.left < pFound->rect.left)) {
            pFound = &w;
            nIndex = i;
        }
    }
    return pFound;
}

COCRWord* COCRPage::LeftWordFromPoint(int x, int y, int& nIndex, int nMinLeft) {
    const int nLower = nMinLeft == -1 ? 50 : 2 * m_nDoubleCharWidth;
    const int nBottom = y + m_nCharSize * 3 / 2;
    int nBest = -1;
    for (int i = 0; i < WordCount(); ++i) {
        const COCRWord& w = Word(i);
        if (w.nBaseline < y + 10 || w.nBaseline > nBottom || w.rect.right < nLower || w.rect.right > x - 5)
            continue;
        if (nBest < 0 || w.rect.right > Word(nBest).rect.right)
            nBest = i;
    }
    if (nBest < 0)
        return nullptr;
    nIndex = nBest;
    SetAktWordBufRect(nBest);
    return m_pAktWord;
}

// The buffer grows both ways from the middle: the left part is [m_nLeftPos, middle) and the right
// part is [middle, m_nRightPos).
void COCRPage::EmptyText() {
    m_nLeftPos = m_nRightPos = kTextBufferMiddle;
    m_acText[kTextBufferMiddle] = 0;
}

// Text that does not fit loses its start, so with room for 3, "ABCDE" adds "CDE". No terminator is
// written; sLeftPart reads the part by length.
void COCRPage::PrependLeft(const char* szText) {
    size_t nLength = strlen(szText);
    const size_t nRoom = static_cast<size_t>(m_nLeftPos);
    if (nLength > nRoom) {  // keep the part next to the text already collected
        szText += nLength - nRoom;
        nLength = nRoom;
    }
    m_nLeftPos -= static_cast<int>(nLength);
    memcpy(m_acText + m_nLeftPos, szText, nLength);
}

// Text that does not fit loses its end, and one byte is kept for the terminator.
void COCRPage::AppendRight(const char* szText) {
    size_t nLength = strlen(szText);
    const size_t nRoom = static_cast<size_t>(kTextBufferSize - 1 - m_nRightPos);
    nLength = std::min(nLength, nRoom);
    memcpy(m_acText + m_nRightPos, szText, nLength);
    m_nRightPos += static_cast<int>(nLength);
    m_acText[m_nRightPos] = 0;
}

std::string COCRPage::sLeftPart() const {
    return std::string(m_acText + m_nLeftPos, static_cast<size_t>(kTextBufferMiddle - m_nLeftPos));
}

std::string COCRPage::sRightPart() const {
    return std::string(m_acText + kTextBufferMiddle, static_cast<size_t>(m_nRightPos - kTextBufferMiddle));
}

std::string COCRPage::sBufferText() const { return sLeftPart() + sRightPart(); }

// Needs the row window set. It looks back from m_nRowFirst over words no more than 50 above
// rect.top that overlap rect horizontally. The lowest of them fixes the line, and reading starts
// at that line's leftmost kept word. Words follow while their gap is under m_nJoinGap and they
// start within rect. It empties the buffer and moves the row window and read rectangle to that
// line.
bool COCRPage::TopWord(const CRect& rect, int* pIndex) {
    EmptyText();
    std::vector<int> aKept;
    for (int i = m_nRowFirst - 1; i >= 0 && Word(i).nBaseline >= rect.top - 50; --i) {
        const COCRWord& w = Word(i);
        if (w.rect.left < rect.right && w.rect.right > rect.left)
            aKept.push_back(i);
    }
    if (aKept.empty())
        return false;
    int nLine = aKept.front();
    for (int i : aKept)
        if (Word(i).nBaseline > Word(nLine).nBaseline)
            nLine = i;
    const int nLineBase = Word(nLine).nBaseline;
    const int nLineHalf = Word(nLine).nHeight / 2;
    SetRowIndex(nLine);
    int nStart = -1;
    for (int i : aKept)
        if (Word(i).nBaseline > nLineBase - nLineHalf && (nStart < 0 || Word(i).rect.left < Word(nStart).rect.left))
            nStart = i;
    if (nStart < 0)
        return false;
    m_rectRead = Word(nStart).rect;
    AppendRight(sWithoutBlanks(Word(nStart).sTextUpper.c_str()).c_str());
    while (RightWord(false, nullptr) && m_pAktWord->rect.left - m_rectRead.right < m_nJoinGap &&
           m_pAktWord->rect.left <= rect.right) {
        AppendRight(" ");
        AppendRight(m_pAktWord->sTextUpper.c_str());
        m_rectRead.right = m_pAktWord->rect.right;
    }
    if (pIndex)
        *pIndex = nStart;
    return true;
}

// Prepends words leftwards from the read rectangle. The first gap may reach nFirstLimit, and after
// the first word that is neither a lone filler nor blank the limit drops to m_nJoinGap. With
// bLabelWordsOnly it stops at a word with several digits or no non-digits. pBlock records the
// leftmost index taken.
void COCRPage::CollectLeftLabel(int nFirstLimit, bool bLabelWordsOnly, CNumBlock* pBlock) {
    int nLimit = nFirstLimit;
    int nIndex = -1;
    while (LeftWord(-1, false, &nIndex)) {
        const COCRWord& w = *m_pAktWord;
        if (m_rectRead.left - w.rect.right >= nLimit)
            break;
        if (bLabelWordsOnly && (w.nDigits > 1 || w.nNonDigits == 0))
            break;
        if (m_nLeftPos < kTextBufferMiddle)
            PrependLeft(" ");
        PrependLeft(w.sTextUpper.c_str());
        m_rectRead.left = w.rect.left;
        if (pBlock)
            pBlock->nLeftWord = nIndex;
        if (!IsLoneFiller(w.sTextUpper.c_str()) && !IsBlankText(w.sTextUpper.c_str()))
            nLimit = m_nJoinGap;
    }
}

// True whenever the left part holds text, including text collected before this call.
bool COCRPage::AppendNextLeftWord() {
    CollectLeftLabel(80 * m_nJoinGap, true, nullptr);
    return m_nLeftPos < kTextBufferMiddle;
}

// The left part must be read before TopWord, because TopWord empties the buffer. Both steps use
// the current row window, so the caller sets it to the block's row first.
bool COCRPage::SetLeftTop(CNumBlock* pBlock) {
    m_rectRead = pBlock->rect;
    EmptyText();
    CollectLeftLabel(20 * m_nJoinGap, false, pBlock);
    CString sLeft(sLeftPart().c_str());
    sLeft.ToUpperANSI();
    pBlock->sLeftText = sLeft;
    pBlock->nLeftExt = m_rectRead.left;
    int nTop = 0;
    if (TopWord(pBlock->rect, &nTop)) {
        CString sAbove(sRightPart().c_str());
        sAbove.ToUpperANSI();
        pBlock->sAboveText = sAbove;
        pBlock->nTopWord = nTop;
    }
    return true;
}

// Scans from the end for the last block that lies on another line (base lines more than 3 apart)
// or further right, and inserts after it. Without such a block the new one goes to the front. The
// list takes ownership.
void COCRPage::AddNumListSort(CNumBlock* pBlock) {
    size_t nPos = 0;
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        const CNumBlock& other = *m_aNumBlocks[i];
        const bool bOtherLine = std::abs(other.nBaseLine - pBlock->nBaseLine) > 3;
        if (bOtherLine || other.rect.left > pBlock->rect.left) {
            nPos = i + 1;
            break;
        }
    }
    m_aNumBlocks.insert(m_aNumBlocks.begin() + static_cast<std::ptrdiff_t>(nPos), std::unique_ptr<CNumBlock>(pBlock));
}

// H is the start height, at least 20. With nLines = 1, the search ends 80 above, and a
// horizontally overlapping word counts when it lies between 10 and 60 above. The found word is
// then extended left with LeftWordInBlock.
COCRWord* COCRPage::AboveLeftWordInBlock(int& nIndex, int nLines, int nLeft, int nRight) {
    if (nIndex < 0 || nIndex >= WordCount())
        return nullptr;
    const COCRWord& start = Word(nIndex);
    const int H = std::max(20, static_cast<int>(start.nHeight));
    int nFound = -1;
    for (int i = nIndex - 1; i >= 0 && nFound < 0; --i) {
        const COCRWord& w = Word(i);
        const int nAbove = start.nBaseline - w.nBaseline;
        if (nAbove > (nLines + 3) * H)
            return nullptr;
        if (w.rect.right >= nLeft && w.rect.left <= nRight && nAbove > H / 2) {
            if (nAbove > (nLines + 2) * H)
                return nullptr;
            nFound = i;
        }
    }
    if (nFound < 0)
        return nullptr;
    nIndex = nFound;
    return LeftWordInBlock(nIndex, 30);
}

// Steps left while the gap to the next word is at most max(nMinGap, the current word's height). It
// ends with nIndex, the row window and the read rectangle set to the leftmost word reached.
COCRWord* COCRPage::LeftWordInBlock(int& nIndex, int nMinGap) {
    if (nIndex < 0 || nIndex >= WordCount())
        return nullptr;
    SetAktWordBufRect(nIndex);
    int nLeftIndex = nIndex;
    for (;;) {
        const COCRWord& from = Word(nLeftIndex);
        int nNext = -1;
        if (!LeftWord(from.rect.left, true, &nNext) ||
            from.rect.left - m_pAktWord->rect.right > std::max(nMinGap, static_cast<int>(from.nHeight)))
            break;
        nLeftIndex = nNext;
    }
    nIndex = nLeftIndex;
    SetAktWordBufRect(nLeftIndex);
    return m_pAktWord;
}

// nIndex and m_pAktWord change only when fnTake accepts a word before fnOutOfReach stops the scan.
COCRWord* COCRPage::FirstWordBelow(int& nIndex, const WordTest& fnOutOfReach, const WordTest& fnTake) {
    if (nIndex < 0 || nIndex >= WordCount())
        return nullptr;
    const COCRWord& start = Word(nIndex);
    for (int i = nIndex + 1; i < WordCount(); ++i) {
        const COCRWord& w = Word(i);
        if (fnOutOfReach(start, w))
            return nullptr;
        if (fnTake(start, w)) {
            nIndex = i;
            return m_pAktWord = &Word(i);
        }
    }
    return nullptr;
}

COCRWord* COCRPage::BelowWordInBlock(int& nIndex, int nLeft, int nRight) {
    return FirstWordBelow(
        nIndex,
        [](const COCRWord& start, const COCRWord& w) {
            return w.nBaseline - start.nBaseline > start.nHeight * 3 / 2 + w.nHeight;
        },
        [&](const COCRWord& start, const COCRWord& w) {
            return w.nBaseline - start.nBaseline > 10 && w.rect.right > nLeft && w.rect.left < nRight;
        });
}
