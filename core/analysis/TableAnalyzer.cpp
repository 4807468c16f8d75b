/*
 * Finds a page's tables in four passes that AnalyzePage runs in order: it groups words into text
 * blocks, grows a column downwards from each word no existing column takes, joins columns that
 * share a header line or rows into tables, and reads the invoice number beside or below its label.
 * Each column grows by scanning later words and then later blocks with a CColumnScan, which tracks
 * the current edges and base line and fixes the alignment at the first candidate. The analyzer
 * owns the blocks, columns and tables, and pPosTab and pSteuerTab point into aTables. The words
 * and number blocks stay the caller's. CTabCol::SearchTitle uses the lookup helpers GetWordAbove
 * and GetBlock, which walk these lists in index order.
 */
#include "core/analysis/TableAnalyzer.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

#include "core/analysis/FuzzyMatch.h"
#include "core/foundation/Logger.h"
#include "core/foundation/PerfTracer.h"
#include "core/foundation/Tracer.h"

namespace {

// Edge distance below which a later entry counts as aligned with the column's left or right edge.
constexpr int kAligned = 8;
// Looser edge distance allowed only for the first entry a scan takes. For example, a head whose
// right edge is 180 accepts a first value whose right edge is 200, since dr is 20 < 24.
constexpr int kNear = 24;

// Created on the first call and shared by every analyzer; AnalyzePage writes a timing mark to it
// after each pass.
CPerfTracer& TablePerf() {
    static CPerfTracer* pPerf = new CPerfTracer("TableAnalyzer");
    return *pPerf;
}

// The comparisons are strict, so a box that only touches nLeft or nRight does not overlap.
bool OverlapsHorizontally(const CRect& rect, int nLeft, int nRight) {
    return rect.left < nRight && rect.right > nLeft;
}

bool Intersects(const CRect& a, const CRect& b) {
    CRect common;
    return common.IntersectRect(a, b);
}

bool OnBaseLine(const COCRWord* pWord, int nBaseLine) {
    return std::abs(pWord->nBaseline - nBaseLine) < pWord->nHeight / 2;
}

// Candidate tests and alignment of one column scan (words or blocks).
struct CColumnScan {
    // These are the edges and base line the next candidate is measured against. BuildTabCol moves
    // them to the column's edge-cluster means and to the base line of the last entry taken.
    int nLeft;
    int nRight;
    int nBaseLine;
    // bFixed is set once the first IsAligned call has decided which of bLeft and bRight count.
    // BuildTabCol may later turn either flag on when the column's alignment becomes left or right.
    bool bFixed = false;
    bool bLeft = false;
    bool bRight = false;

    // A candidate must lie more than half its own height below the current base line, so entries
    // on the row of the last taken one are passed over.
    bool IsCandidate(const CRect& rect, int nCandidateBaseLine, int nCandidateHeight) const {
        return OverlapsHorizontally(rect, nLeft, nRight) && nCandidateBaseLine > nBaseLine + nCandidateHeight / 2;
    }
    // Fixes the alignment at the first candidate; whether the candidate is aligned with the column.
    bool IsAligned(int dl, int dr) {
        // Example: a first candidate with dl 3 and dr 15 fixes left alignment only. A later
        // candidate with dl 10 and dr 2 is then not aligned, because its right edge no longer
        // counts.
        if (!bFixed) {
            bLeft = dl < kAligned;
            bRight = dr < kAligned;
            bFixed = true;
        }
        return (bLeft && dl < kAligned) || (bRight && dr < kAligned);
    }
};

}  // namespace

// Word 0 is the starting pick and is not tested against the base line. The scan stops at the first
// word off the line, so only a leading run is compared. Example: lefts 300, 100 and 200 on one
// line, followed by any last word, give 1.
int LeftWordHelper(const std::vector<COCRWord*>& aWords, int nBaseLine) {
    if (aWords.size() <= 2)
        return 0;
    const int nLine = nBaseLine == -1 ? aWords.front()->nBaseline : nBaseLine;
    int nLeftmost = 0;
    for (size_t i = 1; i + 1 < aWords.size(); ++i) {
        if (!OnBaseLine(aWords[i], nLine))
            break;
        if (aWords[i]->rect.left < aWords[nLeftmost]->rect.left)
            nLeftmost = static_cast<int>(i);
    }
    return nLeftmost;
}

