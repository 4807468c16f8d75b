// COCRPage::ReadSEAPForm and CheckBankBloecke: the payee of a page's account, from a German
// transfer form or from the lines above an IBAN.
#include <cstring>
#include <memory>
#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/analysis/TextLine.h"

namespace {

// Positions of the payee and purpose lines on the form, in hundredths of the distance between
// the title and the IBAN.
constexpr int kPayeeDivisor = 144;
// nDistance is the title-to-IBAN baseline gap times 100. For title baseline 200, height 40 and
// IBAN baseline 680, that is 48000 and nTop is 180, so the payee limit is 48000/144 + 180 = 513
// and the purpose limit is 48000/52 + 180 = 1103.
constexpr int kPurposeDivisor = 52;

}  // namespace

// Titles are searched from the last word back. Only a fuzzy score above 80 counts, and the first
// title that ends with a valid IBAN returns true.
bool COCRPage::ReadSEAPForm() {
    for (int t = WordCount() - 1; t >= 0; --t) {
        const COCRWord& title = Word(t);
        const char* pEnd = nullptr;
        const int nMatch = nFindFuzzyMatch(title.sTextUpper.c_str(), "SEPA-\xDC" "BERWEISUNG", pEnd);
        if (nMatch <= 80)
            continue;
        m_Logger.WriteLog("ReadSEPA nMatch:%d %s", nMatch, title.sText.c_str());

        // The last IBAN block below the title wins. Unknown blocks below are tried as amounts
        // along the way.
        CNumBlock* pBlock = nullptr;
        for (const auto& p : m_aNumBlocks) {
            if (p->nBaseLine <= title.nBaseline)
                continue;
            if (p->nTyp == CNumBlock::eIBAN)
                pBlock = p.get();
            else if (p->nTyp == CNumBlock::eUnknown)
                p->IsBetrag(false);
        }
        // With no IBAN below, the first block of more than 13 characters stands in. Lines are
        // still read for it, but the title is then dropped at the IBAN check.
        if (!pBlock)
            for (const auto& p : m_aNumBlocks)
                if (p->nBaseLine > title.nBaseline && p->sText.GetLength() > 13) {
                    pBlock = p.get();
                    break;
                }
        // Without a block both limits stay 0, so the first line after the title gives both payee
        // and purpose.
        int nPayeeBase = 0;
        int nPurposeBase = 0;
        if (pBlock) {
            const int nDistance = (pBlock->nBaseLine - title.nBaseline) * 100;
            const int nTop = title.nBaseline - title.nHeight / 2;
            nPayeeBase = nDistance / kPayeeDivisor + nTop;
            nPurposeBase = nDistance / kPurposeDivisor + nTop;
        }

        std::string sPayee;
        std::string sPurpose;
        bool bTitleLine = false;
        bool bPayeeRead = false;
        bool bPurposeRead = false;
        // Lines before the title's line and the title's line itself are skipped. Each of the two
        // texts comes from the first later line past its limit, starting at the title's left edge.
        for (const auto& pLine : m_aTextLines) {
            int nIndex = 0;
            if (!bTitleLine) {
                if (pLine->FindWord(title, nIndex)) {
                    bTitleLine = true;
                    m_Logger.WriteLog("Keyword %d nTextLen:%d", pLine->m_nBaseLine, title.rect.right - title.rect.left);
                }
                continue;
            }
            // A line whose baseline is unknown is placed by its bottom edge.
            const int nBase =
                pLine->m_nBaseLine == CTextLine::kBaseLineUnknown ? pLine->m_rect.bottom : pLine->m_nBaseLine;
            if (!bPayeeRead && nBase > nPayeeBase) {
                bPayeeRead = true;
                CTextBlock text(&m_Logger);
                pLine->GetTextBlockStartAt(text, title.rect.left, 3);
                sPayee = text.m_sText.c_str();
                m_Logger.WriteLog("Empaenger %d Offset:%d %s", nBase, text.m_rect.left - title.rect.left, sPayee.c_str());
            }
            if (!bPurposeRead && nBase > nPurposeBase) {
                bPurposeRead = true;
                CTextBlock text(&m_Logger);
                pLine->GetTextBlockStartAt(text, title.rect.left, 3);
                sPurpose = text.m_sText.c_str();
                m_Logger.WriteLog("Verwendung %d Offset:%d %s", nBase, text.m_rect.left - title.rect.left,
                                  sPurpose.c_str());
            }
        }

        if (!pBlock || pBlock->nTyp != CNumBlock::eIBAN)
            continue;
        // The form's IBAN is checked like every other candidate: a misread one is left out.
        auto pIBAN = std::make_unique<CIBAN>();
        pIBAN->SetValue(pBlock->sText.c_str(), pBlock->rect);
        if (!pIBAN->IsValidFuzzy(this, true)) {
            m_Logger.WriteLog("ReadSEPA IBAN ung\xFCltig");
            continue;
        }
        // A known IBAN is not added twice, but the form's payee and purpose are still taken.
        bool bKnown = false;
        for (const auto& p : m_aIBAN)
            bKnown = bKnown || strcmp(p->sIBAN, pIBAN->sIBAN) == 0;
        if (!bKnown)
            m_aIBAN.push_back(std::make_unique<CIBAN>(*pIBAN, pBlock->sLeftText.c_str(), pBlock->sAboveText.c_str()));
        if (m_pDoc && !sPurpose.empty())
            m_pDoc->SetVerwendungszweck(m_nAnalysePage, m_Logger, pBlock, sPurpose.c_str());
        // The payee replaces the company name even when it is empty.
        m_sUnternehmen = sPayee;
        return true;
    }
    return false;
}

bool COCRPage::CheckBankBloecke() { return CheckBankBloecke(BankenStamm(), BankenStamm2()); }

// The first IBAN whose ReadEmpaenger succeeds gives the company name and one bank address. That
// address stores the BIC in sOrt and the bank name, converted to UTF-8, in sStrassenname.
bool COCRPage::CheckBankBloecke(CBankenStamm& bics, CBankenStamm2& banks) {
    for (const auto& pIBAN : m_aIBAN) {
        if (!pIBAN->ReadEmpaenger(this, bics, banks))
            continue;
        m_sUnternehmen = pIBAN->sPayeeName.c_str();
        CAnalyzerAddress bank;
        bank.nType = CAnalyzerAddress::eBankverbindung;
        bank.sName1 = pIBAN->sPayeeName;
        bank.sOrt = pIBAN->sBIC;
        bank.sStrassenname.ConvertToUTF8(pIBAN->sBankName.c_str());
        bank.rect = pIBAN->rect;
        m_aAdressen.push_back(std::move(bank));
        return true;
    }
    return false;
}
