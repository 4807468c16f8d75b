// CAnalyzerAddress: reading one postal address from the words of a page, bottom-up from a postcode
// or top-down along one line, and the one-line rebuild.
#include <algorithm>
#include <cstring>

#include "core/analysis/AddressText.h"
#include "core/analysis/AnalyzerAddress.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/OCRPage.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

namespace {

// Largest horizontal gap between two words that still belong to one address line; the right walks
// through RightWordLine and the left walks in CheckStrasseOrtInTab and NameLinksSuchen stop at it.
constexpr int kMaxGap = 70;

// Separator characters between address parts (Windows-1252).
const char sAdressTrenner[] = "*\x95\xB7.,|I+:\xBB\xAB";
// The second set adds "1" and three dash bytes; it serves where a word's first or last character
// may split parts, as in IsEndeOrt and the one-line split.
const char sAdressTrenner2[] = "*\x95\xB7.,|I+:\xBB\xAB" "1-\x96\x97";
// Characters that may stand between a country prefix or house number and the postcode inside one
// word; unlike the first set, dot and colon are not among them.
const char sAdressTrennerPLZ[] = "*\x95\xB7,-\x97|I";

// The null test matters: strchr finds the set's terminating null, so without it a null character
// would count as a separator.
bool InSet(char c, const char* szSet) { return c && std::strchr(szSet, c); }

// Separator class: 1 a single separator character, 2 a word starting with one, 3 a word ending with
// one, 0 none. With the first set a leading "I" or "." and a trailing "I" do not count, nor a
// trailing "." in a word with letters. With the second set a leading "I" before a lower-case
// letter, or a trailing lower-case "i", is part of a word.
int TrennerClass(const COCRWord& word, bool bSet2, char* pSep = nullptr) {
    // The separator is looked up in the upper-case copy, while the exclusions read the letter case
    // of the recognised text.
    const char* s = word.sTextUpper.c_str();
    const size_t n = std::strlen(s);
    if (n == 0)
        return 0;
    const char* szSet = bSet2 ? sAdressTrenner2 : sAdressTrenner;
    const char* szRecognised = word.sText.c_str();
    if (n == 1)
        return InSet(s[0], szSet) ? (pSep && (*pSep = s[0]), 1) : 0;
    // Examples: with the first set "|Berlin" is class 2 and "IBAN" is not; with the second set
    // "Im" stays a word while "-Nord" is class 2.
    if (InSet(s[0], szSet)) {
        const bool bExcluded = bSet2 ? s[0] == 'I' && IsLowerCaseBuchstabe(szRecognised[1]) && szRecognised[1]
                                     : s[0] == 'I' || s[0] == '.';
        if (!bExcluded) {
            if (pSep)
                *pSep = s[0];
            return 2;
        }
    }
    // Examples: with the first set "Berlin," and "12." are class 3 but "Str." is not; with the
    // second set "Str." is class 3, so the one-line split skips it explicitly.
    const char cLast = s[n - 1];
    if (InSet(cLast, szSet)) {
        const size_t nRec = std::strlen(szRecognised);
        const bool bExcluded = bSet2 ? cLast == 'I' && nRec && szRecognised[nRec - 1] == 'i'
                                     : cLast == 'I' || (cLast == '.' && word.nLetters > 0);
        if (!bExcluded) {
            if (pSep)
                *pSep = cLast;
            return 3;
        }
    }
    return 0;
}

// One byte in the upper-case copy, and that byte is in the second set.
bool IsLoneSeparator2(const COCRWord& word) {
    return std::strlen(word.sTextUpper.c_str()) == 1 && InSet(word.sTextUpper.c_str()[0], sAdressTrenner2);
}

// One character that is neither a letter nor a digit.
bool IsLoneNonAlnum(const COCRWord& word) {
    return word.sText.GetLength() == 1 && word.nDigits == 0 && word.nLetters == 0;
}

}  // namespace

int CAnalyzerAddress::IndexOfWord(const COCRWord* pWord) const { return pPage ? pPage->IndexOf(pWord) : -1; }

void CAnalyzerAddress::SetPosition(const COCRWord* pWord) {
    // The first word replaces the rect instead of widening it, since widening the empty rect would
    // keep its left and top at 0.
    if (aWords.empty() && rect.left == 0 && rect.right == 0) {
        rect = pWord->rect;
        return;
    }
    rect.left = std::min(rect.left, pWord->rect.left);
    rect.top = std::min(rect.top, pWord->rect.top);
    rect.right = std::max(rect.right, pWord->rect.right);
    rect.bottom = std::max(rect.bottom, pWord->rect.bottom);
}