// The table pointers are reset together with the tables they point into, so neither is left
// pointing at a destroyed table.
void CTableAnalyzer::Free() {
    pSteuerTab = nullptr;
    pPosTab = nullptr;
    sRechnNr = "";
    aTables.clear();
    aCols.clear();
    aBlocks.clear();
}

// Blocks are built before columns because BuildTabCol, GetCol and BuildDataTyp work on them. The
// invoice number is read last, from the finished blocks and the number blocks.
void CTableAnalyzer::AnalyzePage(CLogger* pPageLogger, COCRWord* pPageWords, int nPageWords,
                                 const std::vector<CNumBlock*>& aPageNumBlocks, int nPageNumber) {
    Free();
    pLogger = pPageLogger;
    pWords = pPageWords;
    // A null array or a negative count gives an empty page, and every later loop then does
    // nothing.
    nWords = pPageWords ? std::max(nPageWords, 0) : 0;
    aNumBlocks = aPageNumBlocks;
    nPage = nPageNumber;
    Tracer().Write(99, "CTableAnalyzer::AnalyzePage %d", nPage);
    BuildBlockList();
    TablePerf().Write("BuildBlockList");
    for (int i = 0; i < nWords; ++i) {
        COCRWord& word = pWords[i];
        if (word.sText.IsEmpty())
            continue;
        // GetCol is evaluated first and has a side effect: it lets a column's block take the word.
        // Even when that happens, a text word whose own column would hold amounts still heads a
        // new column.
        if (CTabCol* pCol = GetCol(&word); pCol && !bStartsAmountColumn(i)) {
            Tracer().Write(99, "In Col %4d %d-%d %s -> TabCol %s", word.nBaseline, word.rect.left, word.rect.right,
                           word.sText.c_str(), pCol->sDump().c_str());
            continue;
        }
        Tracer().Write(99, "AnalyzePage Start %4d %d-%d %s", word.nBaseline, word.rect.left, word.rect.right,
                       word.sText.c_str());
        if (std::unique_ptr<CTabCol> pCol = BuildTabCol(i)) {
            pCol->Dump("AnalyzePage", static_cast<int>(aCols.size()));
            aCols.push_back(std::move(pCol));
        }
    }
    TablePerf().Write("BuildCols");
    BuildTables();
    TablePerf().Write("BuildTables");
    ReadKopfValues();
    TablePerf().Write("ReadKopfValues");
}

bool CTableAnalyzer::bStartsAmountColumn(int nIndex) {
    const COCRWord& word = pWords[nIndex];
    // Only a text of three or more characters without digits can head an amount column inside
    // another column. The trial column is built and typed, then discarded.
    if (word.sText.GetLength() <= 2 || word.nDigits > 0)
        return false;
    std::unique_ptr<CTabCol> pTrial = BuildTabCol(nIndex);
    if (!pTrial)
        return false;
    pTrial->BuildDataTyp(false);
    return pTrial->nDatenTyp == 1;
}

void CTableAnalyzer::BuildBlockList() {
    // Each outer round starts a block at the leftmost leading word on the first remaining word's
    // line. The block then appends the leftmost word on its base line until Append refuses. A word
    // is erased once taken, so every word ends in exactly one block and the loop ends.
    std::vector<COCRWord*> aWork;
    aWork.reserve(nWords);
    for (int i = 0; i < nWords; ++i)
        aWork.push_back(&pWords[i]);
    while (!aWork.empty()) {
        int nPick = LeftWordHelper(aWork, -1);
        auto pBlock = std::make_unique<CTextBlock>(pLogger, aWork[nPick], GetWordIndex(aWork[nPick]));
        aWork.erase(aWork.begin() + nPick);
        while (!aWork.empty()) {
            nPick = LeftWordHelper(aWork, pBlock->m_nBaseLine);
            if (!pBlock->Append(aWork[nPick], GetWordIndex(aWork[nPick])))
                break;
            aWork.erase(aWork.begin() + nPick);
        }
        pBlock->Dump();
        aBlocks.push_back(std::move(pBlock));
    }
}

