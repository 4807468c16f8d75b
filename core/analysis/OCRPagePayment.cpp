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

constexpr int kLineHeights = 4;  // how far above and below an IBAN its BIC may stand

// The IBAN text of a block: its checked value, else its text without blanks.
std::string IBANText(const CNumBlock& block) {
    std::string s = block.sValue.IsEmpty() ? block.sText.c_str() : block.sValue.c_str();
    std::erase(s, ' ');
    return s;
}

int FindLineOf(const COCRPage& page, const COCRWord& word) {
    for (size_t i = 0; i < page.m_aTextLines.size(); ++i) {
        int nIndex = 0;
        if (page.m_aTextLines[i]->FindWord(word, nIndex))
            return static_cast<int>(i);
    }
    return -1;
}

int FirstWordHeight(const CTextLine& line) { return line.m_aWordList.empty() ? 0 : line.m_aWordList.front()->nHeight; }
int FirstWordBase(const CTextLine& line) { return line.m_aWordList.empty() ? 0 : line.m_aWordList.front()->nBaseline; }

}  // namespace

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
            m_aIBAN[i]->SetBIC(sCandidate.c_str(), rectBIC);
            return true;
        }
    return false;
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
        if (!block.sLeftText.IsEmpty() && block.nLeftWord >= 0 && block.nLeftWord < WordCount()) {
            nRefWord = block.nLeftWord;
            x0 = Word(nRefWord).rect.left;
        }
        const int nRefLine = FindLineOf(*this, Word(nRefWord));
        if (nRefLine < 0)
            continue;

        // The BIC tests on one line: the text above the IBAN, else the words left of the IBAN
        // column, else the words above it one by one.
        auto findBIC = [&](const CTextBlock& a, const CTextBlock& b) {
            if (IsBIC(b.m_sTextUpper.c_str(), b.m_rect, sIBAN.c_str()))
                return true;
            if (b.m_sText.IsEmpty())
                for (size_t w = a.m_aWordList.size(); w-- > 0;)
                    if (IsBIC(a.m_aWordList[w]->sTextUpper.c_str(), a.m_aWordList[w]->rect, sIBAN.c_str()))
                        return true;
            if (a.m_sText.IsEmpty())
                for (size_t w = b.m_aWordList.size(); w-- > 0;)
                    if (IsBIC(b.m_aWordList[w]->sTextUpper.c_str(), b.m_aWordList[w]->rect, sIBAN.c_str()))
                        return true;
            return false;
        };
        auto blocksOf = [&](const CTextLine& line, CTextBlock& a, CTextBlock& b) {
            line.GetTextBlockBetween(a, x0, block.rect.left);
            line.GetTextBlockBetween(b, block.rect.left, block.rect.right);
        };

        bool bFound = false;
        for (int nLine = nRefLine; nLine > 0; --nLine) {
            const CTextLine& current = *m_aTextLines[static_cast<size_t>(nLine)];
            const CTextLine& above = *m_aTextLines[static_cast<size_t>(nLine - 1)];
            if (FirstWordBase(current) - FirstWordBase(above) > kLineHeights * FirstWordHeight(current))
                break;
            CTextBlock a(&m_Logger), b(&m_Logger);
            blocksOf(above, a, b);
            if (!bFound && findBIC(a, b)) {
                bFound = true;
                if (!bDebitor) {
                    Tracer().Write(100, "ReadDebitor");
                    break;
                }
            }
            if (IsDebitor(a, b))
                break;
        }
        if (!bFound) {
            const CTextLine& ref = *m_aTextLines[static_cast<size_t>(nRefLine)];
            const int nRefBase = FirstWordBase(ref);
            const int nRefHeight = FirstWordHeight(ref);
            for (size_t nLine = static_cast<size_t>(nRefLine) + 1; nLine < m_aTextLines.size() && !bFound; ++nLine) {
                const CTextLine& below = *m_aTextLines[nLine];
                if (FirstWordBase(below) - nRefBase > kLineHeights * nRefHeight)
                    break;
                CTextBlock a(&m_Logger), b(&m_Logger);
                blocksOf(below, a, b);
                bFound = findBIC(a, b);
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
        bAnyBIC = bAnyBIC || bFound;
    }
    return bAnyBIC;
}
