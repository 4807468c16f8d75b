/*
 * Finds the sender and recipient addresses of a page among its recognised words, and separately a
 * company name among its text lines. The constructor takes the page's width, height and baseline
 * range; FindAbsender then reads candidates from the footer, the upper right and the upper left
 * (ReadLeftTopLines and ReadLeftTopBlocks fill one shared list), sorts the left ones into E, S and
 * L with Classify, records every non-empty result in m_aAdressen and hands E and the address
 * ChooseAbsender picks to the collector when there is one. FindUnternehmen caches the first line
 * half that ends in a company form in m_sUnternehmen.
 */
#include "core/analysis/AbsenderFinder.h"

#include <algorithm>

#include "core/analysis/AddressCollector.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/TextBlock.h"
#include "core/foundation/Logger.h"
#include "core/foundation/TextUtils.h"

namespace {

bool IsValidLevel(const CAnalyzerAddress& a) {
    // A level above 34 counts on its own or summed with the keyword and company levels: nLevel 20,
    // nLevelKeyword 10 and nLevelCompany 5 give 35, which passes.
    return a.nLevel > 34 || a.nLevel + a.nLevelKeyword + a.nLevelCompany > 34;
}

bool IsUsable(const CAnalyzerAddress& a) { return !a.IsEmpty() && !a.IsEmpfaenger() && IsValidLevel(a); }

void LogAddress(CLogger* pLogger, const CAnalyzerAddress& a, const char* szLabel) {
    if (pLogger && pLogger->IsOpen())
        a.Dump(szLabel);
}

}  // namespace

CAbsenderFinder::CAbsenderFinder(COCRPage& page, CAddressCollector* pDoc, int nPage, CPLZStamm* pPLZ)
    : m_page(page), m_pDoc(pDoc), m_nPage(nPage), m_pPLZ(pPLZ), m_pLogger(&page.m_Logger) {
    m_nW = page.m_nCols;
    m_nH = page.m_nRows;
    m_nMinBase = 0;
    m_nMaxBase = 0;
    // Smallest and largest baseline over all words; a page without words leaves both at 0.
    for (int i = 0; i < page.m_nLastWord; ++i) {
        const int nBase = page.m_pWords[static_cast<size_t>(i)].nBaseline;
        m_nMinBase = i == 0 ? nBase : std::min(m_nMinBase, nBase);
        m_nMaxBase = std::max(m_nMaxBase, nBase);
    }
}

CAnalyzerAddress CAbsenderFinder::NewAddress() {
    CAnalyzerAddress a(m_pLogger, m_pDoc);
    a.pPLZStamm = m_pPLZ;
    return a;
}

bool CAbsenderFinder::IsPLZWord(int nIndex) const {
    return nIndex >= 0 && nIndex < m_page.m_nLastWord &&
           HelperIsPLZ(m_page.m_pWords[static_cast<size_t>(nIndex)].sTextUpper.c_str());
}

void CAbsenderFinder::ReadFooter(CAnalyzerAddress& F) {
    // The footer band is the lowest fifth of the height measured up from the lowest baseline,
    // clamped to the top baseline: max baseline 3400 and height 3500 give T = 2700.
    const int T = std::max(m_nMinBase, m_nMaxBase - m_nH / 5);
    std::vector<CAnalyzerAddress> aKept;
    for (const auto& pBlock : m_page.m_aNumBlocks) {
        // Stopping at the first block above T relies on m_aNumBlocks running from the lowest
        // baseline upward; the top-of-page readers walk it backwards for the same reason.
        if (pBlock->nBaseLine < T)
            break;
        if (!IsPLZWord(pBlock->nLastWord))
            continue;
        CAnalyzerAddress a = NewAddress();
        // Each block ending in a postcode yields up to two candidates: the block read as an
        // address and the row of its first word read as a single line; only levels above 10 are
        // kept.
        a.Read(pBlock->nFirstWord, &m_page, true);
        if (a.nLevel > 10) {
            if (!a.sName2.IsEmpty())
                a.RemoveName1Blacklist("", true);
            if (!a.sName1.IsEmpty())
                a.RemoveName1Blacklist("", true);
            aKept.push_back(a);
        }
        m_page.SetRowIndex(pBlock->nFirstWord);
        CAnalyzerAddress line = NewAddress();
        if (line.Read(m_page.m_nRowFirst, &m_page, false)) {
            line.BuildNew();
            if (!line.sName2.IsEmpty())
                line.RemoveName1Blacklist("", true);
            if (line.nLevel > 10)
                aKept.push_back(line);
        }
    }
    // The kept candidate with the highest nLevel plus nLevelKeyword wins; on a tie the earlier one
    // stays, and F stays empty when nothing was kept.
    for (const CAnalyzerAddress& a : aKept) {
        LogAddress(m_pLogger, a, "FusszeileAdress:");
        if (F.IsEmpty() || a.nLevel + a.nLevelKeyword > F.nLevel + F.nLevelKeyword)
            F = CAnalyzerAddress(a);
    }
}

