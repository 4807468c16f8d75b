/*
 * Groups OCR words into a text line and answers geometric questions about it. Words enter in bulk
 * through AddWord, which keeps no order, or one at a time through the insertion group:
 * FindPosition stores neighbours, differences and indexes in the line's members, which SameLine,
 * Insert, Split and Replace then read, so FindPosition must run first on the same word. Every
 * change of the word set resets the base line to kBaseLineUnknown. The block builders hand a run
 * of the line's words, chosen by index or x position, to CTextBlock.
 */
#include "core/analysis/TextLine.h"

#include <algorithm>
#include <cstdlib>

#include "core/analysis/TextBlock.h"
#include "core/foundation/Logger.h"
#include "core/foundation/Tracer.h"

namespace {

int HorizontalOverlap(const CRect& a, const CRect& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

// A word with no letters and no other characters counts as digits only, also one with no
// characters counted at all.
bool IsDigitsOnly(const COCRWord& word) { return word.nLetters + word.nNonDigits == 0; }

// The line's base line as known, else its bottom.
int LineBaseOrBottom(const CTextLine& line) {
    return line.m_nBaseLine == CTextLine::kBaseLineUnknown ? line.m_rect.bottom : line.m_nBaseLine;
}

}  // namespace

void CTextLine::AddWord(COCRWord* pWord) {
    if (m_aWordList.empty()) {
        m_rect = pWord->rect;
    } else {
        m_rect.left = std::min(m_rect.left, pWord->rect.left);
        m_rect.top = std::min(m_rect.top, pWord->rect.top);
        m_rect.right = std::max(m_rect.right, pWord->rect.right);
        m_rect.bottom = std::max(m_rect.bottom, pWord->rect.bottom);
    }
    m_aWordList.push_back(pWord);
    // The base line no longer matches the new word set and must be computed again.
    m_nBaseLine = kBaseLineUnknown;
}

void CTextLine::SortWordsByX() {
    std::sort(m_aWordList.begin(), m_aWordList.end(),
              [](const COCRWord* a, const COCRWord* b) { return a->rect.left < b->rect.left; });
}

void CTextLine::AbsorbLine(CTextLine& other) {
    for (COCRWord* pWord : other.m_aWordList)
        AddWord(pWord);
    other.m_aWordList.clear();
}

bool CTextLine::HasVerticalConflict(const COCRWord& word, int nTypicalHeight, int nMinOverlap) const {
    if (m_aWordList.empty() || nTypicalHeight <= 0)
        return false;
    // Typical height 20 gives a tolerance of 8: a word overlapping another by nMinOverlap pixels
    // with bottoms 9 or more apart conflicts.
    int nTolerance = nTypicalHeight * 4 / 10;
    for (const COCRWord* v : m_aWordList) {
        if (HorizontalOverlap(v->rect, word.rect) >= nMinOverlap &&
            std::abs(v->rect.bottom - word.rect.bottom) > nTolerance)
            return true;
    }
    return false;
}

bool CTextLine::HasVerticalConflictWithLine(const CTextLine& other, int nTypicalHeight, int nMinOverlap) const {
    if (other.m_aWordList.empty())
        return false;
    for (const COCRWord* pWord : other.m_aWordList) {
        if (HasVerticalConflict(*pWord, nTypicalHeight, nMinOverlap))
            return true;
    }
    return false;
}

int CTextLine::NearestWordGap(const COCRWord& word, int* pnIndex) const {
    int nBest = INT_MAX;
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        int nGap = WordGap(m_aWordList[i]->rect, word.rect);
        if (nGap < nBest) {
            nBest = nGap;
            if (pnIndex)
                *pnIndex = static_cast<int>(i);
        }
    }
    return nBest;
}

bool CTextLine::BelongsToLine(const COCRWord& word, double fFactor, int nMaxGap, int nTypicalHeight,
                              int nRefHeight) const {
    if (m_aWordList.empty())
        return false;
    if (nTypicalHeight > 0 && HasVerticalConflict(word, nTypicalHeight, 3))
        return false;
    int nNearest = 0;
    if (NearestWordGap(word, &nNearest) > nMaxGap)
        return false;
    // The epsilon keeps products such as 0.45 * 20 from truncating to 8.
    int nLimit = static_cast<int>(fFactor * nRefHeight + 1e-9);
    // Limits below 5 become 4: fFactor 0.45 and nRefHeight 20 give 9, while 0.1 and 20 give 2 and
    // then 4.
    if (nLimit < 5)
        nLimit = 4;
    // Only the nearest word's bottom is compared, the first word with the smallest gap.
    return std::abs(word.rect.bottom - m_aWordList[nNearest]->rect.bottom) <= nLimit;
}