// The rect is widened before the word is listed, so SetPosition still sees an empty list for the
// first word.
void CAnalyzerAddress::TakeWord(COCRWord* pWord) {
    SetPosition(pWord);
    aWords.push_back(pWord);
}

int CAnalyzerAddress::AnalyzeWordTrenner(const COCRWord* pWord) { return pWord ? TrennerClass(*pWord, false) : 0; }

int CAnalyzerAddress::IsTrennerMax(const COCRWord* pWord, char& cSep) { return pWord ? TrennerClass(*pWord, true, &cSep) : 0; }

bool CAnalyzerAddress::IsHausnummer(const COCRWord* pWord) { return pWord && pWord->nDigits > 0 && pWord->nLetters <= 1; }

bool CAnalyzerAddress::IsHausnummerRepair(const COCRWord* pWord, CString* pHausnummer) {
    const char* s = pWord ? pWord->sTextUpper.c_str() : "";
    if (std::strlen(s) != 1 || (s[0] != '|' && s[0] != 'I'))
        return false;
    if (pHausnummer)
        *pHausnummer = "1";
    return true;
}

// ppLast points at the part's last character, so the part starts nLength-1 before it. Example:
// "D-80331" with the separator at 1 gives last character 0 and length 1, and "D" becomes sLand.
// Any other character leaves sLand as it was.
bool CAnalyzerAddress::CheckLKZ(const char** ppLast, int& nLength) {
    if (!ppLast || !*ppLast || nLength < 1 || nLength > 2)
        return false;
    const char* pStart = *ppLast - (nLength - 1);
    for (int i = 0; i < nLength; ++i)
        if (pStart[i] < 'A' || pStart[i] > 'Z')
            return false;
    sLand = CString(pStart, static_cast<uint32_t>(nLength));
    nLength = 0;
    return true;
}

void CAnalyzerAddress::SetName1(int n) {
    sName1 = "";
    for (int i = 0; i < n && i < static_cast<int>(aWords.size()); ++i)
        AppendWord(sName1, aWords[static_cast<size_t>(i)]->sText.c_str());
}

void CAnalyzerAddress::MoveNameToStrasse() {
    CString& sName = nAktKomp == eName2 ? sName2 : sName3;
    sStrassenname = sName;
    sName = "";
}

// nTrenner keeps the class of the word just read, 0 when none is left; CheckHausNummerOrPLZ and
// IsEndeOrt test it right after this call.
COCRWord* CAnalyzerAddress::ReadNextWordLine() {
    COCRWord* pWord = pPage->RightWordLine(kMaxGap);
    nTrenner = AnalyzeWordTrenner(pWord);
    return pWord;
}

// ---- The line above, the line below ----

namespace {

// The leftmost word of the nearest line above word i that has a word overlapping [nLeft, nRight];
// i moves to it.
COCRWord* AboveLeftWordInBlock(COCRPage& page, int& i, int nLines, int nLeft, int nRight) {
    std::vector<COCRWord>& aWords = page.m_pWords;
    const COCRWord& start = aWords[static_cast<size_t>(i)];
    // The window scales with the start word's height, at least 20. Example: height 30, nLines 1:
    // words up to 15 above are the same line; the first overlapping word between 15 and 90 above
    // is taken; one between 90 and 120 ends the search with none; beyond 120 the search stops.
    const int H = std::max(20, start.nHeight);
    for (int j = i - 1; j >= 0; --j) {
        const COCRWord& w = aWords[static_cast<size_t>(j)];
        const int nAbove = start.nBaseline - w.nBaseline;
        if (nAbove > (nLines + 3) * H)
            return nullptr;
        if (nAbove <= H / 2 || w.rect.right < nLeft || w.rect.left > nRight)
            continue;
        if (nAbove > (nLines + 2) * H)
            return nullptr;
        int nIndex = j;
        page.SetAktWordBufRect(j);
        int nLeftIndex = j;
        // The walk goes left along the found line while the gap stays within max(30, left word's
        // height); m_rectRead.left follows each word taken so the next gap is measured from it.
        while (page.LeftWord(-1, true, &nLeftIndex)) {
            const COCRWord& left = *page.m_pAktWord;
            if (page.m_rectRead.left - left.rect.right > std::max(30, left.nHeight))
                break;
            page.m_rectRead.left = left.rect.left;
            nIndex = nLeftIndex;
        }
        // i moves to that line's first word, so the next call searches above this line.
        i = nIndex;
        return &aWords[static_cast<size_t>(nIndex)];
    }
    return nullptr;
}

}  // namespace

// ---- Postcode, house number, town ----

