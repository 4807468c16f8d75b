#include "core/analysis/TextLine.h"

#include <algorithm>
#include <cstdlib>

#include "core/analysis/TextBlock.h"
#include "core/foundation/Logger.h"
#include "core/foundation/Tracer.h"

namespace {

// Horizontal distance of two boxes, 0 when they overlap or touch.
int WordGap(const CRect& a, const CRect& b) {
    if (b.left - a.right > 0)
        return b.left - a.right;
    if (a.left - b.right > 0)
        return a.left - b.right;
    return 0;
}

int HorizontalOverlap(const CRect& a, const CRect& b) {
    return std::min(a.right, b.right) - std::max(a.left, b.left);
}

bool IsDigitsOnly(const COCRWord& word) { return word.nLetters + word.nNonDigits == 0; }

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
    if (nLimit < 5)
        nLimit = 4;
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
        if (pComma->sText.GetLength() == 1 && pComma->sText.c_str()[0] == ',' && IsDigitsOnly(*pLeft) &&
            IsDigitsOnly(*pRight) && pRight->rect.left - pLeft->rect.right < 2 * pRight->nHeight) {
            pLeft->Append(*pComma);
            pLeft->Append(*pRight);
            m_aWordList.erase(m_aWordList.begin() + static_cast<long>(i), m_aWordList.begin() + static_cast<long>(i) + 2);
            continue;
        }
        ++i;
    }
}

bool CTextLine::FindWord(const COCRWord& word, int& nIndex) const {
    for (size_t i = 0; i < m_aWordList.size(); ++i) {
        if (m_aWordList[i]->nBaseline == word.nBaseline && m_aWordList[i]->rect.left == word.rect.left) {
            nIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

COCRWord* CTextLine::LeftWord(int& nIndex) const {
    if (nIndex < 1 || nIndex > static_cast<int>(m_aWordList.size()))
        return nullptr;
    return m_aWordList[--nIndex];
}

COCRWord* CTextLine::RightWord(int& nIndex) const {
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
    if (nIndex + 1 >= nSize)
        return false;
    return ContinueBlock(block, nIndex + 1, m_aWordList[nIndex + 1]->nHeight);
}

void CTextLine::Dump(CLogger& logger) const {
    logger.WriteLog("NewLine BaseLine;%d; CapHeight;%d", m_nBaseLine, m_nCapHeight);
    for (const COCRWord* pWord : m_aWordList)
        logger.WriteLog("   %s", pWord->sDump().c_str());
}
