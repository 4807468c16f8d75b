// The page as plain text: words grouped into text blocks, blocks chained down their column.
#include "core/analysis/OCRPage.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "core/store/OCRTextePageBuilder.h"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
};
using TextBuffer = std::unique_ptr<char, FreeDeleter>;

// One NUL byte from malloc; null only when even that fails.
char* NulText() {
    char* p = static_cast<char*>(std::malloc(1));
    if (p)
        *p = '\0';
    return p;
}

bool OnLine(const COCRWord* pWord, int nBaseLine) { return std::abs(pWord->nBaseline - nBaseLine) < pWord->nHeight / 2; }

// How far below the current block the next one of its chain may stand: two and a half heights of
// the current block, or of the candidate when that is a clearly smaller line of at least 26 pixels
// (a paragraph under a heading keeps the paragraph's own spacing).
int ChainGapLimit(int nCurrentHeight, int nCandidateHeight) {
    const int v = nCandidateHeight;
    const int m = nCurrentHeight;
    return v >= 26 && m - v > v / 2 ? v / 2 + 2 * v : m / 2 + 2 * m;
}

}  // namespace

int COCRPage::LeftWordBuildBlockList(int nBaseLine) const {
    if (m_aBlockWords.size() < 2)
        return 0;
    const int nLine = nBaseLine == -1 ? m_aBlockWords.front()->nBaseline : nBaseLine;
    int nLeftmost = 0;
    for (size_t i = 1; i < m_aBlockWords.size() && OnLine(m_aBlockWords[i], nLine); ++i) {
        if (m_aBlockWords[i]->rect.left < m_aBlockWords[nLeftmost]->rect.left)
            nLeftmost = static_cast<int>(i);
    }
    return nLeftmost;
}

void COCRPage::BuildBlockList() {
    ReleaseTextBlocks();
    m_aBlockWords.clear();
    for (int i = 0; i < m_nLastWord; ++i)
        m_aBlockWords.push_back(&m_pWords[i]);
    while (!m_aBlockWords.empty()) {
        int nPick = LeftWordBuildBlockList(-1);
        auto pBlock = std::make_unique<CTextBlock>(&m_Logger, m_aBlockWords[nPick], nPick);
        m_aBlockWords.erase(m_aBlockWords.begin() + nPick);
        while (!m_aBlockWords.empty()) {
            nPick = LeftWordBuildBlockList(pBlock->m_nBaseLine);
            if (!pBlock->Append(m_aBlockWords[nPick], nPick))
                break;
            m_aBlockWords.erase(m_aBlockWords.begin() + nPick);
        }
        m_aTextBlocks.push_back(std::move(pBlock));
    }
    m_aBlocksByBaseLine.reserve(m_aTextBlocks.size());
    for (size_t i = 0; i < m_aTextBlocks.size(); ++i)
        m_aBlocksByBaseLine.emplace_back(m_aTextBlocks[i]->m_nBaseLine, static_cast<int>(i));
    std::sort(m_aBlocksByBaseLine.begin(), m_aBlocksByBaseLine.end());
}

void COCRPage::ReleaseTextBlocks() {
    m_aTextBlocks.clear();
    m_aBlocksByBaseLine.clear();
    m_nFirstUntakenBlock = 0;
}

int COCRPage::FirstTextBlock() const {
    if (m_nFirstUntakenBlock >= m_aBlocksByBaseLine.size())
        return -1;
    const CTextBlock& top = *m_aTextBlocks[m_aBlocksByBaseLine[m_nFirstUntakenBlock].second];
    const int nLimit = std::max(2, top.m_nHeight / 2 + top.m_nHeight / 4);
    int nFirst = -1;
    for (size_t k = m_nFirstUntakenBlock; k < m_aBlocksByBaseLine.size(); ++k) {
        const auto [nBaseLine, i] = m_aBlocksByBaseLine[k];
        if (nBaseLine - top.m_nBaseLine > nLimit)
            break;
        const CTextBlock* pBlock = m_aTextBlocks[i].get();
        if (!pBlock)
            continue;
        // The leftmost, the last in list order on ties.
        if (nFirst < 0 || pBlock->m_rect.left < m_aTextBlocks[nFirst]->m_rect.left ||
            (pBlock->m_rect.left == m_aTextBlocks[nFirst]->m_rect.left && i > nFirst))
            nFirst = i;
    }
    return nFirst;
}