std::unique_ptr<CTabCol> CTableAnalyzer::BuildTabCol(int nIndex) {
    COCRWord& head = pWords[nIndex];
    Tracer().Write(99, "BuildTabCol Start %4d %d-%d %s", head.nBaseline, head.rect.left, head.rect.right,
                   head.sText.c_str());
    std::unique_ptr<CTabCol> pCol;
    // The head block is the first block whose box meets the head word's box. When there is none
    // the index is -1 and the block scan is skipped.
    const int nHeadBlock = GetBlockIndex(&head);
    CTextBlock* pHeadBlock = nHeadBlock >= 0 ? aBlocks[nHeadBlock].get() : nullptr;
    CColumnScan words{head.rect.left, head.rect.right, head.nBaseline};
    // The column is created at the first entry taken, with the alignment the word scan has fixed
    // by then, so a head that takes nothing yields null.
    auto Create = [&] {
        if (!pCol)
            pCol = std::make_unique<CTabCol>(static_cast<int>(aCols.size()) + 1, words.bLeft, words.bRight, &head,
                                             pHeadBlock);
    };

    // Non-candidates are skipped. The first candidate that is neither aligned nor, as the first
    // word taken, within kNear ends the scan.
    for (int j = nIndex + 1; j < nWords; ++j) {
        COCRWord& word = pWords[j];
        if (!words.IsCandidate(word.rect, word.nBaseline, word.nHeight))
            continue;
        const int dl = std::abs(word.rect.left - words.nLeft);
        const int dr = std::abs(word.rect.right - words.nRight);
        const bool bAligned = words.IsAligned(dl, dr);
        const bool bFirst = !pCol || pCol->aWords.empty();
        // Example: head 100-180 and first candidate 115-178 give dl 15 and dr 2. This fixes right
        // alignment and the word is taken; each later word's right edge must then lie within 8 of
        // the right-cluster mean.
        if (!bAligned && !(bFirst && (dl < kNear || dr < kNear)))
            break;
        Create();
        pCol->Add(&word);
        if (pCol->nAlign == CTabCol::eLeft)
            words.bLeft = true;
        if (pCol->nAlign == CTabCol::eRight)
            words.bRight = true;
        // The edges follow the mean of the largest edge cluster, so a single outlier does not
        // shift the column. The base line moves to the taken word, so the next word must lie below
        // it.
        words.nLeft = pCol->nLeftEdge(true);
        words.nRight = pCol->nRightEdge(true);
        words.nBaseLine = word.nBaseline;
    }

    if (nHeadBlock >= 0) {
        // The block scan starts again from the head word's edges and base line, with its own
        // alignment, and looks only at blocks after the head block.
        CColumnScan blocks{head.rect.left, head.rect.right, head.nBaseline};
        bool bTaken = false;
        for (size_t k = static_cast<size_t>(nHeadBlock) + 1; k < aBlocks.size(); ++k) {
            CTextBlock* pBlock = aBlocks[k].get();
            if (!blocks.IsCandidate(pBlock->m_rect, pBlock->m_nBaseLine, pBlock->m_nHeight))
                continue;
            const int dl = std::abs(pBlock->m_rect.left - blocks.nLeft);
            const int dr = std::abs(pBlock->m_rect.right - blocks.nRight);
            const bool bAligned = blocks.IsAligned(dl, dr);
            // The first block may be up to kNear off on either edge; each later block must be
            // aligned.
            if (bTaken ? !bAligned : (dl >= kNear && dr >= kNear))
                break;
            Create();
            pCol->AddTextBlock(pBlock);
            bTaken = true;
            blocks.nLeft = pCol->nLeftEdge(false);
            blocks.nRight = pCol->nRightEdge(false);
            blocks.nBaseLine = pBlock->m_nBaseLine;
        }
    }
    return pCol;
}

