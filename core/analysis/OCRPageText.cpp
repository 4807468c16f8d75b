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
    m_aTextBlocks.clear();
    m_aBlockWords.clear();
    m_aBlockWords.reserve(m_nLastWord);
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
}

int COCRPage::FirstTextBlock() const {
    if (m_aTextBlocks.empty())
        return -1;
    size_t nTop = 0;
    for (size_t i = 1; i < m_aTextBlocks.size(); ++i) {
        if (m_aTextBlocks[i]->m_nBaseLine < m_aTextBlocks[nTop]->m_nBaseLine)
            nTop = i;
    }
    const CTextBlock& top = *m_aTextBlocks[nTop];
    const int nLimit = std::max(2, top.m_nHeight / 2 + top.m_nHeight / 4);
    int nFirst = -1;
    for (size_t i = 0; i < m_aTextBlocks.size(); ++i) {
        const CTextBlock& block = *m_aTextBlocks[i];
        if (block.m_nBaseLine - top.m_nBaseLine > nLimit)
            continue;
        if (nFirst < 0 || block.m_rect.left <= m_aTextBlocks[nFirst]->m_rect.left)
            nFirst = static_cast<int>(i);
    }
    return nFirst;
}

int COCRPage::TextBlockBelow(const CTextBlock& block) const {
    int nBelow = -1;
    for (size_t i = 0; i < m_aTextBlocks.size(); ++i) {
        const CTextBlock& other = *m_aTextBlocks[i];
        if (other.m_rect.left >= block.m_rect.right || other.m_rect.right <= block.m_rect.left)
            continue;
        if (other.m_nBaseLine <= block.m_nBaseLine - block.m_nHeight)
            continue;
        if (nBelow < 0 || other.m_nBaseLine < m_aTextBlocks[nBelow]->m_nBaseLine)
            nBelow = static_cast<int>(i);
    }
    return nBelow;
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
            m_aTextBlocks.clear();
            SetLastError(eOutOfMemory, "BuildText malloc failed nSize:%zu", nSize);
            return NulText();
        }
        // Each block is copied only while its text and line feed leave 3 bytes free, so the chain's
        // closing line feed and the NUL always fit: nothing is written at or past nSize.
        size_t nPos = 0;
        while (!m_aTextBlocks.empty()) {
            int nIndex = FirstTextBlock();
            for (;;) {
                // Out of the list first: the list never holds a freed block.
                std::unique_ptr<CTextBlock> pBlock = std::move(m_aTextBlocks[nIndex]);
                m_aTextBlocks.erase(m_aTextBlocks.begin() + nIndex);
                const size_t nLen = pBlock->m_sText.GetLength();
                if (nPos + nLen >= nSize - 3) {
                    SetLastError(eTooLong,
                                 "BuildText nicht gen\xfcgend Platz nSize:%zu, pch - sText:%zu, pAktBlock->Size:%zu, "
                                 "AktTextSize:%u, m_nAnz:%u",
                                 nSize, nPos, nLen, page.nTextSize(), page.nWordCount());
                    m_aTextBlocks.clear();
                    sText.get()[nPos] = '\0';
                    return sText.release();
                }
                std::memcpy(sText.get() + nPos, pBlock->m_sText.c_str(), nLen);
                nPos += nLen;
                sText.get()[nPos++] = '\n';
                nIndex = TextBlockBelow(*pBlock);
                if (nIndex < 0)
                    break;
                const CTextBlock& below = *m_aTextBlocks[nIndex];
                if (below.m_nBaseLine - pBlock->m_nBaseLine > ChainGapLimit(pBlock->m_nHeight, below.m_nHeight))
                    break;
            }
            sText.get()[nPos++] = '\n';
        }
        sText.get()[nPos] = '\0';
        return sText.release();
    } catch (const std::bad_alloc&) {
        m_aTextBlocks.clear();
        m_aBlockWords.clear();
        SetLastError(eOutOfMemory, "BuildText out of memory");
        return NulText();
    }
}
