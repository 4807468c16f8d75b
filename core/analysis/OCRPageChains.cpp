// Amount chains of COCRPage: currency clean-up, block combining, column neighbours, the chain
// level and the older consistency test.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/analysis/CharClass.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"
#include "core/foundation/Format.h"

namespace {

// Both plain amounts and dotted amounts count as amount kinds; other typed blocks must still pass
// IsBetrag(false) wherever the callers accept amounts.
bool IsAmountKind(const CNumBlock& b) { return b.nTyp == CNumBlock::eBetrag || b.nTyp == CNumBlock::eDotBetrag; }

}  // namespace

// Tries three places for a currency word in order: glued before the digits, glued after them, or
// as the block's left label (whole or its last word). Returns true only when a currency word is
// accepted by SetCurrencyFromWord and, for the text cases, the stripped text still passes
// IsBetrag(false); otherwise the text is restored.
bool COCRPage::CheckWaehrungAndRemove(CNumBlock* pBlock) {
    const std::string sOld = pBlock->sText.c_str();
    const size_t nLength = sOld.size();
    // Prefix form, only for untyped text of 5 to 17 characters: "EUR12,50" gives n = 3 leading
    // non-digits, sOld[3] is '1', so the prefix is "EUR" and the text becomes "12,50".
    if (pBlock->nTyp == CNumBlock::eUnknown && nLength >= 5 && nLength <= 17) {
        size_t n = 0;
        // The scan stops at five characters, so a run of five or more non-digits is rejected by
        // the n <= 4 test below.
        while (n < nLength && n < 5 && !IsDigit(sOld[n]))
            ++n;
        if (n >= 1 && n <= 4 && n < nLength &&
            (IsDigit(sOld[n]) || sOld[n] == ' ' || sOld[n] == '-' || sOld[n] == '/')) {
            const std::string sPrefix = sOld.substr(0, n);
            // An accepted prefix ends the search even if the rest fails IsBetrag, so the suffix
            // and label tries are not reached in that case.
            if (SetCurrencyFromWord(sPrefix.c_str())) {
                pBlock->sText = sOld.substr(n).c_str();
                if (pBlock->IsBetrag(false))
                    return true;
                pBlock->sText = sOld.c_str();
                return false;
            }
        }
    }
    const bool bAmountKind = pBlock->nTyp == CNumBlock::eUnknown || IsAmountKind(*pBlock);
    // Suffix form: trailing non-digits of 1 to 6 characters. "12,50-" gives nDigitEnd = 5, suffix
    // "-", an empty rest, and the new text "-12,50"; "12,50EUR" gives the rest "EUR".
    if (bAmountKind && nLength >= 5 && nLength <= 17) {
        size_t nDigitEnd = nLength;
        while (nDigitEnd > 0 && !IsDigit(sOld[nDigitEnd - 1]))
            --nDigitEnd;
        const size_t nSuffix = nLength - nDigitEnd;
        if (nDigitEnd > 0 && nSuffix >= 1 && nSuffix <= 6) {
            std::string sSuffix = sOld.substr(nDigitEnd);
            size_t p = 0;
            // A trailing sign is moved to the front, and a run of '*' is skipped, so only what
            // follows them must be a currency word.
            const bool bMinus = sSuffix[0] == '-';
            if (sSuffix[0] == '+' || sSuffix[0] == '-')
                p = 1;
            else
                while (p < sSuffix.size() && sSuffix[p] == '*')
                    ++p;
            const std::string sRest = sSuffix.substr(p);
            if (sRest.empty() || SetCurrencyFromWord(sRest.c_str())) {
                const std::string sNew = (bMinus ? std::string("-") : std::string()) + sOld.substr(0, nDigitEnd);
                pBlock->sText = sNew.c_str();
                if (pBlock->IsBetrag(false))
                    return true;
                pBlock->sText = sOld.c_str();
                return false;
            }
        }
    }
    const size_t nLeft = pBlock->sLeftText.GetLength();
    // A left label of at most three characters that is itself a currency word is replaced by the
    // word left of the block, or cleared when LeftWord finds none.
    if (nLeft >= 1 && nLeft <= 3 && SetCurrencyFromWord(pBlock->sLeftText.c_str())) {
        const std::string sCurrency = pBlock->sLeftText.c_str();
        // The row index is set from the block's first word before LeftWord is called, and only
        // when that word index is in range.
        if (pBlock->nFirstWord >= 0 && pBlock->nFirstWord < WordCount())
            SetRowIndex(pBlock->nFirstWord);
        // A row range with m_nRowLast below m_nRowFirst counts as no left word, giving an empty
        // label.
        if (m_nRowLast >= m_nRowFirst && LeftWord(pBlock->nLeftExt, true, nullptr))
            pBlock->sLeftText = m_pAktWord->sTextUpper;
        else
            pBlock->sLeftText = "";
        m_Logger.WriteLog("COCRPage::CheckWaehrungAndRemove:%s %s Left:%s", sCurrency.c_str(), pBlock->sText.c_str(),
                          pBlock->sLeftText.c_str());
        return true;
    }
    // "Zahlbetrag EUR 2.064,16": the currency between label and amount is no part of the label, which
    // must end in its keyword to be recognised.
    const std::string sLeft = pBlock->sLeftText.c_str();
    const size_t nBlank = sLeft.find_last_of(' ');
    // nLeft - nBlank - 1 is the length of the label's last word: "Zahlbetrag EUR" has nBlank = 10,
    // so the word "EUR" has length 3.
    if (nBlank != std::string::npos && nLeft - nBlank - 1 >= 1 && nLeft - nBlank - 1 <= 3 &&
        SetCurrencyFromWord(sLeft.c_str() + nBlank + 1)) {
        // Trailing blanks before the currency are dropped too; with nBlank = 10 the label ends at
        // index 9, giving "Zahlbetrag". A label of only blanks before the currency becomes empty.
        const size_t nLabelEnd = sLeft.find_last_not_of(' ', nBlank);
        pBlock->sLeftText = nLabelEnd == std::string::npos ? "" : sLeft.substr(0, nLabelEnd + 1).c_str();
        m_Logger.WriteLog("COCRPage::CheckWaehrungAndRemove:%s %s Left:%s", sLeft.c_str() + nBlank + 1,
                          pBlock->sText.c_str(), pBlock->sLeftText.c_str());
        return true;
    }
    return false;
}

