// COCRPage::ReadBetraegeAlt: the older amount search for pages whose labelled chains left the
// amounts incomplete. From every amount it takes the amounts above it in its column (then the
// next amounts of the list) and lets BetraegeOk judge whether gross, tax and net add up.
#include <cstring>

#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"

namespace {

// Pass 1 takes amounts with a decimal comma only, pass 2 those with a decimal point as well.
bool IsChainKind(const CNumBlock& b, int nPass) {
    return b.nTyp == CNumBlock::eBetrag || (nPass == 2 && b.nTyp == CNumBlock::eDotBetrag);
}

constexpr int kMaxUnknownStart = 18;
constexpr int kProbes = 6;
constexpr size_t kMaxListChain = 5;

}  // namespace

// Runs up to three tries and returns true at the first one BetraegeOk accepts: the amounts above
// the start in its column, then the start with the amounts after it in the list, then all starts
// collected so far. aStarts belongs to the caller's pass, so it grows across calls.
bool COCRPage::OlderChainFromStart(int nStart, int nPass, std::vector<CNumBlock*>& aStarts) {
    CNumBlock* pStart = m_aNumBlocks[static_cast<size_t>(nStart)].get();
    m_Logger.WriteLog("**** Start neuer Betragsblock ****");
    m_Logger.WriteLog("%s", pStart->sDumpTab().c_str());
    std::vector<CNumBlock*> aChain{pStart};
    SetRowIndex(pStart->nLastWord);
    // A tall current word (height 36 or more) raises the base reach from 3 to 6, so the six probes
    // ask for reaches 4 to 9, or 7 to 12.
    const int nBase = m_pAktWord && m_pAktWord->nHeight >= 36 ? 6 : 3;
    int nIndex = nStart;
    for (int nProbe = 1; nProbe <= kProbes; ++nProbe) {
        // A null result ends the column search; a block of the wrong kind is passed over but still
        // uses up one probe.
        CNumBlock* pAbove = NummerAbove(&nIndex, pStart, nProbe + nBase, true);
        if (!pAbove)
            break;
        if (!IsChainKind(*pAbove, nPass))
            continue;
        aChain.push_back(pAbove);
        // BetraegeOk is asked only once a chain holds at least three amounts. The column chain is
        // judged with true, and the list chain and the starts with false.
        if (aChain.size() >= 3 && BetraegeOk(aChain, true))
            return true;
    }

    m_Logger.WriteLog("**** R\xFC" "ckw\xE4rts in Liste Loop:%d ****", nPass);
    // The list chain starts again from the start block alone and ignores what the column search
    // collected.
    aChain.assign(1, pStart);
    // The list chain holds at most kMaxListChain blocks, so at most four amounts after the start
    // are tried.
    for (size_t i = static_cast<size_t>(nStart) + 1; i < m_aNumBlocks.size() && aChain.size() < kMaxListChain; ++i) {
        if (!IsChainKind(*m_aNumBlocks[i], nPass))
            continue;
        aChain.push_back(m_aNumBlocks[i].get());
        if (aChain.size() >= 3 && BetraegeOk(aChain, false))
            return true;
    }
    // A start that failed to chain may still serve as the net amount when its label says NETTO and
    // none is set yet.
    if (!m_pNetto && LabelsContain(*pStart, "NETTO"))
        m_pNetto = pStart;
    return aStarts.size() >= 3 && BetraegeOk(aStarts, false);
}

void COCRPage::ReadBetraegeAlt() {
    // With no document the amounts count as complete, so no search is run.
    const auto Complete = [this] { return !m_pDoc || m_pDoc->IsBetraegeComplete(); };
    // Pass 2 runs only if pass 1 left the amounts incomplete and did not end the loop at the check
    // below.
    for (int nPass = 1; nPass <= 2 && !Complete(); ++nPass) {
        std::vector<CNumBlock*> aStarts;
        int nBetragStarts = 0;
        int nRepairs = 0;
        bool bAccepted = false;
        for (size_t i = 0; i < m_aNumBlocks.size() && !bAccepted && !Complete(); ++i) {
            CNumBlock* p = m_aNumBlocks[i].get();
            // A long unknown block is never a start; shorter unknown blocks still go through the
            // label checks.
            if (p->nTyp == CNumBlock::eUnknown && p->sText.GetLength() > kMaxUnknownStart)
                continue;
            bool bLabel = true;
            if (LabelsContain(*p, "GESAMTBETRAG") || LabelsContain(*p, "RECHNUNGSBETRAG") ||
                LabelsContain(*p, "BRUTTO") || LabelsContain(*p, "ENDBETRAG") || p->SearchText("GESAMTSUMME")) {
                // The first gross label found is kept, while a later tax label overwrites the
                // earlier one.
                if (!m_pGesamt)
                    m_pGesamt = p;
            } else if (LabelsContain(*p, "UMSATZSTEUER") || LabelsContain(*p, "MWST")) {
                m_pSteuer = p;
            } else if (LabelsContain(*p, "GESAMTBETRAG NETTO") || LabelsContain(*p, "NETTO") ||
                       p->SearchText("WARENWERT")) {
                // Only a comma amount becomes the net amount, and only the first one.
                if (p->nTyp == CNumBlock::eBetrag && !m_pNetto)
                    m_pNetto = p;
            } else {
                bLabel = false;
            }
            const size_t nLength = p->sText.GetLength();
            // Only labelled dot or unknown blocks whose third character from the end is a point
            // are repaired, so "12.50" becomes "12,50" while "1.250" is left alone.
            if (bLabel && (p->nTyp == CNumBlock::eDotBetrag || p->nTyp == CNumBlock::eUnknown) && nLength >= 3 &&
                p->sText.c_str()[nLength - 3] == '.') {
                // "12.50" read for "12,50": the repair is kept when it gives an amount
                ++nRepairs;
                const CString sOld = p->sText;
                std::string sRepaired = sOld.c_str();
                sRepaired[nLength - 3] = ',';
                p->sText = sRepaired.c_str();
                const int32_t nOldTyp = p->nTyp;
                p->nTyp = CNumBlock::eUnknown;
                // On failure the old text and kind come back, and a former dot amount is judged
                // again with IsBetrag on its own text.
                if (!p->IsBetrag(false)) {
                    p->sText = sOld;
                    p->nTyp = nOldTyp;
                    if (nOldTyp == CNumBlock::eDotBetrag)
                        p->IsBetrag(false);
                }
            }
            // Labelled blocks are starts whatever their kind, and unlabelled ones must be chain
            // kinds for this pass.
            if (!bLabel && !IsChainKind(*p, nPass))
                continue;
            aStarts.push_back(p);
            nBetragStarts += p->nTyp == CNumBlock::eBetrag;
            bAccepted = OlderChainFromStart(static_cast<int>(i), nPass, aStarts);
        }
        // Pass 2 is also skipped when pass 1 had more than two comma-amount starts and at most one
        // repair. For example, 3 starts with 1 repair stop here, while 3 starts with 2 repairs go
        // on to pass 2.
        if (bAccepted || (nBetragStarts > 2 && nRepairs <= 1))
            break;
    }
}
