// COCRPage: the payment reference and the invoice number of a page. The number is looked for
// near the invoice date first (its position feeds the date scoring), then every block is scored
// by its labels and the best one goes to the collector.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"

namespace {

const char* const asRechnNrKeyWords[] = {"RECHNUNG",   "BELEG",   "FAKTURA",   "INVOICE",       "NR/NO",
                                         "RE-NR",      "R-NUMMER", "RECHN",    "FACTURE",       "LIQUIDATION",
                                         "FACTUURNUMMER", "FACTUURKENMERK", "FACTUUR", "DOCUMENT", nullptr};
const char* const asGutschriftNrKeyWords[] = {"GUTSCHRIFT", "STORNORECHNUNG", "RECHNUNGSKORREKTUR",
                                              "GUTSCHRIFT/RECHNUNGSKORREKTUR", "GUTSCH", "BELEG", "FAKTURA",
                                              "INVOICE", "FACTURE", "LIQUIDATION", nullptr};
// Labels of numbers that are never the invoice's.
const char* const asRechnNrBlackWords[] = {"SERIENNUMMER",  "RECHNUNGSBETRAG",    "KUNDENNUMMER",
                                           "AUFTRAGSNUMMER", "BESTELLNUMMER",     "IHRE",
                                           "KUNDENSTEUERNUMMER", "STEUERNUMMER",  "INVOICEDATE", nullptr};

// The keyword in a label, with nothing after it or with "NUMMER" or "NR" after it.
bool LabelNamesNumber(const CNumBlock& b, const char* szKeyword, bool bNothingAfterOnly) {
    const char* pAfter = b.SearchText(szKeyword);
    if (!pAfter)
        return false;
    while (*pAfter == ' ' || *pAfter == ':' || IsFillerChar(*pAfter))
        ++pAfter;
    if (!*pAfter)
        return true;
    return !bNothingAfterOnly && (strstr(pAfter, "NUMMER") || strstr(pAfter, "NR"));
}

bool IsFillerOrBlank(char c) { return c == ' ' || IsFillerChar(c); }

// How far left of a label above the reference a word of the reference may start.
constexpr int kReferenceColumnSlack = 14;

// What follows an invoice keyword: 500 nothing, 2000 a word for "number", 1000 "NR" or "NO"
// written apart, 0 anything else.
int ScoreTextAfterKeyword(const char* p) {
    if (p[0] == ' ' && p[1] == '#')
        p += 2;
    else if (*p == '#' || *p == 'S')
        ++p;
    while (*p == ' ' || *p == ':' || *p == '/' || IsFillerChar(*p))
        ++p;
    if (!*p)
        return 500;
    for (const char* szWord : {"NUMMER", "NUMBER", "NR", "NO", "LIEFERS"})
        if (strstr(p, szWord))
            return 2000;
    if (*p == 'N') {
        const char* q = p + 1;
        if (IsFillerOrBlank(*q))
            ++q;
        if ((*q == 'R' || *q == 'O') && (!q[1] || IsFillerOrBlank(q[1])))
            return 1000;
    }
    return 0;
}

}  // namespace