// Merges block i with block i + 1, which stands just left of it on the same line, when the joined
// text yields a currency amount. On success block i is erased, so index i then holds the merged
// block.
bool COCRPage::CombineMultiWordBetrag(int i) {
    if (i < 0 || i + 1 >= static_cast<int>(m_aNumBlocks.size()))
        return false;
    CNumBlock* pAmount = m_aNumBlocks[i].get();
    CNumBlock* pBefore = m_aNumBlocks[i + 1].get();
    // The height is the larger of the stored height and the rectangle height. With 40, baselines
    // may differ by at most 10 and the gap must be 5 to 40 pixels.
    const int nHeight = std::max(pAmount->nHeight, pAmount->rect.bottom - pAmount->rect.top);
    const int nGap = pAmount->rect.left - pBefore->rect.right;
    if (pBefore->nTyp != CNumBlock::eUnknown || pBefore->sText.GetLength() > 18 ||
        std::abs(pBefore->nBaseLine - pAmount->nBaseLine) > nHeight / 4 || nGap < 5 || nGap > nHeight)
        return false;
    const CString sOld = pBefore->sText;
    CString sJoined = sOld;
    sJoined.Append(pAmount->sText.c_str());
    pBefore->sText = sJoined;
    // CheckWaehrungAndRemove decides whether the joined text is a currency amount; on failure the
    // left block's own text comes back unchanged.
    if (!CheckWaehrungAndRemove(pBefore)) {
        pBefore->sText = sOld;
        return false;
    }
    // The left block takes over the right block's value, right edge, right extension and last
    // word, so it now spans both.
    pBefore->sValue.Append(pAmount->sValue.c_str());
    pBefore->rect.right = pAmount->rect.right;
    pBefore->nRightExt = std::max(pBefore->nRightExt, pAmount->nRightExt);
    pBefore->nLastWord = pAmount->nLastWord;
    m_Logger.WriteLog("CombineMultiWordBetrag");
    m_aNumBlocks.erase(m_aNumBlocks.begin() + i);
    return true;
}

// Folds block i into the label of the block before it in the list (index i - 1). Block i itself
// stays in the list.
bool COCRPage::CombineNumBlockINKL(int i) {
    if (i <= 0 || i >= static_cast<int>(m_aNumBlocks.size()))
        return false;
    CNumBlock* pBlock = m_aNumBlocks[i].get();
    CNumBlock* pNext = m_aNumBlocks[i - 1].get();
    if (!IsAmountKind(*pNext) && !pNext->IsBetrag(false))
        return false;
    // The new label is the block's label, its text and the neighbour's old label, joined by
    // blanks: labels "A" and "C" with text "B" give "A B C".
    std::string sLeft = std::string(pBlock->sLeftText.c_str()) + " " + pBlock->sText.c_str() + " " +
                        pNext->sLeftText.c_str();
    pNext->sLeftText = sLeft.c_str();
    m_Logger.WriteLog("CombineNumBlockINKL");
    m_Logger.WriteLog("%s", pNext->sDumpTab().c_str());
    return true;
}