void CAbsenderFinder::ReadRightTop(CAnalyzerAddress& R, bool bRightWords) {
    if (!bRightWords)
        return;
    // From the top of the page down, the first block in the upper half and right half that ends in
    // a postcode and reads successfully becomes R; later blocks are not looked at.
    for (size_t i = m_page.m_aNumBlocks.size(); i-- > 0;) {
        const CNumBlock& block = *m_page.m_aNumBlocks[i];
        if (block.nBaseLine > m_nH / 2 || block.rect.left < m_nW / 2 || !IsPLZWord(block.nLastWord))
            continue;
        CAnalyzerAddress a = NewAddress();
        if (!a.Read(block.nFirstWord, &m_page, true))
            continue;
        if (!a.sName2.IsEmpty())
            a.RemoveName1Blacklist("", true);
        R = CAnalyzerAddress(a);
        return;
    }
}

void CAbsenderFinder::ReadLeftTopLines(int nFirstLeft, std::vector<CAnalyzerAddress>& aCand) {
    // Follows a chain of left-margin words down the top 30% of the page. After a line is read, the
    // next start is the first later word whose left edge lies between 1/20 and 1/5 of the width
    // and whose baseline is more than 10 px below the line; after a failed read the window is 0 to
    // 1/4 below the word's baseline. With width 2480 the windows are 124-496 and 0-620. Since j
    // always exceeds nStart, the chain ends when nNext stays -1.
    const int nLimit = m_nH * 30 / 100;
    int nStart = nFirstLeft;
    while (nStart >= 0) {
        if (m_pLogger->IsOpen())
            m_pLogger->WriteLog("ReadAdresse LeftTopAdress %d", static_cast<int>(aCand.size()));
        CAnalyzerAddress a = NewAddress();
        int nFrom, nTo, nBelow;
        if (a.Read(nStart, &m_page, false)) {
            a.BuildNew();
            if (a.nLevel > 10)
                aCand.push_back(a);
            nFrom = m_nW / 20;
            nTo = m_nW / 5;
            nBelow = a.rect.bottom + 10;
        } else {
            nFrom = 0;
            nTo = m_nW / 4;
            nBelow = m_page.m_pWords[static_cast<size_t>(nStart)].nBaseline + 10;
        }
        int nNext = -1;
        for (int j = nStart + 1; j < m_page.m_nLastWord && nNext < 0; ++j) {
            const COCRWord& w = m_page.m_pWords[static_cast<size_t>(j)];
            if (w.nBaseline <= nLimit && w.rect.left >= nFrom && w.rect.left <= nTo && w.nBaseline > nBelow)
                nNext = j;
        }
        nStart = nNext;
    }
}