// The words of the block's line that stand before it and belong to the reference: a reference
// such as "Kd 4711 Re 0815" starts before its first number. With the label on the line they are
// the words after the label; with the label above, the words under it. What stands before the
// reference as a lead-in is left out, as the payer copies the reference alone: a remark in brackets
// ("(bitte stets angeben)") and any text ending in a colon ("unter Angabe von:").
std::string COCRPage::sReferenceStart(const CNumBlock& b, int& nFirstWord) {
    nFirstWord = b.nFirstWord;
    // nLeftWord names a word of the block's line only when a left label was read.
    if (b.sLeftText.IsEmpty() || b.nLeftWord < 0 || b.nFirstWord <= b.nLeftWord || b.nFirstWord >= WordCount())
        return "";
    std::vector<int> aBefore{b.nLeftWord};
    StartReadLine(b.nLeftWord);
    int nIndex = b.nLeftWord;
    while (RightWord(true, &nIndex) && nIndex != b.nFirstWord && m_pAktWord->rect.right <= b.rect.left) {
        m_rectRead.right = m_pAktWord->rect.right;
        aBefore.push_back(nIndex);
    }
    size_t nStart = aBefore.size();
    for (size_t i = 0; i < aBefore.size(); ++i) {
        int nScore = 0;
        const char* szUpper = Word(aBefore[i]).sTextUpper.c_str();
        if (pFindFuzzy(szUpper, "VERWENDUNGSZWECK", nScore) || pFindFuzzy(szUpper, "ZAHLUNGSREFERENZ", nScore))
            nStart = i + 1;
    }
    if (nStart == aBefore.size() && b.nTopWord >= 0 && b.nTopWord < WordCount() &&
        (ContainsKeyword(b.sAboveText, "VERWENDUNGSZWECK") || ContainsKeyword(b.sAboveText, "ZAHLUNGSREFERENZ"))) {
        // Label above: the words that start under it, from the leftmost.
        const int nLabelLeft = Word(b.nTopWord).rect.left - kReferenceColumnSlack;
        nStart = 0;
        while (nStart < aBefore.size() && Word(aBefore[nStart]).rect.left < nLabelLeft)
            ++nStart;
    }
    std::vector<int> aKept;
    bool bInBrackets = false;
    for (size_t i = nStart; i < aBefore.size(); ++i) {
        const char* szText = Word(aBefore[i]).sText.c_str();
        const size_t nLength = strlen(szText);
        if (nLength == 1 && IsFillerOrBlank(szText[0]))
            continue;
        bInBrackets = bInBrackets || szText[0] == '(' || szText[0] == '[';
        if (bInBrackets) {
            bInBrackets = !strchr(szText, ')') && !strchr(szText, ']');
            continue;
        }
        aKept.push_back(aBefore[i]);
        if (nLength > 0 && szText[nLength - 1] == ':')
            aKept.clear();
    }
    std::string sStart;
    for (int n : aKept) {
        sStart += Word(n).sText.c_str();
        sStart += ' ';
    }
    if (!aKept.empty())
        nFirstWord = aKept.front();
    return sStart;
}

// The block's words with the blanks printed between them: a number block joins them without blanks,
// but the payer copies "7530418 RE-2024-2507" as printed.
std::string COCRPage::sBlockAsPrinted(const CNumBlock& b) {
    if (b.nFirstWord < 0 || b.nFirstWord > b.nLastWord || b.nLastWord >= WordCount())
        return b.sText.c_str();
    std::string sText;
    for (int i = b.nFirstWord; i <= b.nLastWord; ++i) {
        if (!sText.empty())
            sText += ' ';
        sText += Word(i).sText.c_str();
    }
    return sText;
}

// The short label "Referenz" standing alone: "Ihre Referenz" and "Unsere Referenz" name the buyer's or
// the seller's own reference, not the one the payer states.
bool IsShortReferenceLabel(const CString& sLabel) {
    std::string sWord = sLabel.c_str();
    while (!sWord.empty() && (sWord.back() == ' ' || IsFillerChar(sWord.back())))
        sWord.pop_back();
    return !sWord.empty() && nFuzzyMatchBlanks(sWord.c_str(), "REFERENZ") >= 90;
}

// Besides "Verwendungszweck" and "Zahlungsreferenz", invoices ask for the payer's reference under the
// short label "Referenz" and with "Bitte bei Zahlung angeben", which running text may break before
// its last word ("... Bitte bei Zahlung" / "angeben: 4711").
bool COCRPage::HasPayerReferenceLabel(const CNumBlock& b) {
    if (IsShortReferenceLabel(b.sLeftText) || IsShortReferenceLabel(b.sAboveText) ||
        LabelsContain(b, "BITTE BEI ZAHLUNG ANGEBEN"))
        return true;
    if (b.nLeftWord < 3 || b.nLeftWord >= WordCount() || !IsEqualSchmutz(Word(b.nLeftWord).sTextUpper.c_str(), "ANGEBEN"))
        return false;
    const char* const aBroken[] = {"BITTE", "BEI", "ZAHLUNG"};
    for (int i = 0; i < 3; ++i)
        if (!IsEqualSchmutz(Word(b.nLeftWord - 3 + i).sTextUpper.c_str(), aBroken[i]))
            return false;
    return true;
}