// Walks the list upward in reading order, from *pIndex + 1, looking for a block in the same
// column. On a hit *pIndex moves to it, so repeated calls continue from there.
CNumBlock* COCRPage::NummerAbove(int* pIndex, CNumBlock* pBlock, int nDistance, bool bUseHeights) {
    const int nWidth = pBlock->rect.right - pBlock->rect.left;
    const int nChars = std::max<int>(1, static_cast<int>(pBlock->sText.GetLength()));
    // The right-edge tolerance is at least 15 pixels or one average character width: a block 120
    // pixels wide with 6 characters gives 20.
    int nTolerance = std::max(15, nWidth / nChars);
    const int nOwnHeight = pBlock->nLastWord >= 0 && pBlock->nLastWord < WordCount() ? Word(pBlock->nLastWord).nHeight
                                                                                      : pBlock->nHeight;
    for (int i = *pIndex + 1; i < static_cast<int>(m_aNumBlocks.size()); ++i) {
        CNumBlock* pOther = m_aNumBlocks[i].get();
        if (pOther->nLastWord == pBlock->nLastWord)
            continue;
        // The search ends at the first block whose baseline lies more than nDistance * 60 pixels
        // above; nDistance 6 allows 360.
        if (pBlock->nBaseLine - pOther->nBaseLine > nDistance * 60)
            return nullptr;
        if (bUseHeights) {
            const int nOther = pOther->nLastWord >= 0 && pOther->nLastWord < WordCount()
                                   ? Word(pOther->nLastWord).nHeight
                                   : pOther->nHeight;
            // Smaller text above widens the tolerance. Own height 40 and other height 30 give 30.
            // The tolerance never shrinks again during the loop.
            nTolerance = std::max(nTolerance, 2 * nOwnHeight - 2 * nOther + 10);
        }
        // Any one of four alignments is enough: left edges within 10 pixels, right edges within
        // the tolerance, or left or right extensions within 9.
        if (std::abs(pOther->rect.left - pBlock->rect.left) < 10 ||
            std::abs(pOther->rect.right - pBlock->rect.right) < nTolerance ||
            std::abs(pOther->nLeftExt - pBlock->nLeftExt) <= 9 || std::abs(pOther->nRightExt - pBlock->nRightExt) <= 9) {
            *pIndex = i;
            return pOther;
        }
    }
    return nullptr;
}

// Takes ownership of pResult and keeps m_aBetraege sorted by descending level. A new block goes
// after existing blocks of equal level, so the front is the earliest best chain.
void COCRPage::AddBetraegeBlock(CBetraegeBlock* pResult) {
    auto it = std::find_if(m_aBetraege.begin(), m_aBetraege.end(),
                           [&](const std::unique_ptr<CBetraegeBlock>& p) { return p->nLevel < pResult->nLevel; });
    m_aBetraege.insert(it, std::unique_ptr<CBetraegeBlock>(pResult));
}