void CAbsenderFinder::ReadLeftTopBlocks(std::vector<CAnalyzerAddress>& aCand) {
    // Walks the blocks from the top of the page and stops at the first one below half height;
    // blocks starting beyond 48% of the width or not ending in a postcode are skipped.
    for (size_t i = m_page.m_aNumBlocks.size(); i-- > 0;) {
        const CNumBlock& block = *m_page.m_aNumBlocks[i];
        if (block.nBaseLine > m_nH / 2)
            break;
        if (block.rect.left > m_nW * 48 / 100 || !IsPLZWord(block.nLastWord))
            continue;
        CAnalyzerAddress a = NewAddress();
        if (a.Read(block.nFirstWord, &m_page, true) && !a.sName2.IsEmpty())
            a.RemoveName1Blacklist("", true);
        // A failed Read is not skipped on its own; the candidate is dropped only by its level.
        if (a.nLevel < 11)
            continue;
        // The same address read twice from two postcodes of one block: the lower one loses its
        // first name line.
        for (CAnalyzerAddress& kept : aCand) {
            if (kept.rect.top != a.rect.top || std::string(kept.sName1.c_str()) != a.sName1.c_str())
                continue;
            if (kept.rect.bottom > a.rect.bottom)
                kept.RemoveName1(a.rect.bottom + 10);
            else
                a.RemoveName1(kept.rect.bottom + 10);
            break;
        }
        // Inserting before the first candidate that ends lower keeps aCand ordered by bottom edge,
        // with equal bottoms placed after those already there.
        auto it = std::find_if(aCand.begin(), aCand.end(),
                               [&](const CAnalyzerAddress& kept) { return kept.rect.bottom > a.rect.bottom; });
        aCand.insert(it, a);
    }
}

void CAbsenderFinder::Classify(const std::vector<CAnalyzerAddress>& aCand, CAnalyzerAddress& E, CAnalyzerAddress& S,
                               CAnalyzerAddress& L) {
    bool bE = false, bS = false, bL = false;
    // Single-line candidates go to S when in the window and ending in the top fifth, otherwise to
    // L, replacing the holder only when IsBetter returns the newcomer. Block candidates in the
    // window fill E, then S, the upper of the two becoming S. Outside the window, a candidate
    // below E takes E's place and E moves to L if it is better than L.
    for (const CAnalyzerAddress& c : aCand) {
        LogAddress(m_pLogger, c, "Absender/Empfaenger\t");
        if (c.bLine) {
            const bool bWindowLine = InWindow(c) && c.rect.bottom <= m_nH / 5;
            CAnalyzerAddress& target = bWindowLine ? S : L;
            bool& bSet = bWindowLine ? bS : bL;
            if (!bSet || &target.IsBetter(c) == &c) {
                target = CAnalyzerAddress(c);
                bSet = true;
            }
        } else if (InWindow(c)) {
            if (!bE) {
                E = CAnalyzerAddress(c);
                bE = true;
            } else if (!bS) {
                if (c.rect.bottom <= E.rect.top) {
                    S = CAnalyzerAddress(c);
                } else {
                    S = CAnalyzerAddress(E);
                    E = CAnalyzerAddress(c);
                }
                bS = true;
            }
        } else if (bE && c.rect.top > E.rect.bottom) {
            if (!bL || &L.IsBetter(E) == &E) {
                L = CAnalyzerAddress(E);
                bL = true;
            }
            E = CAnalyzerAddress(c);
        } else if (!bL) {
            L = CAnalyzerAddress(c);
            bL = true;
        } else if (c.rect.top >= m_nH / 4 || c.rect.top <= L.rect.bottom) {
            if (&L.IsBetter(c) == &c)
                L = CAnalyzerAddress(c);
        } else {
            E = CAnalyzerAddress(c);
            bE = true;
        }
    }
}

void CAbsenderFinder::Record(CAnalyzerAddress& a, CAnalyzerAddress::Type eType, const char* szLabel,
                             bool bOnlyFilled) {
    // Empty addresses are never stored; bOnlyFilled also silences the "not found" line. The stored
    // copy carries the type, and FindAbsender reads it back through m_aAdressen.back() right after
    // recording E.
    if (a.IsEmpty()) {
        if (!bOnlyFilled && m_pLogger->IsOpen())
            m_pLogger->WriteLog("%s not found", szLabel);
        return;
    }
    a.SetType(eType);
    m_aAdressen.push_back(a);
    LogAddress(m_pLogger, a, szLabel);
}