COCRWord* CAnalyzerAddress::CheckHausNummerOrPLZ(COCRWord* pWord) {
    // pWord holds digits. When the word after it (past a lone separator) has four or five digits,
    // starts with a separator or is another lone one, pWord is the house number and the following
    // word the postcode; else pWord is the postcode and the next word starts the town. Example:
    // "12 , 80331 Berlin" gives house "12", postcode "80331" and ePLZ.
    COCRWord* pNext = ReadNextWordLine();
    if (!pNext)
        return nullptr;
    if (IsLoneSeparator2(*pNext)) {
        pNext = ReadNextWordLine();
        if (!pNext)
            return nullptr;
    }
    const bool bPLZLike = pNext->nDigits == 4 || pNext->nDigits == 5;
    if (!bPLZLike && nTrenner != 1 && nTrenner != 2) {
        const std::string sUpper = pWord->sTextUpper.c_str();
        if (pWord->nNonDigits == 0) {
            // A word of digits only is the whole postcode.
            sPLZ = pWord->sText;
        } else {
            const size_t nSep = sUpper.find_last_of(sAdressTrennerPLZ);
            // The part before the separator, a country prefix ("D-") when CheckLKZ takes it.
            const char* pPrefixLast = nSep != std::string::npos && nSep > 0 ? sUpper.c_str() + nSep - 1 : nullptr;
            int nPrefix = nSep == std::string::npos ? 0 : static_cast<int>(nSep);
            if (nSep == std::string::npos) {
                sPLZ = pWord->sText;
            } else if (CheckLKZ(&pPrefixLast, nPrefix)) {
                sPLZ = pWord->sText;
            } else {
                // A house number written against the postcode ("5,12345", also "12D-80331"): all
                // before the separator is the house number. The cut is made by characters.
                CString sBefore(std::string(pWord->sText.c_str(), CharOffsetUTF8(pWord->sText.c_str(), nSep)).c_str());
                if (!sBefore.IsEmpty())
                    sHausnummer = sBefore;
                sPLZ = sUTF8From1252(sUpper.c_str() + nSep + 1).c_str();
            }
        }
        sOrt = pNext->sText;
        // A town word that ends with a separator closes the read at once.
        nAktKomp = nTrenner == 3 ? eFertig : eOrt;
        return pNext;
    }
    sHausnummer = pWord->sText;
    // A lone separator between house number and postcode is stepped over.
    if (nTrenner == 1) {
        pNext = ReadNextWordLine();
        if (!pNext)
            return nullptr;
    }
    sPLZ = pNext->sText;
    nAktKomp = ePLZ;
    return pNext;
}

bool CAnalyzerAddress::IsEndeOrt(COCRWord* pWord) {
    // Otherwise the second set decides, with n the town's characters plus the word's letters: a
    // lone or leading separator ends the town when n is above 3; a trailing one with n above 3
    // joins the word to the town and ends it. Example: town "Berlin" and "Mitte," give "Berlin
    // Mitte,"; an empty town and "Ulm-" (n 3) return false, so the caller adds the word.
    if (nTrenner == 1 || nTrenner == 2 || bIsOneOf(pWord->sTextUpper.c_str(), sEndeOrt))
        return true;
    char cSep = 0;
    const int nClass = IsTrennerMax(pWord, cSep);
    if (nClass == 0 || bIsOneOfExactCaseSensitiv(std::string(1, cSep).c_str(), aOrtNoTrenner))
        return false;
    const int n = static_cast<int>(CharCountUTF8(sOrt.c_str())) + pWord->nLetters;
    if (nClass != 3)
        return n > 3;
    if (n <= 3)
        return false;
    AppendWord(sOrt, pWord->sText.c_str());
    TakeWord(pWord);
    return true;
}