void CTextLine::Optimize() {
    if (m_aWordList.size() < 3)
        return;
    size_t i = 1;
    while (i + 1 < m_aWordList.size()) {
        COCRWord* pLeft = m_aWordList[i - 1];
        COCRWord* pComma = m_aWordList[i];
        COCRWord* pRight = m_aWordList[i + 1];
        // Example: "1234", ",", "56" with the right word 20 high and its left edge less than 40
        // pixels past the left word's right edge.
        if (pComma->sText.GetLength() == 1 && pComma->sText.c_str()[0] == ',' && IsDigitsOnly(*pLeft) &&
            IsDigitsOnly(*pRight) && pRight->rect.left - pLeft->rect.right < 2 * pRight->nHeight) {
            pLeft->Append(*pComma);
            pLeft->Append(*pRight);
            m_aWordList.erase(m_aWordList.begin() + static_cast<long>(i), m_aWordList.begin() + static_cast<long>(i) + 2);
            // i is not advanced, so the joined word is tested again with the words that now follow
            // it.
            continue;
        }
        ++i;
    }
}

bool CTextLine::FindWord(const COCRWord& word, int& nIndex) const {
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        // Words are matched by base line and left edge, not by pointer.
        if (m_aWordList[i]->nBaseline == word.nBaseline && m_aWordList[i]->rect.left == word.rect.left) {
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

COCRWord* CTextLine::LeftWord(int& nIndex) const {
    // nIndex from 1 to the word count; the count itself yields the last word.
    if (nIndex < 1 || nIndex > static_cast<int>(m_aWordList.size()))
        return nullptr;
    return m_aWordList[--nIndex];
}

COCRWord* CTextLine::RightWord(int& nIndex) const {
    // nIndex -1 yields the first word.
    if (nIndex < -1 || nIndex + 1 >= static_cast<int>(m_aWordList.size()))
        return nullptr;
    return m_aWordList[++nIndex];
}

COCRWord* CTextLine::GetWord(int nIndex) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aWordList.size()))
        return nullptr;
    return m_aWordList[nIndex];
}

bool CTextLine::ContinueBlock(CTextBlock& block, int nStart, int nMaxGap) const {
    block.Start(m_aWordList[nStart], nStart);
    const COCRWord* pPrevious = m_aWordList[nStart];
    for (size_t i = nStart + 1; i < m_aWordList.size(); ++i) {
        COCRWord* pWord = m_aWordList[i];
        // The gap is measured from the previous word of the run, also one the block refused, and
        // the run ends at the first gap wider than nMaxGap.
        if (pWord->rect.left - pPrevious->rect.right > nMaxGap)
            break;
        // A refused word is passed over; the run goes on with the next one.
        block.Append(pWord, static_cast<int>(i));
        pPrevious = pWord;
    }
    return true;
}

bool CTextLine::GetTextBlockBetween(CTextBlock& block, int x0, int x1) const {
    block.Free();
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        const CRect& r = m_aWordList[i]->rect;
        // The first word starting at most 14 pixels left of x0 whose middle lies left of x1: x0
        // 100, x1 120 and a word at 90, 40 wide, give -10 and 30 > 20.
        if (r.left - x0 >= -14 && x1 - r.left > (r.right - r.left) / 2)
            return ContinueBlock(block, static_cast<int>(i), m_aWordList[i]->nHeight);
    }
    return false;
}

bool CTextLine::GetTextBlockStartAt(CTextBlock& block, int x0, int nFactor) const {
    block.Free();
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        if (m_aWordList[i]->rect.left - x0 >= -14)
            return ContinueBlock(block, static_cast<int>(i), nFactor * m_aWordList[i]->nHeight);
    }
    return false;
}

bool CTextLine::GetTextBlock(CTextBlock& block, int nIndex) const {
    block.Free();
    int nSize = static_cast<int>(m_aWordList.size());
    if (nIndex < 0 || nIndex >= nSize) {
        Tracer().Write(3, "GetTextBlock WordIndexInLine:%d invalid. size:%d", nIndex, nSize);
        return false;
    }
    // The last word has nothing to its right.
    if (nIndex + 1 >= nSize)
        return false;
    return ContinueBlock(block, nIndex + 1, m_aWordList[nIndex + 1]->nHeight);
}

void CTextLine::Dump(CLogger& logger) const {
    logger.WriteLog("NewLine BaseLine;%d; CapHeight;%d", m_nBaseLine, m_nCapHeight);
    for (const COCRWord* pWord : m_aWordList)
        logger.WriteLog("   %s", pWord->sDump().c_str());
}

