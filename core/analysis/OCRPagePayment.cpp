// COCRPage::ReadBICZahlungsInfos: the BIC written near each IBAN of a page and the payee a label
// names beside it.
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/analysis/OCRPage.h"
#include "core/analysis/PaymentKeywords.h"
#include "core/analysis/TextLine.h"
#include "core/foundation/Tracer.h"

namespace {

// The upward search passes kLineHeights - 2 to TextblockInBlock, which allows (2 + 2) heights, so
// both directions reach four line heights.
constexpr int kLineHeights = 4;  // how far above and below an IBAN its BIC may stand

// The IBAN text of a block: its checked value, else its text without blanks.
std::string IBANText(const CNumBlock& block) {
    std::string s = block.sValue.IsEmpty() ? block.sText.c_str() : block.sValue.c_str();
    std::erase(s, ' ');
    return s;
}

// Both helpers give 0 for a line without words. A zero height makes any positive gap too large in
// the distance checks.
int FirstWordHeight(const CTextLine& line) { return line.m_aWordList.empty() ? 0 : line.m_aWordList.front()->nHeight; }
int FirstWordBase(const CTextLine& line) { return line.m_aWordList.empty() ? 0 : line.m_aWordList.front()->nBaseline; }

}  // namespace

// Accepts 8 to 13 characters. Texts of 8 or 11 are taken as they are; other lengths drop the
// BICTrenner characters and keep at most 12. The result must be 8 or 11 long, and its characters 4
// and 5 must equal the IBAN's first two.
bool COCRPage::IsBIC(const char* szText, const CRect& rect, const char* szIBAN) {
    if (!szText || !szIBAN || strlen(szIBAN) < 2)
        return false;
    const size_t nLength = strlen(szText);
    if (nLength < 8 || nLength > 13)
        return false;
    std::string sCandidate;
    if (nLength == 8 || nLength == 11) {
        sCandidate = szText;
    } else {
        // The cap of 12 means a longer text that still leaves 12 characters is rejected, since 12
        // is neither 8 nor 11.
        for (const char* p = szText; *p && sCandidate.size() < 12; ++p)
            if (!strchr(BICTrenner, *p))
                sCandidate += *p;
    }
    if ((sCandidate.size() != 8 && sCandidate.size() != 11) || sCandidate.compare(4, 2, szIBAN, 2) != 0)
        return false;
    // Only an IBAN of this page takes the BIC; one that none takes was not a BIC of the page.
    for (size_t i = m_aIBAN.size(); i-- > 0;)
        if (strcmp(m_aIBAN[i]->sIBAN, szIBAN) == 0) {
            CRect rectBIC = rect;
            // The search runs from the end, so the last listed IBAN with this text takes the BIC.
            m_aIBAN[i]->SetBIC(sCandidate.c_str(), rectBIC);
            return true;
        }
    return false;
}

bool COCRPage::IsBIC(const CTextBlock& a, const CTextBlock& b, const char* szIBAN) {
    // The text above the IBAN, else the words left of the IBAN column, else the words above it
    // one by one, each from the right.
    if (IsBIC(b.m_sTextUpper.c_str(), b.m_rect, szIBAN))
        return true;
    // Words of a are tried only when b has no text, and words of b only when a has no text.
    if (b.m_sText.IsEmpty())
        for (size_t w = a.m_aWordList.size(); w-- > 0;)
            if (IsBIC(a.m_aWordList[w]->sTextUpper.c_str(), a.m_aWordList[w]->rect, szIBAN))
                return true;
    if (a.m_sText.IsEmpty())
        for (size_t w = b.m_aWordList.size(); w-- > 0;)
            if (IsBIC(b.m_aWordList[w]->sTextUpper.c_str(), b.m_aWordList[w]->rect, szIBAN))
                return true;
    return false;
}

// Returns the first line in list order that holds the word. nPos gets the word's place in it and
// pLine, if given, the line's index; an index outside the page gives null.
CTextLine* COCRPage::GetTextline(int nWord, int& nPos, int* pLine) {
    if (nWord < 0 || nWord >= WordCount())
        return nullptr;
    for (size_t i = 0; i < m_aTextLines.size(); ++i) {
        if (!m_aTextLines[i]->FindWord(Word(nWord), nPos))
            continue;
        if (pLine)
            *pLine = static_cast<int>(i);
        return m_aTextLines[i].get();
    }
    return nullptr;
}

bool COCRPage::BuildTextBlock(CTextBlock& block, int nWord, bool /*bFlag*/) {
    int nPos = 0;
    const CTextLine* pLine = GetTextline(nWord, nPos, nullptr);
    return pLine && pLine->GetTextBlock(block, nPos);
}

// Steps one line up or down and fails at either page edge. It also fails when the first-word
// baselines are more than (k + 2) first-word heights apart; with k = 2 and height 30 that limit is
// 120. a and b get the text between x0 and x1 and between x1 and x2. nLine moves only on success.
bool COCRPage::TextblockInBlock(bool bAbove, CTextBlock& a, CTextBlock& b, int& nLine, int k, int x0, int x1, int x2) {
    const int nNext = bAbove ? nLine - 1 : nLine + 1;
    if (nLine < 0 || nLine >= static_cast<int>(m_aTextLines.size()) || nNext < 0 ||
        nNext >= static_cast<int>(m_aTextLines.size()))
        return false;
    const CTextLine& current = *m_aTextLines[static_cast<size_t>(nLine)];
    const CTextLine& next = *m_aTextLines[static_cast<size_t>(nNext)];
    const int nDistance = bAbove ? FirstWordBase(current) - FirstWordBase(next) : FirstWordBase(next) - FirstWordBase(current);
    if (nDistance > (k + 2) * FirstWordHeight(current))
        return false;
    next.GetTextBlockBetween(a, x0, x1);
    next.GetTextBlockBetween(b, x1, x2);
    nLine = nNext;
    return true;
}