bool CAnalyzerAddress::CheckStrasseOrtInTab(COCRWord* pPLZWord) {
    // A street written on the postcode line stands left of it: the words within kMaxGap to its
    // left are gathered in reading order; with none the line is left to the normal read.
    const int nPLZ = IndexOfWord(pPLZWord);
    pPage->SetAktWordBufRect(nPLZ);
    std::vector<COCRWord*> aLeft;
    int nIndex = nPLZ;
    while (pPage->LeftWord(-1, true, &nIndex) && pPage->m_rectRead.left - pPage->m_pAktWord->rect.right <= kMaxGap) {
        aLeft.insert(aLeft.begin(), pPage->m_pAktWord);
        pPage->m_rectRead.left = pPage->m_pAktWord->rect.left;
    }
    if (aLeft.empty())
        return false;
    // The postcode is read again from its own word with sHausnummer cleared, so a house number
    // joined to the postcode lands in sFromPLZ; the earlier street and house number are appended
    // after the split.
    pPage->SetAktWordBufRect(nPLZ);
    const std::string sKeepStreet = sStrassenname.c_str();
    const std::string sKeepHaus = sHausnummer.c_str();
    sHausnummer = "";
    COCRWord* pNext = CheckHausNummerOrPLZ(pPLZWord);
    if (!pNext) {
        sHausnummer = sKeepHaus.c_str();
        return false;
    }
    for (COCRWord* p : aLeft)
        TakeWord(p);
    TakeWord(pNext);
    // Town words follow until IsEndeOrt; when true is returned ReadBottomUp skips this line.
    while (nAktKomp != eFertig) {
        COCRWord* p = ReadNextWordLine();
        if (!p)
            break;
        if (IsEndeOrt(p)) {
            nAktKomp = eFertig;
            break;
        }
        AppendWord(sOrt, p->sText.c_str());
        TakeWord(p);
    }
    const std::string sFromPLZ = sHausnummer.c_str();
    const COCRWord& last = *aLeft.back();
    int nLastLength = static_cast<int>(last.sText.GetLength());
    const char* pLastChar = nLastLength > 0 ? last.sText.c_str() + nLastLength - 1 : nullptr;
    // A last left word of one or two capitals is a country prefix unless the postcode word gave
    // one; when it was the only left word the line has no street and ePLZ makes the read seek the
    // street above.
    if (sLand.IsEmpty() && CheckLKZ(&pLastChar, nLastLength)) {
        aLeft.pop_back();
        if (aLeft.empty()) {
            nAktKomp = ePLZ;
            return true;
        }
    }
    sStrassenname = "";
    sHausnummer = "";
    bool bHaus = false;
    // Words before the first one with a digit form the street, that word and all after it the
    // house number. Example: "Hauptstr. 5 80331 Berlin" gives street "Hauptstr.", house "5", town
    // "Berlin".
    for (COCRWord* p : aLeft) {
        bHaus = bHaus || p->nDigits > 0;
        AppendWord(bHaus ? sHausnummer : sStrassenname, p->sText.c_str());
    }
    AppendWord(sHausnummer, sFromPLZ.c_str());
    AppendWord(sStrassenname, sKeepStreet.c_str());
    AppendWord(sHausnummer, sKeepHaus.c_str());
    // eStrasse makes ReadBottomUp take the next line above as the third name.
    nAktKomp = eStrasse;
    nReadMode = 2;
    if (sHausnummer.IsEmpty())
        TrimRightSet(sStrassenname, kStreetTrimSet);
    TrimRightSet(sHausnummer, kNameTrimSet);
    return true;
}

// ---- Whole address on one line ----