// Every block labelled as the reference, in reading order; a block that is part of the reference
// read before it (the second number of "Kd 4711 Re 0815") is no reference of its own.
void COCRPage::ReadVerwendungszweck() {
    int nTakenFirst = -1, nTakenLast = -1;
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (!ContainsKeyword(p->sLeftText, "VERWENDUNGSZWECK") && !ContainsKeyword(p->sAboveText, "VERWENDUNGSZWECK") &&
            !p->SearchText("ZAHLUNGSREFERENZ") && !HasPayerReferenceLabel(*p))
            continue;
        if (p->nLastWord < 0 || p->nLastWord >= WordCount())
            continue;
        if (p->nFirstWord >= nTakenFirst && p->nFirstWord <= nTakenLast)
            continue;
        int nFirstWord = p->nFirstWord;
        std::string sText = sReferenceStart(*p, nFirstWord) + sBlockAsPrinted(*p);
        StartReadLine(p->nLastWord);
        nTakenFirst = nFirstWord;
        nTakenLast = p->nLastWord;
        while (const COCRWord* pNext = RightWordLine(70)) {
            sText += ' ';
            sText += pNext->sText.c_str();
            nTakenLast = IndexOf(pNext);
        }
        sText = sWithoutSentencePunctuation(sText);
        if (m_pDoc)
            m_pDoc->SetVerwendungszweck(m_nAnalysePage, m_Logger, p, sText.c_str());
    }
}

// The first block below the date (list entries before it) in the date's column, within k x 60 px.
CNumBlock* COCRPage::ProbeColumnBelow(int nDate, int k) {
    const CNumBlock& date = *m_aNumBlocks[static_cast<size_t>(nDate)];
    for (int i = nDate - 1; i >= 0; --i) {
        CNumBlock* p = m_aNumBlocks[static_cast<size_t>(i)].get();
        if (p->nLastWord == date.nLastWord)
            continue;
        if (p->nBaseLine - date.nBaseLine > k * 60)
            return nullptr;
        if (std::abs(p->rect.left - date.rect.left) < 10 || std::abs(p->rect.right - date.rect.right) < 10 ||
            std::abs(p->nLeftExt - date.nLeftExt) < 10 || std::abs(p->nRightExt - date.nRightExt) < 10)
            return p;
    }
    return nullptr;
}

CNumBlock* COCRPage::FindNumberNearDate(CNumBlock* pDate) {
    for (size_t i = m_aNumBlocks.size(); i-- > 0 && !pDate;)
        if (m_aNumBlocks[i]->nTyp == CNumBlock::eDatum)
            pDate = m_aNumBlocks[i].get();
    const bool bGutschrift = m_pDoc && m_pDoc->IsGutschrift();
    CNumBlock* pFound = nullptr;
    if (pDate) {
        const int nDate = ListIndexOf(pDate);
        const int nLast = static_cast<int>(m_aNumBlocks.size()) - 1;
        int nDistance = 1;
        int k = 1;
        static const int anOffsets[] = {-1, 1, -2, 2, -3};
        for (int j = 0; j <= 18 && !pFound; ++j) {
            if (j < 10 && j % 2 == 1) {
                int nIndex = nDate;
                pFound = NummerAbove(&nIndex, pDate, nDistance++, false);
            } else if (j < 14) {
                pFound = ProbeColumnBelow(nDate, k);
                if (!pFound)
                    ++k;
            } else {
                const int nIndex = nDate + anOffsets[j - 14];
                if (nIndex >= 1 && nIndex <= nLast)
                    pFound = m_aNumBlocks[static_cast<size_t>(nIndex)].get();
            }
        }
    }
    if (pFound) {
        const bool bNamed =
            ContainsKeyword(pFound->sLeftText, "RECHNUNG") || ContainsKeyword(pFound->sAboveText, "RECHNUNG") ||
            (bGutschrift && LabelsContain(*pFound, "GUTSCHRIFT")) || LabelsContain(*pFound, "BELEG") ||
            LabelsContain(*pFound, "FAKTURA") || LabelsContain(*pFound, "FACTURE") || pFound->SearchText("INVOICE#") ||
            pFound->SearchText("INVOICENO") || pFound->SearchText("INVOICE") || pFound->SearchText("LIQUIDATION");
        if (!bNamed && strncmp(pFound->sAboveText.c_str(), "NUMMER", 6) == 0 && pFound->nTopWord >= 0 &&
            pFound->nTopWord < WordCount()) {
            SetRowIndex(pFound->nTopWord);
            int nLeft = -1;
            if (LeftWord(Word(pFound->nTopWord).rect.left, true, &nLeft) &&
                strncmp(m_pAktWord->sTextUpper.c_str(), "RECHNUNG", 8) == 0) {
                std::string sAbove = std::string(m_pAktWord->sTextUpper.c_str()) + " NUMMER";
                pFound->sAboveText = sAbove.c_str();
            }
        }
        return pFound;
    }
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (p->nTyp == CNumBlock::eUnknown &&
            (LabelNamesNumber(*p, bGutschrift ? "GUTSCHRIFT" : "RECHNUNG", false) ||
             LabelNamesNumber(*p, "BELEG", false) || (bGutschrift && LabelNamesNumber(*p, "RECHNUNG", false))))
            return p;
    }
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (p->nTyp == CNumBlock::eUnknown && (LabelNamesNumber(*p, "NUMMER", true) || LabelNamesNumber(*p, "NR", true)))
            return p;
    }
    return nullptr;
}