bool CAbsenderFinder::ChooseAbsender(const CAnalyzerAddress& S, const CAnalyzerAddress& L, const CAnalyzerAddress& F,
                                     const CAnalyzerAddress& R, const CAnalyzerAddress** ppChosen, CLogger* pLogger) {
    // C is the better of S and L, or whichever is non-empty. The result points into the caller's
    // S, L, F or R, so it is valid only while those live.
    const CAnalyzerAddress* pC = S.IsEmpty() ? &L : L.IsEmpty() ? &S : &L.IsBetter(S);
    const CAnalyzerAddress& C = *pC;
    const bool bF = IsUsable(F), bC = IsUsable(C), bR = IsUsable(R);
    const bool bLog = pLogger && pLogger->IsOpen();
    *ppChosen = nullptr;
    if (bF && bC) {
        if (bR) {
            *ppChosen = &F.FindBest(C, R);
        } else {
            *ppChosen = &F.IsBetter(C);
        }
    } else if (bF || bC) {
        const CAnalyzerAddress& X = bF ? F : C;
        if (bR) {
            if (bLog)
                pLogger->WriteLog("Auswahl \xC3\xBC" "ber RightTopAdress IsBetter");
            *ppChosen = &X.IsBetter(R);
        } else {
            *ppChosen = &X;
        }
    } else if (bR) {
        *ppChosen = &R;
    } else {
        // With nothing usable, a fallback is still chosen by level: C when at least R's and above
        // F's, else R when above F, else F only above 39; the false return marks it as not a main
        // choice.
        if (!C.IsEmpty() && C.nLevel >= R.nLevel && C.nLevel > F.nLevel)
            *ppChosen = &C;
        else if (!R.IsEmpty() && R.nLevel > F.nLevel)
            *ppChosen = &R;
        else if (!F.IsEmpty() && F.nLevel > 39)
            *ppChosen = &F;
        return false;
    }
    if (bLog)
        (*ppChosen)->Dump(*ppChosen == &F ? "FusszeileAdress" : *ppChosen == &R ? "RightTop" : "LeftTop");
    return true;
}

bool CAbsenderFinder::FindAbsender() {
    m_aAdressen.clear();
    int nFirstLeft = -1, nFirstRight = -1;
    for (int i = 0; i < m_page.m_nLastWord && (nFirstLeft < 0 || nFirstRight < 0); ++i) {
        const COCRWord& w = m_page.m_pWords[static_cast<size_t>(i)];
        if (w.nDigits == 0 && w.nLetters == 0)
            continue;
        if (w.rect.left < m_nW / 2) {
            if (nFirstLeft < 0)
                nFirstLeft = i;
        } else if (nFirstRight < 0) {
            nFirstRight = i;
        }
    }
    CAnalyzerAddress F = NewAddress(), R = NewAddress(), E = NewAddress(), S = NewAddress(), L = NewAddress();
    ReadFooter(F);
    ReadRightTop(R, nFirstRight >= 0);
    std::vector<CAnalyzerAddress> aCand;
    if (nFirstLeft >= 0)
        ReadLeftTopLines(nFirstLeft, aCand);
    ReadLeftTopBlocks(aCand);
    Classify(aCand, E, S, L);

    if (!E.IsEmpty()) {
        Record(E, CAnalyzerAddress::eEmpfaenger, "Empfaenger\t", false);
        if (m_pDoc)
            m_pDoc->SetEmpfaenger(m_aAdressen.back());
    } else if (m_pLogger->IsOpen()) {
        m_pLogger->WriteLog("Empfaenger\t not found");
    }
    Record(L, CAnalyzerAddress::eAbsenderLinksOben, "AbsenderLeftTop\t", false);
    Record(S, CAnalyzerAddress::eInFenster, "AbsenderFenster\t", false);
    Record(R, CAnalyzerAddress::eRechtsOpen, "RightTopAdress\t", false);
    Record(F, CAnalyzerAddress::eFusszeile, "Fusszeile\t", true);
    // Without E, every recorded address flagged as recipient is passed to SetEmpfaenger in list
    // order.
    if (E.IsEmpty() && m_pDoc) {
        for (const CAnalyzerAddress& a : m_aAdressen) {
            if (!a.IsEmpfaenger())
                continue;
            LogAddress(m_pLogger, a, "SetEmpfaenger aus Liste");
            m_pDoc->SetEmpfaenger(a);
        }
    }

    const CAnalyzerAddress* pChosen = nullptr;
    const bool bMain = ChooseAbsender(S, L, F, R, &pChosen, m_pLogger);
    if (pChosen && m_pDoc)
        m_pDoc->SetAbsender(*pChosen, m_nPage);
    // True only when a usable address was found and chosen; a fallback choice is still handed to
    // the collector.
    return bMain && pChosen;
}

