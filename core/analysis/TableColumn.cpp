/*
 * Builds and reads one table column. CTableAnalyzer::BuildTabCol feeds it words through Add and
 * blocks through AddTextBlock, and their edges go into mean clusters that give the column's edges
 * and decide right alignment. Later words on a block's base line join through AddIfNotIn.
 * BuildDataTyp parses short block texts into amounts, SearchTitle climbs to the topmost header
 * word, and the header checks match the head's text against keyword lists. Rows are read top to
 * bottom through nRowIndex, a cursor that each row reader moves past the entry it returns, so rows
 * must be asked for in increasing base-line order.
 */
#include "core/analysis/TableColumn.h"

#include <algorithm>
#include <cstdlib>
#include <span>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/TableAnalyzer.h"
#include "core/foundation/Tracer.h"

namespace {

// Base-line distance within which a block or amount belongs to a row; an earlier entry farther
// above than this is skipped.
constexpr int kColumnRowTolerance = 6;
// Block texts longer than this are not tried as amounts.
constexpr uint32_t kMaxAmountText = 13;
constexpr uint32_t kMaxTestedText = 39;

// Grows rect to the union of both boxes.
void Widen(CRect& rect, const CRect& other) {
    rect.left = std::min(rect.left, other.left);
    rect.top = std::min(rect.top, other.top);
    rect.right = std::max(rect.right, other.right);
    rect.bottom = std::max(rect.bottom, other.bottom);
}

// Pairs a keyword list with the header type it sets. The order of a table of these decides which
// type wins when a text appears in two lists.
struct SHeaderKeyWords {
    const char* const* aList;
    CTabCol::enHeaderTyp eTyp;
};

// The type of the first list that sUpper is one of; false and no type when none.
bool SetHeaderTyp(const CString& sUpper, std::span<const SHeaderKeyWords> headers, int32_t& nHeaderTyp) {
    nHeaderTyp = CTabCol::eHeaderNone;
    for (const auto& header : headers) {
        if (bIsOneOf(sUpper, header.aList)) {
            nHeaderTyp = header.eTyp;
            return true;
        }
    }
    return false;
}

// Returns true for an empty text. The accepted characters are digits, blanks and the signs and
// separators used in numbers.
bool OnlyNumberCharacters(const char* s) {
    for (; *s; ++s) {
        if (!std::strchr("'+-,.0123456789 ", *s))
            return false;
    }
    return true;
}

// Windows-1252 upper-case form of a UTF-8 text.
CString UpperAnsi(const char* szUtf8) {
    CString s;
    s.SetUTF8Value(szUtf8);
    s.ToUpperANSI();
    return s;
}

}  // namespace

// Each value is compared with a cluster's current mean, which moves as values join, so the
// clusters depend on the order of values. With tolerance 6: 100 and 105 give mean 102, then 108
// joins (6 away) and the mean becomes 313 / 3 = 104.
void CMittelWertBuilder::AddValue(int32_t v) {
    for (CValueCount& cluster : m_aValues) {
        if (std::abs(cluster.nMittelWert - v) <= nToleranz) {
            cluster.Add(v);
            return;
        }
    }
    m_aValues.emplace_back(v);
}

const CValueCount* CMittelWertBuilder::pGetMax() const {
    const CValueCount* pMax = nullptr;
    for (const CValueCount& cluster : m_aValues) {
        if (!pMax || cluster.nAnzahl > pMax->nAnzahl)
            pMax = &cluster;
    }
    return pMax;
}

// Without a block the block box stays default, which AddTextBlock reads as having no box yet. Both
// flags together give eBoth.
CTabCol::CTabCol(int nNumber, bool bLeft, bool bRight, COCRWord* pWord, CTextBlock* pBlock)
    : sWordText(pWord->sText),
      sBlockText(pBlock ? pBlock->m_sText.c_str() : ""),
      nLeft(pWord->rect.left),
      nRight(pWord->rect.right),
      nBaseLine(pWord->nBaseline),
      nHeight(pWord->nHeight),
      nAlign(bLeft && bRight ? eBoth : bLeft ? eLeft : bRight ? eRight : eUndecided),
      rectWords(pWord->rect),
      rectBlocks(pBlock ? pBlock->m_rect : CRect{}),
      pHeadWord(pWord),
      pHeadBlock(pBlock),
      nNr(nNumber) {}