bool COCRPage::IsDebitor(CTextBlock& block, CTextBlock& next) {
    m_Logger.WriteLog("IsDebitor Left: %s", block.sDump().c_str());
    m_Logger.WriteLog("IsDebitor Right: %s", next.sDump().c_str());
    if (!block.bIsOneOfMultiple(asDebitorKeyWords, next))
        return false;
    m_Logger.WriteLog("IsDebitor Set %s", next.m_sText.c_str());
    // A label with nothing beside it keeps the name found before.
    if (!next.m_sText.IsEmpty())
        m_sUnternehmen = next.m_sText.c_str();
    return true;
}

// IBAN blocks are read from last to first. With bDebitor the upward walk goes on after the BIC,
// looking for a payee label, until IsDebitor succeeds or the lines run out.
bool COCRPage::ReadBICZahlungsInfos(bool bDebitor) {
    Tracer().Write(100, "ReadBICZahlungsInfos ReadDebitor:%d", bDebitor ? 1 : 0);
    bool bAnyBIC = false;
    for (size_t k = m_aNumBlocks.size(); k-- > 0;) {
        const CNumBlock& block = *m_aNumBlocks[k];
        if (block.nTyp != CNumBlock::eIBAN || block.nLastWord < 0 || block.nLastWord >= WordCount())
            continue;
        const std::string sIBAN = IBANText(block);
        int x0 = block.rect.left;
        int nRefWord = block.nLastWord;
        // A left label moves the column's left edge to the label's word, and that word's line
        // becomes the reference line.
        if (!block.sLeftText.IsEmpty() && block.nLeftWord >= 0 && block.nLeftWord < WordCount()) {
            nRefWord = block.nLeftWord;
            x0 = Word(nRefWord).rect.left;
        }
        int nRefPos = 0;
        int nRefLine = -1;
        if (!GetTextline(nRefWord, nRefPos, &nRefLine))
            continue;
        auto blocksOf = [&](const CTextLine& line, CTextBlock& a, CTextBlock& b) {
            line.GetTextBlockBetween(a, x0, block.rect.left);
            line.GetTextBlockBetween(b, block.rect.left, block.rect.right);
        };

        bool bFound = false;
        CTextBlock a(&m_Logger), b(&m_Logger);
        // The walk climbs as long as each next line stands within four heights of the current one,
        // and fills a and b for each line.
        for (int nLine = nRefLine;
             TextblockInBlock(true, a, b, nLine, kLineHeights - 2, x0, block.rect.left, block.rect.right);) {
            // Once a BIC is found no later line is checked for one. Without bDebitor the walk
            // stops there.
            if (!bFound && IsBIC(a, b, sIBAN.c_str())) {
                bFound = true;
                if (!bDebitor) {
                    Tracer().Write(100, "ReadDebitor");
                    break;
                }
            }
            if (IsDebitor(a, b))
                break;
        }
        // Fallbacks run in order and stop at the first BIC: lines below within four reference
        // heights, then words left of the block's first word, then words right of its last word.
        if (!bFound) {
            const CTextLine& ref = *m_aTextLines[static_cast<size_t>(nRefLine)];
            const int nRefBase = FirstWordBase(ref);
            const int nRefHeight = FirstWordHeight(ref);
            for (size_t nLine = static_cast<size_t>(nRefLine) + 1; nLine < m_aTextLines.size() && !bFound; ++nLine) {
                const CTextLine& below = *m_aTextLines[nLine];
                // With a first-word height of 25 on the reference line, lines more than 100 below
                // its baseline end the search.
                if (FirstWordBase(below) - nRefBase > kLineHeights * nRefHeight)
                    break;
                blocksOf(below, a, b);
                bFound = IsBIC(a, b, sIBAN.c_str());
            }
            int nIndex = 0;
            if (!bFound && block.nFirstWord >= 0 && block.nFirstWord < WordCount() &&
                ref.FindWord(Word(block.nFirstWord), nIndex))
                for (COCRWord* w = ref.LeftWord(nIndex); w && !bFound; w = ref.LeftWord(nIndex))
                    bFound = IsBIC(w->sTextUpper.c_str(), w->rect, sIBAN.c_str());
            if (!bFound && ref.FindWord(Word(block.nLastWord), nIndex))
                for (COCRWord* w = ref.RightWord(nIndex); w && !bFound; w = ref.RightWord(nIndex))
                    bFound = IsBIC(w->sTextUpper.c_str(), w->rect, sIBAN.c_str());
        }
        // Every IBAN block gets its own search: one found below or beside does not end the others.
        bAnyBIC = bAnyBIC || bFound;
    }
    // True when at least one IBAN got a BIC.
    return bAnyBIC;
}