bool CAnalyzerAddress::ReorgLinePLZFound(COCRWord* pWord) {
    // Runs when a top-down read meets a word with four or more digits, already the last listed
    // word. If CheckHausNummerOrPLZ leaves ePLZ, that word is the house number and the unlisted
    // postcode follows; else it is the postcode and the candidate house number is the word before
    // it.
    COCRWord* pNext = CheckHausNummerOrPLZ(pWord);
    if (!pNext)
        return false;
    const int nKomp = nAktKomp;
    std::vector<COCRWord*> a = aWords;  // ends with the word holding the digits
    // At least two words before the candidate are needed, one for a name and one for the street.
    int nCand = static_cast<int>(a.size()) - (nKomp == ePLZ ? 1 : 2);
    if (nCand < 2)
        return false;
    if (IsLoneSeparator2(*a[static_cast<size_t>(nCand)]))
        --nCand;
    if (nCand < 1)
        return false;
    const COCRWord& cand = *a[static_cast<size_t>(nCand)];
    int nStreetEnd = nCand;
    // A candidate with digits is the house number and, with three or more letters as in
    // "Hauptstr.5", also ends the street; a single letter after a number word joins it ("12 a");
    // otherwise there is no house number and the street ends at the candidate.
    if (cand.nDigits > 0) {
        sHausnummer = cand.sText;
        nStreetEnd = cand.nLetters >= 3 ? nCand : nCand - 1;
    } else if (cand.nLetters == 1 && a[static_cast<size_t>(nCand - 1)]->nDigits > 0) {
        sHausnummer = (std::string(a[static_cast<size_t>(nCand - 1)]->sText.c_str()) + " " + cand.sText.c_str()).c_str();
        nStreetEnd = nCand - 2;
        if (nStreetEnd <= 0)
            return false;
    } else {
        sHausnummer = "";
    }
    // Where the names end and the street begins.
    int nNameEnd = nStreetEnd;
    int nStreetStart = nStreetEnd + 1;
    if (nStreetEnd == 1) {
        nNameEnd = 0;
        nStreetStart = 1;
    } else {
        bool bFound = false;
        for (int k = nStreetEnd - 1; k >= 1 && !bFound; --k) {
            COCRWord& w = *a[static_cast<size_t>(k)];
            char cSep = 0;
            const int nClass = IsTrennerMax(&w, cSep);
            int nPos = 0;
            if (nClass != 0 && cSep == '.' && nFindFuzzyMatchRight(w.sTextUpper.c_str(), "STR.", nPos) >= 90)
                continue;
            if (nClass == 3) {
                nNameEnd = k;
                nStreetStart = k + 1;
                bFound = true;
            } else if (nClass != 0) {
                nNameEnd = k - 1;
                nStreetStart = k + 1;
                bFound = true;
            } else {
                CString sText(w.sText);
                if (IsUnternehmenRepair(sText, false, false)) {
                    nNameEnd = k;
                    nStreetStart = k + 1;
                    bFound = true;
                }
            }
        }
        // Only when neither was found do the street start words decide: with "AM" at k the names
        // end at k-1.
        for (int k = nStreetEnd - 1; k >= 1 && !bFound; --k) {
            for (int s = 0; sStartStrasseKeyWords[s] && !bFound; ++s) {
                if (VelunoraStringIsEqual(a[static_cast<size_t>(k)]->sTextUpper.c_str(), sStartStrasseKeyWords[s])) {
                    nNameEnd = k - 1;
                    nStreetStart = k;
                    bFound = true;
                }
            }
        }
    }
    sName1 = sName2 = sName3 = "";
    sStrassenname = "";
    for (int k = nStreetStart; k <= nStreetEnd; ++k)
        AppendWord(sStrassenname, a[static_cast<size_t>(k)]->sText.c_str());
    // Names split at separators: a leading one opens the next name when the current one holds
    // text, a lone one is dropped, a lone or trailing one closes the name unless it is the last
    // name word; a fourth name fails. Example: "Muster GmbH, Hauptstr. 5 80331 Berlin" gives name1
    // "Muster GmbH,", street "Hauptstr.", house "5".
    CString* aNames[3] = {&sName1, &sName2, &sName3};
    int nName = 0;
    for (int k = 0; k <= nNameEnd; ++k) {
        COCRWord& w = *a[static_cast<size_t>(k)];
        const int nClass = AnalyzeWordTrenner(&w);
        if (nName > 2) {
            Tracer().Write(11, "ReorgLinePLZFound AktKomponneten:%d zu viele Namesteile", nAktKomp);
            return false;
        }
        if (nClass == 2 && !aNames[nName]->IsEmpty() && ++nName > 2) {
            Tracer().Write(11, "ReorgLinePLZFound AktKomponneten:%d zu viele Namesteile", nAktKomp);
            return false;
        }
        if (nClass != 1)
            AppendWord(*aNames[nName], w.sText.c_str());
        if ((nClass == 1 || nClass == 3) && !aNames[nName]->IsEmpty() && k < nNameEnd)
            ++nName;
    }
    // nAktKomp returns to what CheckHausNummerOrPLZ left, so the caller goes on with the town.
    TakeWord(pNext);
    nAktKomp = nKomp;
    return true;
}

// ---- Names left of the address ----

bool CAnalyzerAddress::AddNamesBelow(CString& sText, int nFrom, int nTo) {
    // Looks forward from the page's current word for a word below whose left edge lies in [nFrom,
    // nTo), giving up beyond two heights plus 10; its line's words left of nTo form the text. The
    // current word stays at the found word, so a second call reads the line below.
    COCRWord* pCurrent = pPage->m_pAktWord;
    if (!pCurrent)
        return false;
    const int nBase = pCurrent->nBaseline;
    const int nStart = IndexOfWord(pCurrent);
    for (int j = nStart + 1; j < pPage->m_nLastWord; ++j) {
        COCRWord& w = pPage->m_pWords[static_cast<size_t>(j)];
        const int nBelow = w.nBaseline - nBase;
        if (nBelow > 2 * std::max(w.nHeight, pCurrent->nHeight) + 10)
            break;
        // Names stand left of the address: a word at its left edge is its own postcode or street.
        if (nBelow <= 10 || nBelow > 2 * w.nHeight || w.rect.left < nFrom || w.rect.left >= nTo)
            continue;
        sText = w.sText;
        pPage->SetAktWordBufRect(j);
        while (COCRWord* p = pPage->RightWordLine(kMaxGap)) {
            if (p->rect.left >= nTo)
                break;
            AppendWord(sText, p->sText.c_str());
        }
        pPage->SetAktWordBufRect(j);
        return true;
    }
    return false;
}