void CTabCol::Add(COCRWord* pWord) {
    aWords.push_back(pWord);
    lefts.AddValue(pWord->rect.left);
    rights.AddValue(pWord->rect.right);
    Widen(rectWords, pWord->rect);
    // The bottom is set to the latest word's bottom because each word taken lies below the one
    // before.
    rectWords.bottom = pWord->rect.bottom;
    // Only right alignment is decided here, from the second word on, when the largest right-edge
    // cluster holds at least as many words as the largest left-edge one. Example: lefts 100 and
    // 130 with rights 200 and 201 give clusters of 1 and 2, so the column becomes eRight.
    if (nAlign == eUndecided && aWords.size() >= 2 && lefts.pGetMax() && rights.pGetMax() &&
        rights.pGetMax()->nAnzahl >= lefts.pGetMax()->nAnzahl)
        nAlign = eRight;
}

void CTabCol::AddTextBlock(CTextBlock* pBlock) {
    aBlocks.push_back(pBlock);
    blockLefts.AddValue(pBlock->m_rect.left);
    blockRights.AddValue(pBlock->m_rect.right);
    // A default box means no block yet, so the first block replaces it instead of widening from
    // it.
    if (rectBlocks == CRect{})
        rectBlocks = pBlock->m_rect;
    else
        Widen(rectBlocks, pBlock->m_rect);
}

bool CTabCol::AddIfNotIn(COCRWord* pWord) {
    // A block fits when the word lies on its base line within half the block's height and the
    // heights differ by at most 2. The head block is tried before the column's blocks.
    auto Fits = [pWord](const CTextBlock* pBlock) {
        return std::abs(pBlock->m_nBaseLine - pWord->nBaseline) <= pBlock->m_nHeight / 2 &&
               std::abs(pBlock->m_nHeight - pWord->nHeight) <= 2;
    };
    CTextBlock* pFitting = pHeadBlock && Fits(pHeadBlock) ? pHeadBlock : nullptr;
    for (size_t i = 0; !pFitting && i < aBlocks.size(); ++i) {
        if (Fits(aBlocks[i]))
            pFitting = aBlocks[i];
    }
    if (!pFitting) {
        Tracer().Write(99, "CTabCol::AddIfNotIn keinen passenden Block f\xfcr Word %s in TabCol %s gefunden",
                       pWord->sText.c_str(), sWordText.c_str());
        return false;
    }
    // The block decides whether it takes the word; only the right edge of the block box grows with
    // it.
    if (!pFitting->AddIfNotIn(pWord))
        return false;
    rectBlocks.right = std::max(rectBlocks.right, pWord->rect.right);
    return true;
}

int CTabCol::nLeftEdge(bool bWords) const {
    const CValueCount* pMax = (bWords ? lefts : blockLefts).pGetMax();
    return pMax ? pMax->nMittelWert : (bWords ? rectWords : rectBlocks).left;
}

int CTabCol::nRightEdge(bool bWords) const {
    const CValueCount* pMax = (bWords ? rights : blockRights).pGetMax();
    return pMax ? pMax->nMittelWert : (bWords ? rectWords : rectBlocks).right;
}

void CTabCol::BuildDataTyp(bool bClean) {
    aNumBlocks.clear();
    nDatenTyp = 0;
    for (size_t i = 0; i < aBlocks.size(); ++i) {
        // Only the first three blocks are probed unless one of them is an amount, in which case
        // every block is tried. Blocks skipped for length still count toward the three.
        if (i >= 3 && aNumBlocks.empty())
            break;
        CTextBlock* pBlock = aBlocks[i];
        if (pBlock->m_sText.GetLength() > kMaxAmountText)
            continue;
        CString sText(pBlock->m_sText);
        // With bClean, "1 234,56" becomes "1234,56" before parsing.
        if (bClean && OnlyNumberCharacters(sText))
            sText.RemoveChar(' ');
        sText.Left(kMaxTestedText);
        auto pAmount = std::make_unique<CNumBlock>(sText.c_str(), CNumBlock::eUnknown, pBlock);
        if (pAmount->IsBetrag(true)) {
            aNumBlocks.push_back(std::move(pAmount));
            nDatenTyp = 1;
        }
    }
}