bool CTextLine::FindPosition(const COCRWord& word, int& nLineDistance) {
    m_pLeftWord = m_pRightWord = nullptr;
    m_nIndexUeberschneidung = -1;
    // When every word ends before the new one, it goes after the last word.
    m_nOptIndex = static_cast<int32_t>(m_aWordList.size());
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        COCRWord* pWord = m_aWordList[i];
        if (!pWord->IsOverFlowCols(word, true)) {
            m_pLeftWord = pWord;  // ends before the word starts
            continue;
        }
        if (pWord->IsOverFlowCols(word, false)) {
            m_nIndexUeberschneidung = static_cast<int32_t>(i);
            m_nOptIndex = -1;
            break;
        }
        m_pRightWord = pWord;  // starts after the word ends
        m_nOptIndex = static_cast<int32_t>(i);
        break;
    }
    m_nDiffBaseLeft = m_pLeftWord ? word.nBaseline - m_pLeftWord->nBaseline : kNoNeighbour;
    m_nDiffTopLeft = m_pLeftWord ? word.rect.top - m_pLeftWord->rect.top : kNoNeighbour;
    m_nDiffBaseRight = m_pRightWord ? word.nBaseline - m_pRightWord->nBaseline : kNoNeighbour;
    m_nDiffTopRight = m_pRightWord ? word.rect.top - m_pRightWord->rect.top : kNoNeighbour;
    // The neighbour with the smaller base-line difference wins, the left one on a tie;
    // kNoNeighbour (10000) lets a present neighbour win. Without neighbours, as for an empty line,
    // the distance is taken to the line's bottom.
    if (m_pLeftWord || m_pRightWord)
        nLineDistance = std::abs(m_nDiffBaseLeft) <= std::abs(m_nDiffBaseRight) ? m_nDiffBaseLeft : m_nDiffBaseRight;
    else
        nLineDistance = word.nBaseline - m_rect.bottom;
    return m_nOptIndex >= 0;
}

bool CTextLine::SameLine() {
    auto Fits = [this](int nBase, int nTop) {
        // Both differences must lie strictly inside the range: with the default -30 to 30, base 12
        // and top 10 fit, base 30 does not.
        return nBase > m_nMinBaseDiff && nBase < m_nMaxBaseDiff && nTop > m_nMinBaseDiff && nTop < m_nMaxBaseDiff;
    };
    const bool bLeft = m_pLeftWord && Fits(m_nDiffBaseLeft, m_nDiffTopLeft);
    const bool bRight = m_pRightWord && Fits(m_nDiffBaseRight, m_nDiffTopRight);
    if (m_pLeftWord && m_pRightWord)
        m_nPosCode = bLeft && bRight ? 0 : bLeft ? 3 : bRight ? 4 : 5;
    else
        m_nPosCode = bLeft ? 1 : bRight ? 2 : 5;
    return m_nPosCode < 5;
}

bool CTextLine::Insert(COCRWord* pWord) {
    if (m_nOptIndex < 0 || m_nOptIndex > static_cast<int32_t>(m_aWordList.size())) {
        Tracer().Write(10, "CTextLine::Insert nOptIndex:%d invalid. m_aWordList.size:%d", m_nOptIndex,
                       static_cast<int>(m_aWordList.size()));
        return false;
    }
    m_aWordList.insert(m_aWordList.begin() + m_nOptIndex, pWord);
    // The first word sets the box; later words only widen it.
    m_rect = m_aWordList.size() == 1 ? pWord->rect : m_rect;
    m_rect.left = std::min(m_rect.left, pWord->rect.left);
    m_rect.top = std::min(m_rect.top, pWord->rect.top);
    m_rect.right = std::max(m_rect.right, pWord->rect.right);
    m_rect.bottom = std::max(m_rect.bottom, pWord->rect.bottom);
    m_nBaseLine = kBaseLineUnknown;
    return true;
}

bool CTextLine::FindPosInsert(COCRWord* pWord) {
    int nDistance = 0;
    // The first word of a line has no neighbour to fit.
    if (FindPosition(*pWord, nDistance) && (m_aWordList.empty() || SameLine()) && Insert(pWord))
        return true;
    Tracer().Write(10, "CTextLine::FindPosInsert Insert Failed %d", m_nPosCode);
    return false;
}