bool CAnalyzerAddress::NameLinksSuchen() {
    // nReadMode 5 marks names already found left, so the call from FinishRead after a bottom-up
    // read returns at once.
    if (nReadMode == 5)
        return true;
    // A first name that is only a label is dropped; with a second name the names move up and are
    // kept, and the search below runs only when no name remains.
    if (!sName1.IsEmpty()) {
        const std::string sUpper = sUpper1252(sName1);
        const char* pEnd = nullptr;
        for (int i = 0; asLeftName1KeyWords[i]; ++i) {
            if (nFindFuzzyMatch(sUpper.c_str(), asLeftName1KeyWords[i], pEnd) >= 90) {
                if (!sName2.IsEmpty())
                    RemoveName1(-1);
                else
                    sName1 = "";
                break;
            }
        }
        if (!sName1.IsEmpty())
            return false;
    }
    int nIndex = -1;
    // The word LeftWordFromPoint finds at the address's top-left corner and the words left of it
    // within kMaxGap form the first name; up to two lines below, starting near its left edge and
    // before the address, become the second and third names.
    COCRWord* pWord = pPage->LeftWordFromPoint(rect.left, rect.top, nIndex, -1);
    if (!pWord)
        return false;
    sName1 = pWord->sText;
    int nLineLeft = pWord->rect.left;
    int nLeftIndex = nIndex;
    while (pPage->LeftWord(-1, true, &nLeftIndex) &&
           pPage->m_rectRead.left - pPage->m_pAktWord->rect.right <= kMaxGap) {
        sName1 = (std::string(pPage->m_pAktWord->sText.c_str()) + " " + sName1.c_str()).c_str();
        pPage->m_rectRead.left = nLineLeft = pPage->m_pAktWord->rect.left;
        nIndex = nLeftIndex;
    }
    pPage->SetAktWordBufRect(nIndex);
    if (AddNamesBelow(sName2, nLineLeft - 10, rect.left))
        AddNamesBelow(sName3, pPage->m_pAktWord->rect.left - 10, rect.left);
    nReadMode = 5;
    return true;
}

// ---- Read ----

void CAnalyzerAddress::AppendToComponent(COCRWord* pWord) {
    CString* aNames[3] = {&sName1, &sName2, &sName3};
    if (nAktKomp <= eName3)
        AppendWord(*aNames[nAktKomp], pWord->sText.c_str());
    TakeWord(pWord);
}

bool CAnalyzerAddress::Read(int nStart, COCRPage* pReadPage, bool bFromPLZ) {
    pPage = pReadPage;
    // The start word is listed first, so the rect begins at it.
    Clear();
    if (!bFromPLZ)
        nReadMode = 4;
    if (!pPage || nStart < 0 || nStart >= pPage->m_nLastWord)
        return false;
    nWordIndex = nStart;
    COCRWord* pStart = &pPage->m_pWords[static_cast<size_t>(nStart)];
    pPage->SetAktWordBufRect(nStart);
    TakeWord(pStart);
    return bFromPLZ ? ReadBottomUp(pStart) : ReadTopDown(pStart);
}

bool CAnalyzerAddress::LineHoldsPLZ(int nLineStart) {
    pPage->SetAktWordBufRect(nLineStart);
    bool bPLZ = false;
    // Stops at the first word with four or more digits that HelperIsPLZ accepts; it moves the
    // page's current word, which the caller resets afterwards.
    for (COCRWord* p = pPage->m_pAktWord; p && !bPLZ; p = pPage->RightWordLine(kMaxGap))
        bPLZ = p->nDigits >= 4 && HelperIsPLZ(p->sTextUpper.c_str());
    return bPLZ;
}

void CAnalyzerAddress::FinishNames() {
    // Bottom-up reading fills the names from sName3 upwards; when it stops at sName2 or sName3
    // they move up. Example: two name lines fill sName3 and sName2, which become sName1 and
    // sName2.
    if (nAktKomp == eName2) {
        sName1 = sName2;
        sName2 = sName3;
        sName3 = "";
    } else if (nAktKomp == eName3) {
        sName1 = sName3;
        sName3 = "";
    }
}