// Collects up to nine amounts from nStart, types each by its label, scores the chain and stores it
// with AddBetraegeBlock when the score is positive.
void COCRPage::ReadBetraegeFromNumBlock(CPageCollector* pDoc, int nStart) {
    std::vector<CNumBlock*> aChain{m_aNumBlocks[nStart].get()};
    std::vector<int> aIndex{nStart};
    SetRowIndex(aChain[0]->nLastWord);
    // Large text (word height 36 or more) starts with a step of 12 instead of 6, and each accepted
    // column step widens it by one.
    int nStep = m_pAktWord && m_pAktWord->nHeight >= 36 ? 12 : 6;
    int nIndex = nStart;
    while (aChain.size() < 9) {
        CNumBlock* pNext = nullptr;
        // In a table row the chain follows the next list entry whose baseline is within 3 pixels
        // of the last member, instead of searching the column.
        if (m_bTableRow) {
            if (nIndex + 1 < static_cast<int>(m_aNumBlocks.size()) &&
                std::abs(m_aNumBlocks[nIndex + 1]->nBaseLine - aChain.back()->nBaseLine) <= 3)
                pNext = m_aNumBlocks[++nIndex].get();
        } else {
            pNext = NummerAbove(&nIndex, aChain.back(), nStep, true);
            // A percentage or other number in the column ("MwSt 7%") is no amount of the chain:
            // typed by its label it would count as a second tax line.
            if (pNext && !IsAmountKind(*pNext) && !pNext->IsBetrag(false))
                continue;
            ++nStep;
        }
        if (!pNext)
            break;
        aChain.push_back(pNext);
        m_Logger.WriteLog("%s", pNext->sDumpTab().c_str());
    }

    // Rate and base are reset before typing; the values read after each ReadBetragTyp call are
    // those it leaves in the members, so tax and discount lines get no value left by an earlier
    // chain.
    m_dSteuersatz = kNoRate;
    m_dSteuerBasis = -1.0;
    std::vector<CBetragBlock> aTyped;
    // Per-type counts and the chain position of the last block of each type; types outside 0 to 13
    // are not counted.
    int anCount[14] = {};
    int anLast[14] = {};
    for (size_t k = 0; k < aChain.size(); ++k) {
        CNumBlock* pBlock = aChain[k];
        const CNumBlock::enBetragTyp eTyp = ReadBetragTyp(pBlock);
        CBetragBlock typed(pBlock, eTyp, m_sBetragLabel.c_str());
        if (eTyp == CNumBlock::eSteuer || eTyp == CNumBlock::eRabatt) {
            typed.dSteuersatz = m_dSteuersatz;
            typed.dBasis = m_dSteuerBasis;
            m_Logger.WriteLog("%s", sFormatC("  %-10s %10s %-30s\t%d\t%d\t%f\t%.2f", sBetragTyp[eTyp],
                                             pBlock->sText.c_str(), m_sBetragLabel.c_str(), pBlock->nBaseLine,
                                             pBlock->rect.right, m_dSteuersatz, m_dSteuerBasis)
                                        .c_str());
        } else {
            m_Logger.WriteLog("  %-10s %10s %-30s\t%d\t%d", sBetragTyp[eTyp], pBlock->sText.c_str(),
                              m_sBetragLabel.c_str(), pBlock->nBaseLine, pBlock->rect.right);
        }
        // A typed block without its own left label takes over the label that typing used.
        if (eTyp != CNumBlock::eKeinBetrag && pBlock->sLeftText.IsEmpty())
            pBlock->sLeftText = m_sBetragLabel.c_str();
        if (eTyp >= 0 && eTyp < 14) {
            ++anCount[eTyp];
            anLast[eTyp] = static_cast<int>(k);
        }
        aTyped.push_back(typed);
    }

    int nLevel = 0;
    int nG = -1, nT = -1, nN = -1;
    // Each type found exactly once adds 10. Net falls back to the goods value only when no net
    // line was typed.
    if (anCount[CNumBlock::eRundungsdiff] == 1)
        nLevel += 10;
    if (anCount[CNumBlock::eBrutto] == 1) {
        nG = anLast[CNumBlock::eBrutto];
        nLevel += 10;
    }
    if (anCount[CNumBlock::eSteuer] == 1) {
        nT = anLast[CNumBlock::eSteuer];
        nLevel += 10;
    }
    if (anCount[CNumBlock::eNetto] == 1) {
        nN = anLast[CNumBlock::eNetto];
        nLevel += 10;
    } else if (anCount[CNumBlock::eNetto] == 0 && anCount[CNumBlock::eWarenwert] == 1) {
        nN = anLast[CNumBlock::eWarenwert];
        nLevel += 10;
    }
    // Without a gross line, a sum directly before the single tax line serves as gross, scoring 8
    // instead of 10.
    if (nG < 0 && nT >= 1 && aTyped[nT - 1].nBetragTyp == CNumBlock::eSumme) {
        nG = nT - 1;
        nLevel += 8;
    }
    const auto Value = [&](int k) { return aChain[k]->nValue; };
    bool bConsistent = false;
    // Gross, tax and net all present add 100. Values are in cents: 11900 - 1900 - 10000 = 0 is
    // consistent; a remainder of 9 cents or more is not.
    if (nG >= 0 && nT >= 0 && nN >= 0) {
        nLevel += 100;
        bConsistent = std::llabs(Value(nG) - Value(nT) - Value(nN)) < 9;
    }
    // When the typed lines do not add up, three neighbours are tested instead: from the gross, or
    // the line before the tax, the amount minus a following tax must equal the second line after
    // it exactly.
    if (!bConsistent && (nG >= 0 || nT >= 0)) {
        int h = nG;
        if (h < 0 && nT >= 1 && aChain.size() >= 3)
            h = nT - 1;
        if (h >= 0 && h + 2 < static_cast<int>(aChain.size())) {
            int64_t nX = Value(h);
            if (aTyped[h + 1].nBetragTyp == CNumBlock::eSteuer)
                nX -= Value(h + 1);
            CBetragBlock& third = aTyped[h + 2];
            if ((third.nBetragTyp == CNumBlock::eSumme || third.nBetragTyp == CNumBlock::eNetto) &&
                std::llabs(nX - Value(h + 2)) < 1) {
                if (third.nBetragTyp == CNumBlock::eSumme) {
                    third.nBetragTyp = CNumBlock::eNetto;
                    nLevel += 80;
                }
                nN = h + 2;
                if (aTyped[h].nBetragTyp == CNumBlock::eKeinBetrag) {
                    aTyped[h].nBetragTyp = CNumBlock::eBrutto;
                    nG = h;
                    nLevel += 80;
                }
            }
        }
    }

    // Amounts go out in currency units (cents / 100), with their rectangles and positions in
    // m_aNumBlocks.
    auto* pResult = new CBetraegeBlock();
    if (nG >= 0) {
        pResult->dBrutto = static_cast<double>(Value(nG)) / 100.0;
        pResult->rectBrutto = aChain[nG]->rect;
        pResult->nBruttoIndex = ListIndexOf(aChain[nG]);
    }
    if (nT >= 0) {
        pResult->dSteuer = static_cast<double>(Value(nT)) / 100.0;
        pResult->rectSteuer = aChain[nT]->rect;
        pResult->nSteuerIndex = ListIndexOf(aChain[nT]);
        pResult->dSteuersatz = aTyped[nT].dSteuersatz;
    }
    if (nN >= 0) {
        pResult->dNetto = static_cast<double>(Value(nN)) / 100.0;
        pResult->rectNetto = aChain[nN]->rect;
        pResult->nNettoIndex = ListIndexOf(aChain[nN]);
    }
    // The rate is checked only with a tax line, a collector, and either a gross line or exactly
    // one net line.
    if (nT >= 0 && (nG >= 0 || anCount[CNumBlock::eNetto] == 1) && pDoc) {
        // Equal gross and net with no tax mean a zero rate without asking the collector.
        if (std::fabs(pResult->dBrutto - pResult->dNetto) < 0.001 && pResult->dSteuer == 0) {
            pResult->dSteuersatz = 0;
        } else {
            double dRate = pResult->dSteuersatz;
            double dUpper = 0.5, dLower = -0.5;
            if (pDoc->bCheckSteuer(m_Logger, dRate, dUpper, dLower, pResult->dBrutto, pResult->dSteuer,
                                   pResult->dNetto)) {
                // The rate from the tax line's label is compared before it is overwritten;
                // agreeing with the collector's rate earns 10 on top of the 20.
                if (aTyped[nT].dSteuersatz == dRate)
                    nLevel += 10;
                pResult->dSteuersatz = dRate;
                nLevel += 20;
            }
        }
    }
    // All shipping lines of the chain are added up, whatever else was found.
    for (size_t k = 0; k < aTyped.size(); ++k)
        if (aTyped[k].nBetragTyp == CNumBlock::eVersand)
            pResult->dVersand += static_cast<double>(aChain[k]->nValue) / 100.0;
    pResult->nLevel = nLevel;
    const double dDiff = std::fabs(pResult->dBrutto - pResult->dSteuer - pResult->dNetto);
    // A chain that scored nothing is logged and freed here instead of being stored.
    if (nLevel < 1) {
        m_Logger.WriteLog("%s", sFormatC("kein Insert Level:%d\t%d\t%d\t%d\t%.2f\t%.2f\t%.2f\t%f", nLevel,
                                         anCount[CNumBlock::eBrutto], anCount[CNumBlock::eSteuer],
                                         anCount[CNumBlock::eNetto], pResult->dBrutto, pResult->dSteuer,
                                         pResult->dNetto, dDiff)
                                    .c_str());
        delete pResult;
        return;
    }
    m_Logger.WriteLog("%s", sFormatC("Level:%d\t%d\t%d\t%d\t%.2f\t%.2f\t%.2f\t%.1f\t%f", nLevel,
                                     anCount[CNumBlock::eBrutto], anCount[CNumBlock::eSteuer],
                                     anCount[CNumBlock::eNetto], pResult->dBrutto, pResult->dSteuer, pResult->dNetto,
                                     pResult->dSteuersatz, dDiff)
                                .c_str());
    AddBetraegeBlock(pResult);
}