bool CTextLine::Split(CTextLine& newLine) {
    const int nSize = static_cast<int>(m_aWordList.size());
    if (m_nIndexUeberschneidung < 0 || m_nIndexUeberschneidung >= nSize) {
        Tracer().Write(10, "CTextLine::Split m_nIndexUeberschneidung:%d invalid. m_aWordList.size:%d",
                       m_nIndexUeberschneidung, nSize);
        return false;
    }
    // Words before the overlapped one stay; the overlapped word itself always moves to newLine.
    std::vector<COCRWord*> aKept(m_aWordList.begin(), m_aWordList.begin() + m_nIndexUeberschneidung);
    for (int i = m_nIndexUeberschneidung; i < nSize; ++i) {
        COCRWord* pWord = m_aWordList[i];
        if (i > m_nIndexUeberschneidung && !aKept.empty() && !newLine.m_aWordList.empty()) {
            const int nAbstand = std::abs(pWord->nBaseline - aKept.back()->nBaseline);
            const int nAbstandNew = std::abs(pWord->nBaseline - newLine.m_aWordList.back()->nBaseline);
            if (m_pLogger)
                m_pLogger->WriteLog("Split Abstand:%d, AbstandNew:%d %s", nAbstand, nAbstandNew, pWord->sText.c_str());
            // Each later word joins the side whose last word has the nearer base line; on a tie,
            // or when no word stayed, it goes to newLine.
            if (nAbstand < nAbstandNew) {
                aKept.push_back(pWord);
                continue;
            }
        }
        newLine.AddWord(pWord);
    }
    m_aWordList.clear();
    // When words stay, re-adding them through AddWord rebuilds the box from them and resets the
    // base line.
    for (COCRWord* pWord : aKept)
        AddWord(pWord);
    m_nIndexUeberschneidung = -1;
    return true;
}

bool CTextLine::Replace(COCRWord* pWord, CTextLine& prevLine) {
    if (m_nIndexUeberschneidung < 0 || m_nIndexUeberschneidung >= static_cast<int32_t>(m_aWordList.size()))
        return false;
    COCRWord* pOld = m_aWordList[m_nIndexUeberschneidung];
    int nDistance = 0;
    // The displaced word is placed in prevLine first, which overwrites prevLine's search state, so
    // a failure leaves this line untouched.
    if (!prevLine.FindPosition(*pOld, nDistance) || !prevLine.Insert(pOld)) {
        Tracer().Write(3, "Replace pPrevTextLine->Insert failed. pAktWord:%s, ", pWord->sText.c_str());
        return false;
    }
    // The list is moved out and re-added so the box is rebuilt around the new word set.
    m_aWordList[m_nIndexUeberschneidung] = pWord;
    std::vector<COCRWord*> aWords = std::move(m_aWordList);
    m_aWordList.clear();
    for (COCRWord* p : aWords)
        AddWord(p);
    m_nIndexUeberschneidung = -1;
    return true;
}

COCRWord* CTextLine::FindNearestWord(const COCRWord& word) const {
    // 10 pixels of overlap with the word still count as right of it.
    for (COCRWord* pWord : m_aWordList)
        if (pWord->rect.left > word.rect.right - 10)
            return pWord;
    return m_aWordList.empty() ? nullptr : m_aWordList.back();
}

int CTextLine::MoveWordsIfNeeded(CTextLine& other) {
    int nMoved = 0;
    std::vector<COCRWord*> aStaying;
    // Used only in the log.
    const int nLineAbstand = LineBaseOrBottom(*this) - LineBaseOrBottom(other);
    for (COCRWord* pWord : other.m_aWordList) {
        const COCRWord* pNearest = FindNearestWord(*pWord);
        if (!pNearest) {
            if (m_pLogger)
                m_pLogger->WriteLog("###### CTextBlock::NeedToMove FindNearestWord== null PrevAktWord:%s", pWord->sText.c_str());
            aStaying.push_back(pWord);
            continue;
        }
        const int nAbstand = pNearest->nBaseline - pWord->nBaseline;
        bool bInserted = false;
        // Example: with word height 20 the word is tried when the nearest word's base line exceeds
        // its own by at most 10; a smaller nearest base line always qualifies.
        if (nAbstand <= pWord->nHeight / 2) {
            int nDistance = 0;
            bInserted = FindPosition(*pWord, nDistance) && Insert(pWord);
        }
        if (m_pLogger)
            m_pLogger->WriteLog("###### CTextBlock::NeedToMove InsertStat:%d nAbstand:%d nLineAbstand:%d PrevAktWord:%s",
                                bInserted ? 1 : 0, nAbstand, nLineAbstand, pWord->sText.c_str());
        if (bInserted)
            ++nMoved;
        else
            aStaying.push_back(pWord);
    }
    // The other line is rebuilt from the staying words, in their order, only when a word moved.
    if (nMoved > 0) {
        other.m_aWordList.clear();
        for (COCRWord* pWord : aStaying)
            other.AddWord(pWord);
    }
    return nMoved;
}

bool CTextLine::AddOnDemand(COCRWord* pWord) {
    int nDistance = 0;
    if (!FindPosition(*pWord, nDistance))
        return false;
    // The left neighbour decides; for a word before every word of the line the right one does.
    const COCRWord* pNeighbour = m_pLeftWord ? m_pLeftWord : m_pRightWord;
    // With m_nCapHeight 20, a word 19 pixels below its neighbour goes on to Insert, one 20 below
    // is refused.
    if (pNeighbour && pWord->nBaseline - pNeighbour->nBaseline >= m_nCapHeight)
        return false;
    return Insert(pWord);
}