// ---- Company name ----

bool CAbsenderFinder::IsUnternehmen(const CTextBlock& block) {
    if (block.m_aWordList.empty())
        return false;
    const int nLast = static_cast<int>(block.m_aWordList.size()) - 1;
    const COCRWord& last = *block.m_aWordList[static_cast<size_t>(nLast)];
    // The first keyword that fuzzy-matches the block's last word with a score of at least 90
    // decides the result; later keywords are not tried.
    for (int k = 0; asUnternehmenKeyWords[k]; ++k) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(asUnternehmenKeyWords[k], last.sTextUpper.c_str(), pEnd) < 90)
            continue;
        // A form written in several words ("GMBH & CO KG") goes on in the words before.
        int nWord = nLast - 1;
        // The keyword text left after the part the last word matched is compared with the words
        // before it, one word at a time going backwards. Running out of words, a mismatch, or a
        // word starting more than one word height past the last word's right edge returns false.
        while (pEnd && *pEnd) {
            while (*pEnd == ' ')
                ++pEnd;
            if (!*pEnd)
                break;
            if (nWord < 0)
                return false;
            const COCRWord& before = *block.m_aWordList[static_cast<size_t>(nWord)];
            const char* pEndKey = nullptr;
            if (!IsEqualNoFillerNext(pEnd, before.sTextUpper.c_str(), &pEndKey, nullptr) ||
                before.rect.left > last.rect.right + last.nHeight)
                return false;
            pEnd = pEndKey;
            --nWord;
        }
        // A match also needs at least two words, and the block text must not be the collector's
        // recipient.
        return block.m_aWordList.size() >= 2 && !(m_pDoc && m_pDoc->IsEmpfaenger(block.m_sTextUpper.c_str()));
    }
    return false;
}

bool CAbsenderFinder::FindUnternehmen() {
    // The line count is checked before the cache, so a page with fewer than two lines returns
    // false even when a name is cached.
    if (m_page.m_aTextLines.size() < 2)
        return false;
    if (!m_sUnternehmen.empty())
        return true;
    // The rightmost word edge bounds the right half of each line.
    int nRight = 0;
    for (int i = 0; i < m_page.m_nLastWord; ++i)
        nRight = std::max(nRight, m_page.m_pWords[static_cast<size_t>(i)].rect.right);
    // Lines are tried in order, the left half of each before its right half; the first half of
    // more than two letters that IsUnternehmen accepts is stored.
    for (const auto& pLine : m_page.m_aTextLines) {
        CTextBlock left(m_pLogger), right(m_pLogger);
        pLine->GetTextBlockBetween(left, 0, m_nW / 2);
        if (left.m_nLetters > 2 && IsUnternehmen(left)) {
            m_sUnternehmen = left.m_sText.c_str();
            return true;
        }
        pLine->GetTextBlockBetween(right, m_nW / 2, nRight);
        if (right.m_nLetters > 2 && IsUnternehmen(right)) {
            m_sUnternehmen = right.m_sText.c_str();
            return true;
        }
    }
    return false;
}