bool CTableAnalyzer::BuildTables() {
    Tracer().Write(99, "**** CTableAnalyzer::BuildTables %d Cols", static_cast<int>(aCols.size()));
    // Columns seed tables in creation order. The first one left takes every remaining column whose
    // base line lies within twice the seed's height of the table's header base line, or whose word
    // box overlaps the table's rows vertically. For example, a seed 20 high accepts header base
    // lines up to 39 away.
    std::vector<CTabCol*> aWork;
    for (const auto& pCol : aCols)
        aWork.push_back(pCol.get());
    while (!aWork.empty()) {
        CTabCol* pFirst = aWork.front();
        aWork.erase(aWork.begin());
        auto pTable = std::make_unique<CTextTable>(pFirst, nPage);
        for (auto it = aWork.begin(); it != aWork.end();) {
            CTabCol* pOther = *it;
            const bool bOnHeader = std::abs(pOther->nBaseLine - pTable->nBaseLineHeader) < 2 * pFirst->nHeight;
            const bool bSameRows =
                pOther->rectWords.top < pTable->rect.bottom && pOther->rectWords.bottom > pTable->rect.top;
            if (bOnHeader || bSameRows) {
                pTable->Add(pOther);
                it = aWork.erase(it);
            } else {
                ++it;
            }
        }
        // The columns of a rejected table have already left the work list, so they go into no
        // other table.
        if (!pTable->Check(*this))
            continue;
        CTextTable* pAccepted = pTable.get();
        aTables.push_back(std::move(pTable));
        // A later item-line table replaces an earlier one. The tax table is the first accepted
        // table that is not an item-line table.
        if (pAccepted->bIsRechnPosTable()) {
            pPosTab = pAccepted;
            Tracer().Write(99, "**** Positionstabelle");
        } else if (!pSteuerTab && pAccepted->bIsSteuerTable()) {
            pSteuerTab = pAccepted;
            Tracer().Write(99, "**** Steuertabelle");
        }
        pAccepted->Dump("BuildTables");
    }
    Tracer().Write(99, "**** CTableAnalyzer::BuildTables %d Tabellen erstellt", static_cast<int>(aTables.size()));
    return true;
}

// The stored number is the whole block text, not the number block's text. It is taken once the
// block meets any of the page's number blocks.
bool CTableAnalyzer::ReadRechnNr(const CTextBlock* pBlock) {
    if (!GetNumBlock(pBlock))
        return false;
    sRechnNr = pBlock->m_sText;
    return true;
}

// Only the first block that matches the invoice-number label is used. The block right after it in
// build order is tried first if it lies on the label's base line within half the label's height.
// Otherwise the first later block below that overlaps the label is tried, and the method returns
// after this label either way.
void CTableAnalyzer::ReadKopfValues() {
    for (size_t i = 0; i < aBlocks.size(); ++i) {
        const CTextBlock& label = *aBlocks[i];
        if (!bIsOneOf(label.m_sTextUpper, sKeyWordRechnNr))
            continue;
        if (i + 1 < aBlocks.size() &&
            std::abs(aBlocks[i + 1]->m_nBaseLine - label.m_nBaseLine) < label.m_nHeight / 2 &&
            ReadRechnNr(aBlocks[i + 1].get()))
            return;
        int nBelow = static_cast<int>(i);
        if (const CTextBlock* pBelow = GetBlockBelow(nBelow, label.m_rect.left, label.m_rect.right))
            ReadRechnNr(pBelow);
        return;
    }
}

COCRWord* CTableAnalyzer::GetWordAt(int i) const { return i >= 0 && i < nWords ? &pWords[i] : nullptr; }

int CTableAnalyzer::GetWordIndex(const COCRWord* pWord) const {
    // std::less orders pointers into other arrays too.
    const std::less<const COCRWord*> before;
    // Returns -1 for null, for an empty page, or for a word outside the page's array.
    if (!pWord || nWords == 0 || before(pWord, pWords) || !before(pWord, pWords + nWords))
        return -1;
    return static_cast<int>(pWord - pWords);
}