// Builds one chain from each amount block, gives the best-scoring chain with page and currency to
// the collector, then frees all chains. Nothing is done once the collector reports its amounts as
// final.
void COCRPage::ReadBetraege(CPageCollector* pDoc) {
    if (pDoc && pDoc->IsBetraegeFinal())
        return;
    CNumBlock* pPreviousStart = nullptr;
    for (int b = 0; b < static_cast<int>(m_aNumBlocks.size()); ++b) {
        CNumBlock* pBlock = m_aNumBlocks[b].get();
        if (!IsAmountKind(*pBlock) && !pBlock->IsBetrag(false))
            continue;
        int nRightmost = -1;
        // The block itself is counted in its row, so nRightmost is a valid index whenever the
        // block is in the list.
        const int nSameRow = NumBlocksSameRow(pBlock, nRightmost);
        const int nSameCol = NumBlocksSameCol(pBlock);
        m_Logger.WriteLog("\tSameRow:%d SameCol:%d %s %s", nSameRow, nSameCol, pBlock->sLeftText.c_str(),
                          pBlock->sText.c_str());
        // More than two numbers on one baseline make this a table row, which changes how the chain
        // is followed.
        m_bTableRow = nSameRow > 2;
        int nStart = b;
        CNumBlock* pRightmost = m_aNumBlocks[nRightmost].get();
        // In a row that is wider than its column, the chain may start at the row's rightmost
        // number instead, when that number is typed and passes IsBetrag(true).
        if (!((nSameRow < 3 && nSameCol >= nSameRow) || pRightmost == pBlock || pRightmost == pPreviousStart)) {
            if (ReadBetragTyp(pRightmost) != CNumBlock::eKeinBetrag && pRightmost->IsBetrag(true)) {
                nStart = nRightmost;
                // pPreviousStart now names the rightmost block, so on the revisit the redirect is
                // blocked and this block starts its own chain.
                --b;  // this block is visited again
            }
        }
        pPreviousStart = m_aNumBlocks[nStart].get();
        ReadBetraegeFromNumBlock(pDoc, nStart);
    }
    if (!m_aBetraege.empty() && pDoc) {
        m_aBetraege.front()->nPage = m_nAnalysePage;
        pDoc->SetBetraegeV2(m_Logger, m_aBetraege.front().get(), m_sWaehrung.c_str());
    }
    FreeBetraegeBlock();
}