bool CAnalyzerAddress::ReadBottomUp(COCRWord* pStart) {
    // Components go upwards: the postcode line gives the town, the line above the street and house
    // number, then up to three name lines from sName3 to sName1.
    nAktKomp = ePLZ;
    sPLZ = pStart->sText;
    bLine = false;
    bool bSkipLine = CheckStrasseOrtInTab(pStart);
    if (!bSkipLine)
        pPage->SetAktWordBufRect(nWordIndex);
    int nLineIndex = nWordIndex;
    for (;;) {
        if (!bSkipLine) {
            while (COCRWord* p = ReadNextWordLine()) {
                if (nAktKomp == ePLZ || nAktKomp == eOrt) {
                    if (IsEndeOrt(p)) {
                        nAktKomp = eFertig;
                        break;
                    }
                    AppendWord(sOrt, p->sText.c_str());
                    TakeWord(p);
                    nAktKomp = eOrt;
                } else if (nAktKomp == eStrasse) {
                    // On the street line the first word with a digit is the house number;
                    // eHausnummer then ends the line at the next word.
                    if (p->nDigits > 0) {
                        sHausnummer = p->sText;
                        nAktKomp = eHausnummer;
                    } else {
                        AppendWord(sStrassenname, p->sText.c_str());
                    }
                    TakeWord(p);
                } else if (nAktKomp <= eName3) {
                    AppendToComponent(p);
                } else {
                    break;
                }
            }
        }
        bSkipLine = false;
        // nLines widens the window above: 2 from the postcode or street line, 1 from a name line.
        const int nLines = nAktKomp < eStrasse ? 1 : 2;
        COCRWord* pAbove = AboveLeftWordInBlock(*pPage, nLineIndex, nLines, rect.left, rect.right);
        if (!pAbove) {
            FinishNames();
            break;
        }
        // A line above the names that is itself a whole address (the sender line over a window
        // address) belongs to no name: the address ends below it.
        if (nAktKomp <= eHausnummer && LineHoldsPLZ(nLineIndex)) {
            FinishNames();
            break;
        }
        // Any further line above the first name fails the read.
        if (nAktKomp == eName1) {
            nLevel = 0;
            return false;  // a fourth name line
        }
        if (nAktKomp == eHausnummer || nAktKomp == eStrasse)
            nAktKomp = eName3;
        else if (nAktKomp >= ePLZ)
            nAktKomp = eStrasse;
        else
            --nAktKomp;
        // LineHoldsPLZ moved the page's current word; reading continues from the found line's
        // first word.
        pPage->SetAktWordBufRect(nLineIndex);
        if (nAktKomp <= eName3) {
            AppendToComponent(pAbove);
        } else {
            // The street's first word; a number there is already the house number.
            if (pAbove->nDigits > 0) {
                sHausnummer = pAbove->sText;
                nAktKomp = eHausnummer;
            } else {
                sStrassenname = pAbove->sText;
            }
            TakeWord(pAbove);
        }
    }
    // Without a name from above, the names left of the address must be found.
    if (sName1.IsEmpty() && !NameLinksSuchen()) {
        nLevel = 0;
        return false;
    }
    nAktKomp = eFertig;
    return FinishRead();
}

bool CAnalyzerAddress::ReadTopDown(COCRWord* pStart) {
    nAktKomp = eName1;
    // The start word begins the first name; further words go to it until a word with four or more
    // digits splits the line into names, street, house number and postcode.
    sName1 = pStart->sText;
    while (COCRWord* p = ReadNextWordLine()) {
        if (nTrenner != 0 && pLogger)
            pLogger->WriteLog("CAnalyzerAddress::ReadAdresse AktKomponneten:%d Trenner %d", nAktKomp, nTrenner);
        if (nAktKomp <= eName3) {
            if (p->nDigits >= 4) {
                TakeWord(p);
                if (!ReorgLinePLZFound(p)) {
                    nLevel = 0;
                    return false;
                }
            } else {
                AppendToComponent(p);
            }
        } else if (nAktKomp == ePLZ || nAktKomp == eOrt) {
            // IsEndeOrt is asked only once the town holds a word.
            if (!sOrt.IsEmpty() && IsEndeOrt(p)) {
                nAktKomp = eFertig;
            } else {
                AppendWord(sOrt, p->sText.c_str());
                TakeWord(p);
                nAktKomp = eOrt;
            }
        }
    }
    // Only a postcode on the start line completes a top-down read; lines below only extend the
    // names until they run out, so a read without one fails here.
    if (nAktKomp <= eHausnummer) {
        nLevel = 0;
        return false;
    }
    return FinishRead();
}

bool CAnalyzerAddress::FinishRead() {
    // A read without a town is never valid; top-down reads skip the left-name search and trim
    // street and house number here.
    nLevel = 0;
    if (sOrt.IsEmpty())
        return false;
    if (nReadMode != 4) {
        NameLinksSuchen();
        CheckAddressTypeByKeyword();
    } else {
        CheckAddressTypeByKeyword();
        if (sHausnummer.IsEmpty())
            TrimRightSet(sStrassenname, kStreetTrimSet);
        TrimRightSet(sHausnummer, kNameTrimSet);
    }
    return SetValidLevelRepair(true);
}