int COCRPage::RechnNrScore(CNumBlock* p) {
    for (const char* const* k = asRechnNrBlackWords; *k; ++k)
        if (LabelsContain(*p, *k))
            return -1000;
    const bool bGutschrift = m_pDoc && m_pDoc->IsGutschrift();
    for (const char* const* k = bGutschrift ? asGutschriftNrKeyWords : asRechnNrKeyWords; *k; ++k) {
        const char* pAfter = p->SearchText(*k);
        if (!pAfter)
            continue;
        const int nScore = ScoreTextAfterKeyword(pAfter);
        if (nScore)
            return nScore;
        break;  // another text after the keyword: judged like a block without one
    }
    if (m_nBetragTop > 0 && p->nBaseLine >= m_nBetragTop)
        return 0;
    bool bInLeft = false;
    if (p->SearchText("NUMMER", bInLeft)) {
        const int nSource = bInLeft ? p->nLeftWord : p->nTopWord;
        if (nSource >= 0 && nSource < WordCount()) {
            SetRowIndex(nSource);
            int nLeft = -1;
            if (!LeftWord(Word(nSource).rect.left, true, &nLeft))
                return 20;
            const char* pEnd = nullptr;
            for (const char* const* k = asRechnNrKeyWords; *k; ++k)
                if (nFindFuzzyMatch(m_pAktWord->sTextUpper.c_str(), *k, pEnd) > 80)
                    return 400;
        }
    }
    return p->IsTextEqualWordSlashAllowed("NR") || p->IsTextEqualWordSlashAllowed("NO") ? 20 : 0;
}

void COCRPage::ChooseRechnNr(const CNumBlock* pDate) {
    std::vector<CNumBlock*> aCandidates;
    for (size_t i = m_aNumBlocks.size(); i-- > 0;) {
        CNumBlock* p = m_aNumBlocks[i].get();
        if (p == pDate)
            continue;
        const int nScore = RechnNrScore(p);
        if (!p->IsDate(false))
            p->nWeight = nScore;
        if (nScore > 0) {
            aCandidates.push_back(p);
            m_Logger.WriteLog("nFaktorRechnNr:%d %s", nScore, p->sText.c_str());
        }
    }
    for (CNumBlock* p : aCandidates)
        if (m_nBetragTop > 0 && p->nBaseLine > m_nBetragTop)
            p->nWeight -= 20;
    std::stable_sort(aCandidates.begin(), aCandidates.end(),
                     [](const CNumBlock* a, const CNumBlock* b) { return a->nWeight > b->nWeight; });
    if (!aCandidates.empty() && aCandidates.front()->nWeight > 0 && m_pDoc) {
        aCandidates.front()->DropSentencePunctuation();
        m_pDoc->SetRechnNr(m_nAnalysePage, m_Logger, aCandidates.front());
    }
}