// Counts blocks whose baseline is within 4 pixels, the block itself included, and returns in
// nRightmost the index of the one reaching farthest right. On ties the earlier index wins.
int COCRPage::NumBlocksSameRow(const CNumBlock* pBlock, int& nRightmost) const {
    int nSameRow = 0;
    nRightmost = -1;
    for (int k = 0; k < static_cast<int>(m_aNumBlocks.size()); ++k) {
        const CNumBlock& other = *m_aNumBlocks[k];
        if (std::abs(other.nBaseLine - pBlock->nBaseLine) > 4)
            continue;
        ++nSameRow;
        if (nRightmost < 0 || other.nRightExt > m_aNumBlocks[nRightmost]->nRightExt)
            nRightmost = k;
    }
    return nSameRow;
}

// Counts blocks whose right extensions lie within 9 pixels, the block itself included.
int COCRPage::NumBlocksSameCol(const CNumBlock* pBlock) const {
    return static_cast<int>(std::count_if(m_aNumBlocks.begin(), m_aNumBlocks.end(), [&](const auto& p) {
        return std::abs(p->nRightExt - pBlock->nRightExt) < 10;
    }));
}

// Mirror of NummerAbove going down the page, from *pIndex - 1 toward index 0, with a fixed
// 10-pixel right-edge tolerance. It stops at the first block more than nDistance * 60 pixels
// below.
CNumBlock* COCRPage::NummerBelow(int* pIndex, CNumBlock* pBlock, int nDistance) {
    for (int i = *pIndex - 1; i >= 0; --i) {
        CNumBlock* pOther = m_aNumBlocks[i].get();
        if (pOther->nLastWord == pBlock->nLastWord)
            continue;
        if (pOther->nBaseLine - pBlock->nBaseLine > nDistance * 60)
            return nullptr;
        if (std::abs(pOther->rect.left - pBlock->rect.left) < 10 || std::abs(pOther->rect.right - pBlock->rect.right) < 10 ||
            std::abs(pOther->nLeftExt - pBlock->nLeftExt) <= 9 || std::abs(pOther->nRightExt - pBlock->nRightExt) <= 9) {
            *pIndex = i;
            return pOther;
        }
    }
    return nullptr;
}