// An out-of-range nIndex gives null, and nIndex is left unchanged when no word is found.
COCRWord* CTableAnalyzer::GetWordBelow(int& nIndex, int nLeft, int nRight) const {
    const COCRWord* pFrom = GetWordAt(nIndex);
    if (!pFrom)
        return nullptr;
    for (int j = nIndex + 1; j < nWords; ++j) {
        if (OverlapsHorizontally(pWords[j].rect, nLeft, nRight) &&
            pWords[j].nBaseline > pFrom->nBaseline + pWords[j].nHeight / 2) {
            nIndex = j;
            return &pWords[j];
        }
    }
    return nullptr;
}

CTextBlock* CTableAnalyzer::GetBlockBelow(int& nIndex, int nLeft, int nRight) const {
    if (nIndex < 0 || nIndex >= static_cast<int>(aBlocks.size()))
        return nullptr;
    const CTextBlock& from = *aBlocks[static_cast<size_t>(nIndex)];
    for (size_t j = static_cast<size_t>(nIndex) + 1; j < aBlocks.size(); ++j) {
        const CTextBlock& block = *aBlocks[j];
        if (OverlapsHorizontally(block.m_rect, nLeft, nRight) && block.m_nBaseLine > from.m_nBaseLine + block.m_nHeight / 2) {
            nIndex = static_cast<int>(j);
            return aBlocks[j].get();
        }
    }
    return nullptr;
}

COCRWord* CTableAnalyzer::GetWordAbove(const COCRWord* pWord, int nLeft, int nRight, int nLimit) const {
    const int nIndex = GetWordIndex(pWord);
    if (nIndex < 0) {
        Tracer().Write(3, "CTableAnalyzer::GetWordAbove Index f\xfcr Startword nicht gefunden");
        return nullptr;
    }
    // Walks backwards from pWord. The first overlapping word above decides the result: it is
    // returned when it lies within the limit, otherwise null, without looking further back.
    for (int j = nIndex - 1; j >= 0; --j) {
        COCRWord& above = pWords[j];
        if (OverlapsHorizontally(above.rect, nLeft, nRight) && above.nBaseline < pWord->nBaseline - pWord->nHeight / 2)
            return above.nBaseline >= nLimit - above.nHeight / 2 ? &above : nullptr;
    }
    return nullptr;
}

CTextBlock* CTableAnalyzer::GetBlock(const COCRWord* pWord) const {
    const int i = GetBlockIndex(pWord);
    return i >= 0 ? aBlocks[i].get() : nullptr;
}

// Returns the first block whose box meets the word's box; the search is linear in the block count.
int CTableAnalyzer::GetBlockIndex(const COCRWord* pWord) const {
    for (size_t i = 0; i < aBlocks.size(); ++i) {
        if (Intersects(aBlocks[i]->m_rect, pWord->rect))
            return static_cast<int>(i);
    }
    return -1;
}

CTextBlock* CTableAnalyzer::GetBlock(int nBaseLine, int nLeft, int nRight) const {
    for (const auto& pBlock : aBlocks) {
        // The half-height test here is inclusive, unlike OnBaseLine's strict one.
        if (std::abs(pBlock->m_nBaseLine - nBaseLine) <= pBlock->m_nHeight / 2 &&
            OverlapsHorizontally(pBlock->m_rect, nLeft, nRight))
            return pBlock.get();
    }
    return nullptr;
}

CNumBlock* CTableAnalyzer::GetNumBlock(const CTextBlock* pBlock) const {
    for (CNumBlock* pNumBlock : aNumBlocks) {
        if (Intersects(pNumBlock->rect, pBlock->m_rect))
            return pNumBlock;
    }
    return nullptr;
}

CTabCol* CTableAnalyzer::GetCol(COCRWord* pWord) {
    for (const auto& pCol : aCols) {
        // A column whose box meets the word but whose blocks refuse it does not end the search.
        const CRect& box = nRectSel == kRectSelBlocks ? pCol->rectBlocks : pCol->rectWords;
        if (Intersects(box, pWord->rect) && pCol->AddIfNotIn(pWord))
            return pCol.get();
    }
    return nullptr;
}

void CTableAnalyzer::Dump(const char* szTitle) const {
    Tracer().Write(99, "CTableAnalyzer::Dump %s", szTitle);
    for (size_t i = 0; i < aCols.size(); ++i)
        aCols[i]->Dump(szTitle, static_cast<int>(i));
}