void CTabCol::SearchTitle(int nTableBaseLine, const CTableAnalyzer& analyzer) {
    // The old head goes to the front of the lists, so it stays part of the column and the climb
    // starts from it.
    if (pHeadBlock)
        aBlocks.insert(aBlocks.begin(), pHeadBlock);
    if (pHeadWord)
        aWords.insert(aWords.begin(), pHeadWord);
    pHeadWord = nullptr;
    pHeadBlock = nullptr;
    sWordText = "";
    sBlockText = "";
    if (aWords.empty())
        return;
    // Each step goes strictly upwards, so the walk ends.
    COCRWord* pFrom = aWords.front();
    // The horizontal range is the block box's. Only the topmost word reached becomes the head;
    // words passed on the way are not added to the lists.
    while (COCRWord* pAbove = analyzer.GetWordAbove(pFrom, rectBlocks.left, rectBlocks.right, nTableBaseLine)) {
        pHeadWord = pAbove;
        pHeadBlock = analyzer.GetBlock(pAbove);
        sWordText = pAbove->sText;
        sBlockText = pHeadBlock ? pHeadBlock->m_sText.c_str() : "";
        nLeft = pAbove->rect.left;
        nRight = pAbove->rect.right;
        nBaseLine = pAbove->nBaseline;
        nHeight = pAbove->nHeight;
        pFrom = pAbove;
    }
}

bool CTabCol::CheckHeaderName() {
    // First match wins, so a text in both the unit-price and price lists is typed eEPreis.
    static const SHeaderKeyWords kHeaders[] = {
        {sKeyWordMenge, eMenge},       {sKeyWordBezeichnung, eBezeichnung}, {sKeyWordArtikel, eArtikel},
        {sKeyWordPosition, ePosition}, {sKeyWordEPreis, eEPreis},           {sKeyWordPreis, eGPreis}};
    // Without a head word, the stored head text is upper-cased and matched instead.
    return SetHeaderTyp(pHeadWord ? pHeadWord->sTextUpper : UpperAnsi(sWordText), kHeaders, nHeaderTyp);
}

bool CTabCol::CheckHeaderNameSteuer() {
    static const SHeaderKeyWords kHeaders[] = {
        {sKeyWordNetto, eNetto},   {sKeyWordSteuer, eSteuer},           {sKeyWordSteuerSatz, eSteuerSatz},
        {sKeyWordBrutto, eBrutto}, {sKeyWordBezeichnung, eBezeichnung}, {sKeyWordSteuerCode, eSteuerCode}};
    // The head block's text is compared with blanks and byte 0x80 removed, so a header of several
    // words in one block is matched as one string.
    CString sUpper = UpperAnsi(sBlockText);
    sUpper.RemoveChar(' ');
    sUpper.RemoveChar('\x80');
    return SetHeaderTyp(sUpper, kHeaders, nHeaderTyp);
}

int CTabCol::nBlockInRow(int nRow) const {
    // A negative cursor counts as 0. Example: row 500 with blocks at 480, 497 and 520 from the
    // cursor skips 480 and returns 497's index; had the second block been at 510 instead, the
    // result would be -1.
    size_t i = static_cast<size_t>(std::max(nRowIndex, 0));
    while (i < aBlocks.size() && aBlocks[i]->m_nBaseLine < nRow - kColumnRowTolerance)
        ++i;
    if (i < aBlocks.size() && std::abs(aBlocks[i]->m_nBaseLine - nRow) <= kColumnRowTolerance)
        return static_cast<int>(i);
    return -1;
}

