// COCRPage: scoring of the date candidates when no date label decided: date keywords standing
// free beside a date, nearness to the invoice number, and a town name before the date
// ("Berlin, den 12.03.2024").
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/analysis/DateKeyWords.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/PageCollector.h"

// Words are walked from the last down to index 2, so the first two words are never tried as
// keywords. Each keyword that matches a word fuzzily above 80 raises every candidate on the word's
// line (base lines within m_nLineTolerance) that does not already use that word as its left or top
// label. A candidate can gain once per matching keyword.
void COCRPage::ScoreFreeDateKeywords(std::vector<CNumBlock*>& aCandidates) {
    for (int i = WordCount() - 1; i >= 2; --i) {
        const COCRWord& w = Word(i);
        if (w.sTextUpper.IsEmpty())
            continue;
        for (const WeightedWord& key : asDateKeyWords) {
            int nPos = 0;
            const int nMatch = nFindFuzzyMatchRight(w.sTextUpper.c_str(), key.szWord, nPos);
            if (nMatch <= 80)
                continue;
            m_Logger.WriteLog("Schl\xFCsselw\xF6rtern nMatch:%d %s == %s", nMatch, w.sTextUpper.c_str(), key.szWord);
            for (CNumBlock* p : aCandidates) {
                if (p->nLeftWord == i || p->nTopWord == i || std::abs(p->nBaseLine - w.nBaseline) > m_nLineTolerance)
                    continue;
                // Below the amount block the gain shrinks to a twentieth of the keyword weight,
                // otherwise it is a half: weight 40 gives 2 or 20.
                const int nGain = m_nBetragTop > 0 && p->nBaseLine > m_nBetragTop ? key.nWeight / 20 : key.nWeight / 2;
                // A positive gap means the keyword starts right of the candidate's right extent;
                // within five join gaps it counts as the date's keyword.
                const int nRightGap = w.rect.left - p->nRightExt;
                if (nRightGap > 0 && nRightGap < 5 * m_nJoinGap) {
                    p->nWeight += nGain;
                    m_Logger.WriteLog("freies Schl\xFCsselwort 1");
                    continue;
                }
                if (p->nFirstWord < 0 || p->nFirstWord >= WordCount())
                    continue;
                // The row is set to the candidate's first word before LeftWord looks left of its
                // left extent, so the word found is on the candidate's own line.
                SetRowIndex(p->nFirstWord);
                int nLeft = -1;
                if (LeftWord(p->nLeftExt, true, &nLeft) && nLeft == i) {
                    p->nWeight += nGain;
                    m_Logger.WriteLog("freies Schl\xFCsselwort 2");
                }
            }
        }
    }
}

// Dates near the invoice number gain weight in two ways: by standing in its column a few heights
// away, and by standing on its line just right of it.
void COCRPage::ScoreNearNumber(std::vector<CNumBlock*>& aCandidates, const CNumBlock* pNumber) {
    if (!pNumber)
        return;
    // The height is at least 1, so the division below cannot be by zero.
    const int nHeight = std::max(1, pNumber->nHeight);
    int nNearest = INT_MAX;
    for (CNumBlock* p : aCandidates) {
        if (p == pNumber)
            continue;
        const bool bDate = p->nTyp == CNumBlock::eDatum;
        const int nDistance = std::abs(p->nBaseLine - pNumber->nBaseLine);
        // Only a candidate nearer than every earlier one in list order is tried; a later one at
        // equal distance gets no column bonus. Example: distance 30 at height 12 gives k 2, so a
        // date gains 8 and any other block 4.
        if (nDistance < nNearest) {
            nNearest = nDistance;
            const int k = nDistance / nHeight;
            if (k <= 9 && (std::abs(p->nLeftExt - pNumber->nLeftExt) < 3 * m_nJoinGap ||
                           std::abs(p->nRightExt - pNumber->nRightExt) < 3 * m_nJoinGap))
                p->nWeight += bDate ? 10 - k : (10 - k) / 2;
        }
        const int nRightOf = p->nLeftExt - pNumber->rect.right;
        // Less than one height apart counts as the same line; the block must start right of the
        // number within ten join gaps.
        if (nDistance < nHeight && nRightOf > 0 && nRightOf < 10 * m_nJoinGap)
            p->nWeight += bDate ? 20 : 5;
    }
}

// Score of a label naming a town (the sender's, or a known one); 0 when it names none.
int COCRPage::PlaceScore(const CString& sLabel) {
    std::string s = sLabel.c_str();
    // Trailing punctuation and blanks go first, so "BERLIN, DEN." still ends in "DEN".
    while (!s.empty() && strchr(",-.; ", s.back()))
        s.pop_back();
    int nBonus = 0;
    // "Berlin, den": the word before "den" stands apart by a blank or a filler character
    if (s.size() > 3 && s.compare(s.size() - 3, 3, "DEN") == 0 &&
        (s[s.size() - 4] == ' ' || IsFillerChar(s[s.size() - 4]))) {
        nBonus = 15;
        s.resize(s.size() - 4);
        while (!s.empty() && strchr(",-.; ", s.back()))
            s.pop_back();
    }
    // Labels of two characters or fewer score 0.
    if (s.size() <= 2 || !m_pDoc)
        return 0;
    const std::string sOrt = m_pDoc->sAbsenderOrt();
    // Without a sender town, a known town scores 25 plus the "den" bonus.
    if (sOrt.empty()) {
        if (!m_pDoc->IsKnownOrt(s.c_str()))
            return 0;
        m_Logger.WriteLog("IsKnownOrt %d", nBonus + 25);
        return nBonus + 25;
    }
    int nMatch = 0;
    const char* pEnd = pFindFuzzy(s.c_str(), sOrt.c_str(), nMatch);
    if (!pEnd)
        return 0;
    // Example: "BERLIN, DEN" with sender town BERLIN, an exact match and nothing after it, scores
    // 15 + 15 + 5 = 35.
    int nScore = nBonus + 15;
    if (*pEnd == '/')
        nScore += 8;
    else if (*pEnd && !IsFillerChar(*pEnd))
        nScore -= 5;
    if (nMatch == 100)
        nScore += 5;
    m_Logger.WriteLog("Ort %d", nScore);
    return nScore;
}

// Only candidates that are still weak (weight 9 or less) are tried; the town score then replaces
// their weight rather than adding to it.
void COCRPage::ScorePlaceNames(std::vector<CNumBlock*>& aCandidates) {
    for (CNumBlock* p : aCandidates) {
        if (p->nWeight > 9)
            continue;
        int nScore = PlaceScore(p->sLeftText);
        // The label above is read only when the left one scored below 10.
        if (nScore < 10)
            nScore = PlaceScore(p->sAboveText);
        // A score of exactly 10 sets nothing.
        if (nScore > 10) {
            p->nWeight = nScore;
            m_Logger.WriteLog("Ort");
        }
    }
}