// The next list entry counts as the left neighbour only when its baseline is within 3 pixels; on
// success *pIndex moves to it.
CNumBlock* COCRPage::NummerLinks(int* pIndex, CNumBlock* pBlock) {
    const int i = *pIndex + 1;
    if (i < 1 || i >= static_cast<int>(m_aNumBlocks.size()) || std::abs(m_aNumBlocks[i]->nBaseLine - pBlock->nBaseLine) > 3)
        return nullptr;
    *pIndex = i;
    return m_aNumBlocks[i].get();
}

// The previous list entry counts as the right neighbour when baselines differ by less than 4
// pixels. A negative index from ListIndexOf gives nullptr.
CNumBlock* COCRPage::NummerRechts(CNumBlock* pBlock) {
    const int i = ListIndexOf(pBlock) - 1;
    if (i < 0 || std::abs(m_aNumBlocks[i]->nBaseLine - pBlock->nBaseLine) >= 4)
        return nullptr;
    return m_aNumBlocks[i].get();
}

// Finds the closest block of the given type in each list direction and returns the one whose top
// edge is nearer. A tie goes to the block above.
CNumBlock* COCRPage::NearestNumBlock(CNumBlock* pBlock, CNumBlock::enTyp eTyp) {
    const int nIndex = ListIndexOf(pBlock);
    if (nIndex < 0)
        return nullptr;
    CNumBlock* pAbove = nullptr;  // later in the list: above in reading order
    for (int i = nIndex + 1; i < static_cast<int>(m_aNumBlocks.size()) && !pAbove; ++i)
        if (m_aNumBlocks[i]->nTyp == eTyp)
            pAbove = m_aNumBlocks[i].get();
    CNumBlock* pBelow = nullptr;
    for (int i = nIndex - 1; i >= 0 && !pBelow; --i)
        if (m_aNumBlocks[i]->nTyp == eTyp)
            pBelow = m_aNumBlocks[i].get();
    if (!pAbove || !pBelow)
        return pAbove ? pAbove : pBelow;
    return std::abs(pAbove->rect.top - pBlock->rect.top) <= std::abs(pBelow->rect.top - pBlock->rect.top) ? pAbove : pBelow;
}

// Candidates end between the word's top and two character sizes below it (0 to 39 pixels for size
// 20) and reach right of the word's left edge. A negative nTyp accepts every type.
CNumBlock* COCRPage::NearestNumBlockLeftBelow(const COCRWord* pWord, int nTyp) {
    CNumBlock* pBest = nullptr;
    int nBestDistance = 0;
    for (const auto& p : m_aNumBlocks) {
        const int nBelow = p->rect.bottom - pWord->rect.top;
        if ((nTyp >= 0 && p->nTyp != nTyp) || nBelow < 0 || nBelow >= 2 * m_nCharSize || p->rect.right <= pWord->rect.left)
            continue;
        const int nDistance = std::abs(p->rect.left - pWord->rect.left);
        // The smallest left-edge distance wins; on equal distance the earlier block is kept.
        if (!pBest || nDistance < nBestDistance) {
            pBest = p.get();
            nBestDistance = nDistance;
        }
    }
    return pBest;
}