bool CTabCol::GetText(CString& sText, int nRow) {
    const int i = nBlockInRow(nRow);
    if (i < 0)
        return false;
    sText = aBlocks[i]->m_sText;
    // The cursor moves past the read block, so the next row starts after it.
    nRowIndex = i + 1;
    return true;
}

bool CTabCol::GetText(CString& sText, int nRow, int nNextRow) {
    if (!GetText(sText, nRow))
        return false;
    // Example: for row 500 with the next row at 540, blocks at 515 and 530 lie above 534 and are
    // joined, while a block at 536 is left for the next row.
    while (static_cast<size_t>(nRowIndex) < aBlocks.size() &&
           aBlocks[nRowIndex]->m_nBaseLine < nNextRow - kColumnRowTolerance) {
        sText.Append("\n");
        sText.Append(aBlocks[nRowIndex]->m_sText.c_str());
        ++nRowIndex;
    }
    return true;
}

bool CTabCol::GetProzent(double& dValue, int nRow) {
    const int i = nBlockInRow(nRow);
    if (i < 0)
        return false;
    CString sNumber(aBlocks[i]->m_sText);
    sNumber.RemoveChar('%');
    sNumber.Trim();
    // When anything but digits, commas and periods remains after stripping the percent sign, the
    // method returns false and leaves the cursor where it was.
    if (sNumber.IsEmpty() || std::strspn(sNumber, "0123456789,.") != sNumber.GetLength())
        return false;
    CNumBlock number(sNumber.c_str(), CNumBlock::eProzent, aBlocks[i]);
    dValue = number.GetDouble(false);
    nRowIndex = i + 1;
    return true;
}

bool CTabCol::GetDouble(double& dValue, int nRow, bool bCommaIsThousands) {
    // This is the same walk as nBlockInRow, but over aNumBlocks with the same cursor, which here
    // counts amounts rather than blocks.
    size_t i = static_cast<size_t>(std::max(nRowIndex, 0));
    while (i < aNumBlocks.size() && aNumBlocks[i]->nBaseLine < nRow - kColumnRowTolerance)
        ++i;
    if (i >= aNumBlocks.size() || std::abs(aNumBlocks[i]->nBaseLine - nRow) > kColumnRowTolerance)
        return false;
    dValue = aNumBlocks[i]->GetDouble(bCommaIsThousands);
    nRowIndex = static_cast<int>(i) + 1;
    return true;
}

int CTabCol::nRowBaseLine(bool bAmounts) const {
    const size_t i = static_cast<size_t>(std::max(nRowIndex, 0));
    if (bAmounts)
        return i < aNumBlocks.size() ? aNumBlocks[i]->nBaseLine : -1;
    return i < aBlocks.size() ? aBlocks[i]->m_nBaseLine : -1;
}

std::string CTabCol::sDump() const {
    char szBuffer[1024];
    // Text that does not fit the buffer is cut off.
    std::snprintf(szBuffer, sizeof szBuffer, "TabCol %d Titel %d Left:%d, Right:%d CapHeight:%d Text:%s TextBlock:%s",
                  nNr, nBaseLine, nLeft, nRight, nHeight, sWordText.c_str(), sBlockText.c_str());
    return szBuffer;
}

void CTabCol::Dump(const char* szTitle, int n) const {
    CTraceFile& trace = Tracer();
    trace.Write(99, "%s %d TabCol %d Titel %d Left:%d, Right:%d CapHeight:%d TextBlock:%s", szTitle, n, nNr,
                nBaseLine, nLeft, nRight, nHeight, sBlockText.c_str());
    trace.Write(99, "Rect:     %d,%d,%d,%d Align:%d Typ:%d", rectWords.left, rectWords.top, rectWords.right,
                rectWords.bottom, nAlign, nDatenTyp);
    trace.Write(99, "BlockRect:%d,%d,%d,%d", rectBlocks.left, rectBlocks.top, rectBlocks.right, rectBlocks.bottom);
    for (const COCRWord* pWord : aWords)
        trace.Write(99, "W %s", pWord->sText.c_str());
    for (const CTextBlock* pBlock : aBlocks)
        trace.Write(99, "B %s", pBlock->m_sText.c_str());
}