// ---- One-line rebuild ----

void CAnalyzerAddress::BuildNew() {
    // Only for reads still on their start line, with a postcode and more than three words; the
    // postcode word is the last listed word after the first that contains sPLZ, and needs three
    // words before it for name, street and house number.
    if (!bLine || sPLZ.IsEmpty() || aWords.size() <= 3)
        return;
    int nPLZ = -1;
    for (int i = static_cast<int>(aWords.size()) - 1; i >= 1 && nPLZ < 0; --i)
        if (std::strstr(aWords[static_cast<size_t>(i)]->sText.c_str(), sPLZ.c_str()))
            nPLZ = i;
    if (nPLZ < 3)
        return;
    int nHaus = nPLZ - 1;
    // A lone sign between house number and postcode is passed over.
    if (IsLoneNonAlnum(*aWords[static_cast<size_t>(nHaus)])) {
        if (nPLZ < 4)
            return;
        --nHaus;
    }
    const COCRWord& haus = *aWords[static_cast<size_t>(nHaus)];
    int nFirstHaus = nHaus;
    // With no house number yet the word before the postcode must look like one, joined with a
    // number-like word before it; a street name ending in that text loses it.
    if (sHausnummer.IsEmpty()) {
        if (!IsHausnummer(&haus))
            return;
        sHausnummer = haus.sText;
        if (nHaus >= 1 && IsHausnummer(aWords[static_cast<size_t>(nHaus - 1)])) {
            nFirstHaus = nHaus - 1;
            sHausnummer =
                (std::string(aWords[static_cast<size_t>(nFirstHaus)]->sText.c_str()) + " " + haus.sText.c_str()).c_str();
        }
        const std::string sStreet = sStrassenname.c_str();
        const std::string sHaus = sHausnummer.c_str();
        if (sStreet.size() >= sHaus.size() &&
            VelunoraStringIsEqual(sStreet.c_str() + sStreet.size() - sHaus.size(), sHaus.c_str())) {
            sStrassenname = sStreet.substr(0, sStreet.size() - sHaus.size()).c_str();
            TrimRightSet(sStrassenname, kStreetTrimSet);
        }
    } else if (std::strcmp(haus.sText.c_str(), sHausnummer.c_str()) != 0) {
        return;
    }
    TrimRightSet(sHausnummer, kNameTrimSet);
    if (std::strcmp(sStrassenname.c_str(), sHausnummer.c_str()) == 0)
        sStrassenname = "";

    // A street that is more than a bare street word stays as read; only sName1 is trimmed and the
    // level set.
    int nStreetStart;
    if (!sStrassenname.IsEmpty() &&
        !bIsOneOfExactCaseSensitiv(sUpper1252(sStrassenname).c_str(), sStrasseOhnePostfachKeyWords)) {
        TrimName(sName1);
        SetValidLevelRepair(false);
        return;
    }
    // A bare street word must equal the word before the house number, and the word before that
    // joins it. Example: "Muster Am Weg 12 80331" with street "Weg" gives street "Am Weg",
    // sStrasse "Am Weg 12", name1 "Muster". Without a street, the word before the house number is
    // the street.
    if (!sStrassenname.IsEmpty()) {
        if (nFirstHaus < 3 ||
            std::strcmp(aWords[static_cast<size_t>(nFirstHaus - 1)]->sText.c_str(), sStrassenname.c_str()) != 0)
            return;
        nStreetStart = nFirstHaus - 2;
        sStrassenname = (std::string(aWords[static_cast<size_t>(nStreetStart)]->sText.c_str()) + " " +
                         sStrassenname.c_str())
                            .c_str();
    } else {
        if (nFirstHaus < 1)
            return;
        nStreetStart = nFirstHaus - 1;
        sStrassenname = aWords[static_cast<size_t>(nStreetStart)]->sText;
    }
    sStrasse = sStrassenname;
    AppendWord(sStrasse, sHausnummer.c_str());
    if (nStreetStart == 0)
        return;
    // All words before the street, past a lone sign, become sName1; the early returns above leave
    // names and level as they were.
    int nNameEnd = nStreetStart - 1;
    if (IsLoneNonAlnum(*aWords[static_cast<size_t>(nNameEnd)])) {
        if (nNameEnd == 0)
            return;
        --nNameEnd;
    }
    sName1 = "";
    for (int i = 0; i <= nNameEnd; ++i)
        AppendWord(sName1, aWords[static_cast<size_t>(i)]->sText.c_str());
    TrimName(sName1);
    SetValidLevelRepair(false);
}