// Tests whether a chain reads gross, tax, net from its first entry, in cents, and hands matching
// amounts to the document.
bool COCRPage::BetraegeOk(const std::vector<CNumBlock*>& aChain, bool bLeftLabels) {
    if (aChain.size() < 3)
        return false;
    size_t k = 0;
    int64_t nG = aChain[0]->nValue;
    // A repeated first value with four or more lines is taken as a duplicated gross, so the tax is
    // looked for at index 2.
    size_t t = (aChain[0]->nValue == aChain[1]->nValue && aChain.size() >= 4) ? 2 : 1;
    bool bRounding = false;
    const auto IsRounding = [](const CNumBlock* p) { return LabelsContain(*p, "RUNDUNGSDIFFERENZ"); };
    // A rounding difference directly after the gross is taken off the gross, and the tax moves one
    // line further.
    if (IsRounding(aChain[t])) {
        if (aChain.size() < 4)
            return false;
        nG -= aChain[t]->nValue;
        bRounding = true;
        ++t;
    }
    if (t + 1 >= aChain.size())
        return false;
    // A zero where the tax should be is skipped when the next line is 19 % or 7 % of the rest:
    // gross 11900 and 1900 give 1900 * 100 / 10000 = 19.
    if (aChain[t]->nValue == 0 && t + 1 < aChain.size()) {
        const int64_t nCandidate = aChain[t + 1]->nValue;
        const int64_t nBase = nG - nCandidate;
        if (nBase != 0) {
            const double dRate = static_cast<double>(nCandidate) * 100.0 / static_cast<double>(nBase);
            if (std::fabs(dRate - 19.0) <= 0.1 || std::fabs(dRate - 7.0) <= 0.1)
                ++t;
        }
    }
    k = t + 1;
    if (k >= aChain.size())
        return false;
    if (aChain[k]->nValue == 0 && k + 1 < aChain.size())
        ++k;
    const CNumBlock* pTax = aChain[t];
    const CNumBlock* pNet = aChain[k];
    const CString& sNetLabel = bLeftLabels ? pNet->sLeftText : pNet->sAboveText;
    bool bNetLabel = pNet == m_pNetto || ContainsKeyword(sNetLabel, "NETTO") || ContainsKeyword(sNetLabel, "WARENWERT") ||
                     aChain[0] == m_pGesamt || pTax == m_pSteuer;
    const int64_t nT = pTax->nValue;
    // A tax equal to the gross leaves no base to relate it to.
    double dRate = nG != nT ? static_cast<double>(nT) / static_cast<double>(nG - nT) * 100.0 : 0.0;
    const CNumBlock* pRateLine = nullptr;
    // A line whose value / 100 equals that rate, such as 1900 for 19 %, is the printed rate; the
    // net is then the line after it.
    if (std::fabs(static_cast<double>(pNet->nValue) / 100.0 - dRate) < 0.001) {
        pRateLine = pNet;
        if (k + 1 >= aChain.size())
            return false;
        pNet = aChain[++k];
    }
    double dUpper = 0.5, dLower = -0.5;
    double dCheckRate = 0;
    const double dG = static_cast<double>(nG) / 100.0, dT = static_cast<double>(nT) / 100.0;
    const double dN = static_cast<double>(pNet->nValue) / 100.0;
    const bool bFirstCheck = m_pDoc && m_pDoc->bCheckSteuer(m_Logger, dCheckRate, dUpper, dLower, dG, dT, dN);
    int64_t nSurcharge = 0;
    // A line after the net is taken as a surcharge when it closes the sum; the bounds are compared
    // against differences in cents.
    if (k + 1 < aChain.size()) {
        const double dRest = static_cast<double>(nG - (pNet->nValue + nT + aChain[k + 1]->nValue));
        if (dRest <= dUpper && dRest >= dLower)
            nSurcharge = aChain[k + 1]->nValue;
    }
    const double dDiff = static_cast<double>(pNet->nValue + nT + nSurcharge - nG);
    // Besides the sum, gross and tax must be non-zero and the net must exceed twice the tax.
    if (!(dDiff <= dUpper && dDiff >= dLower) || nG == 0 || nT == 0 || std::llabs(pNet->nValue) <= 2 * std::llabs(nT)) {
        if (bFirstCheck && (dCheckRate == 19.0 || dCheckRate == 7.0)) {
            m_Logger.WriteLog("NICHT IMPLEMENTIERT Brutto 2 setzen");
            m_Logger.WriteLog("NICHT IMPLEMENTIERT Steuer 2 setzen");
        }
        return false;
    }
    m_Logger.WriteLog("NICHT IMPLEMENTIERT Brutto setzen %s", aChain[0]->sText.c_str());
    if (nSurcharge)
        m_Logger.WriteLog("NICHT IMPLEMENTIERT Zuschlag setzen");
    m_Logger.WriteLog("NICHT IMPLEMENTIERT Netto setzen %s", pNet->sText.c_str());
    m_Logger.WriteLog("NICHT IMPLEMENTIERT Steuer setzen %s", pTax->sText.c_str());
    if (!bRounding)
        m_Logger.WriteLog("NICHT IMPLEMENTIERT Rundungsdifferenz setzen");
    if (pRateLine)
        m_Logger.WriteLog("NICHT IMPLEMENTIERT SteuerSatz setzen %s", pRateLine->sText.c_str());
    else
        m_Logger.WriteLog("%s", sFormatC("NICHT IMPLEMENTIERT SteuerSatz 3 setzen. %f", dRate).c_str());
    if (m_pDoc) {
        double dSecondRate = dRate;
        // The second check starts from the rate computed here. When both checks pass and the first
        // one gave a non-zero rate, the net label counts as found.
        const bool bSecond = m_pDoc->bCheckSteuer(m_Logger, dSecondRate, dUpper, dLower, dG, dT, dN);
        if (dCheckRate != 0 && bSecond)
            bNetLabel = true;
        // The collector keeps this method's amounts in cents.
        m_pDoc->SetBetraege(m_Logger, static_cast<double>(nG), static_cast<double>(pNet->nValue),
                            static_cast<double>(nT), bNetLabel, m_nAnalysePage);
    }
    return true;
}