int COCRPage::TextBlockBelow(const CTextBlock& block, int nMaxBaseLine) const {
    // In (base line, index) order the first overlapping block is the nearest, the first on ties.
    const std::pair<int, int> below{block.m_nBaseLine - block.m_nHeight, INT_MAX};
    auto it = std::upper_bound(m_aBlocksByBaseLine.begin() + static_cast<long>(m_nFirstUntakenBlock),
                               m_aBlocksByBaseLine.end(), below);
    for (; it != m_aBlocksByBaseLine.end() && it->first <= nMaxBaseLine; ++it) {
        const CTextBlock* pOther = m_aTextBlocks[it->second].get();
        if (pOther && pOther->m_rect.left < block.m_rect.right && pOther->m_rect.right > block.m_rect.left)
            return it->second;
    }
    return -1;
}

std::unique_ptr<CTextBlock> COCRPage::TakeTextBlock(int nIndex) {
    std::unique_ptr<CTextBlock> pBlock = std::move(m_aTextBlocks[nIndex]);
    while (m_nFirstUntakenBlock < m_aBlocksByBaseLine.size() &&
           !m_aTextBlocks[m_aBlocksByBaseLine[m_nFirstUntakenBlock].second])
        ++m_nFirstUntakenBlock;
    return pBlock;
}

char* COCRPage::BuildText(const COCRTextePageBuilder& page, int nWidth, int nHeight) {
    try {
        if (!LoadWords(page, nWidth, nHeight) || page.nTextSize() == 0 || m_nLastWord == 0)
            return NulText();
        BuildBlockList();
        const size_t nSize = size_t{page.nTextSize()} + 4 * size_t{page.nWordCount()} + 3;
        TextBuffer sText(m_bTestFailTextAllocation ? nullptr : static_cast<char*>(std::malloc(nSize)));
        m_bTestFailTextAllocation = false;
        if (!sText) {
            ReleaseTextBlocks();
            SetLastError(eOutOfMemory, "BuildText malloc failed nSize:%zu", nSize);
            return NulText();
        }
        // Each block is copied only while its text and line feed leave 3 bytes free, so the chain's
        // closing line feed and the NUL always fit: nothing is written at or past nSize.
        size_t nPos = 0;
        for (int nIndex = FirstTextBlock(); nIndex >= 0; nIndex = FirstTextBlock()) {
            for (;;) {
                const std::unique_ptr<CTextBlock> pBlock = TakeTextBlock(nIndex);
                const size_t nLen = pBlock->m_sText.GetLength();
                if (nPos + nLen >= nSize - 3) {
                    SetLastError(eTooLong,
                                 "BuildText nicht gen\xfcgend Platz nSize:%zu, pch - sText:%zu, pAktBlock->Size:%zu, "
                                 "AktTextSize:%u, m_nAnz:%u",
                                 nSize, nPos, nLen, page.nTextSize(), page.nWordCount());
                    ReleaseTextBlocks();
                    sText.get()[nPos] = '\0';
                    return sText.release();
                }
                std::memcpy(sText.get() + nPos, pBlock->m_sText.c_str(), nLen);
                nPos += nLen;
                sText.get()[nPos++] = '\n';
                // No gap limit passes the current block's own two and a half heights, so the
                // search need not look further down.
                const int nMaxGap = ChainGapLimit(pBlock->m_nHeight, 0);
                nIndex = TextBlockBelow(*pBlock, pBlock->m_nBaseLine + nMaxGap);
                if (nIndex < 0)
                    break;
                const CTextBlock& below = *m_aTextBlocks[nIndex];
                if (below.m_nBaseLine - pBlock->m_nBaseLine > ChainGapLimit(pBlock->m_nHeight, below.m_nHeight))
                    break;
            }
            sText.get()[nPos++] = '\n';
        }
        ReleaseTextBlocks();
        sText.get()[nPos] = '\0';
        return sText.release();
    } catch (const std::bad_alloc&) {
        ReleaseTextBlocks();
        m_aBlockWords.clear();
        SetLastError(eOutOfMemory, "BuildText out of memory");
        return NulText();
    }
}
