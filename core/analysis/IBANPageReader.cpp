// CIBAN's readers that walk the page: an IBAN spread over several words, a country code left of
// it, the BIC beside it and the payee above it.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/IBAN.h"
#include "core/analysis/OCRPage.h"
#include "core/analysis/TextBlock.h"
#include "core/foundation/TextUtils.h"

namespace {

// Read and the prefix helpers refuse any word that would make the text longer than this.
constexpr int kMaxReadLength = 41;

// ASCII only: Windows-1252 letters such as umlauts are dropped like separators.
bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int CountDigits(const char* s) {
    int n = 0;
    for (; *s; ++s)
        n += *s >= '0' && *s <= '9';
    return n;
}

// Works in place and removes blanks, punctuation and non-ASCII bytes.
void KeepLettersAndDigits(char* s) {
    char* pOut = s;
    for (const char* p = s; *p; ++p)
        if (IsAlnum(*p))
            *pOut++ = *p;
    *pOut = 0;
}

// Puts szFront's first nCount characters in front of the IBAN text (the caller checked the room).
void PutInFront(char* sIBAN, const char* szFront, size_t nCount) {
    const size_t nLength = strlen(sIBAN);
    // The count is clipped so the text stays within kMaxIBAN characters. memmove is used because
    // source and destination overlap.
    nCount = std::min(nCount, static_cast<size_t>(CIBAN::kMaxIBAN) - nLength);
    memmove(sIBAN + nCount, sIBAN, nLength + 1);
    memcpy(sIBAN, szFront, nCount);
}

// The word lies left of the rectangle: its left edge becomes the new left, the vertical extent
// grows to cover both, and the right edge stays.
void TakeIntoRect(CRect& rect, const COCRWord& w) {
    rect.left = w.rect.left;
    rect.top = std::min(rect.top, w.rect.top);
    rect.bottom = std::max(rect.bottom, w.rect.bottom);
}

bool StartsWithCountry(const char* s) {
    // Only the first two characters are passed on, and a one-character text gives false.
    const char sCode[3] = {s[0], s[0] ? s[1] : '\0', 0};
    return strlen(sCode) == 2 && CIBAN::nFindCountry(sCode) >= 0;
}

// A country code whose two check digits the recogniser made one letter of ("DES" for "DE08").
bool IsCountryWithMergedCheckDigits(const COCRWord& w) {
    const char* s = w.sTextUpper.c_str();
    // Three characters with no digit and a letter last, such as "DES" when "DE" is listed.
    return w.nDigits == 0 && strlen(s) == 3 && s[2] >= 'A' && s[2] <= 'Z' && StartsWithCountry(s);
}

// The IBAN text holds a country code and as many characters as that country's IBANs: complete,
// though its check may have failed on a misread character.
bool HasCountryLength(const char* sIBAN) {
    // Works on a copy, so sIBAN is untouched. "DE89 3704..." is compared without blanks against
    // 22.
    char sClean[CIBAN::kMaxIBAN + 1];
    strcpycut(sClean, sIBAN, sizeof(sClean));
    KeepLettersAndDigits(sClean);
    const char sCode[3] = {sClean[0], sClean[0] ? sClean[1] : '\0', 0};
    const int nCountry = strlen(sCode) == 2 ? CIBAN::nFindCountry(sCode) : -1;
    return nCountry >= 0 && static_cast<int>(strlen(sClean)) == aIBANLaengeLand[nCountry];
}

}  // namespace

bool CIBAN::ReadLeftLand(COCRPage* pPage) {
    const COCRWord* w = pPage->ReadLeftWordBlock(20);
    if (!w)
        return false;
    const char* s = w->sTextUpper.c_str();
    // Only a four-character group of a listed country code and two digits, such as "DE89", is
    // taken.
    if (strlen(s) != 4 || CountDigits(s) != 2 || !StartsWithCountry(s))
        return false;
    // A prefix that would pass 41 characters is refused.
    if (strlen(sIBAN) + 4 > static_cast<size_t>(kMaxReadLength))
        return false;
    PutInFront(sIBAN, s, 4);
    TakeIntoRect(rect, *w);
    return true;
}

bool CIBAN::Read(CTextBlock* pBlock, COCRPage* pPage) {
    bReReadNeeded = false;
    if (pBlock->m_nDigits == 0)
        return false;
    // t tracks the text's length as words are put in front of it. g counts groups of four,
    // starting at 1 when the block itself is one.
    int t = pBlock->m_nDigits + pBlock->m_nNonDigits;
    strcpycut(sIBAN, pBlock->m_sTextUpper.c_str(), sizeof(sIBAN));
    // Trailing marks such as a closing '.' or ')' are dropped.
    for (size_t n = strlen(sIBAN); n > 0 && !IsAlnum(sIBAN[n - 1]); --n)
        sIBAN[n - 1] = 0;
    rect = pBlock->m_rect;
    nCountryIndex = -1;
    int g = t == 4 ? 1 : 0;
    bool bLabel = false;
    const char* pEnd = nullptr;
    // A block of at least 16 characters and 11 digits that starts with "IBAN" (optionally followed
    // by "NR") holds the whole number after the label.
    if (t >= 16 && pBlock->m_nDigits >= 11 && NextEqual(sIBAN, "IBAN", pEnd)) {
        const char* pRest = pEnd;
        const char* pAfterNr = nullptr;
        if (NextEqual(pRest, "NR", pAfterNr))
            pRest = pAfterNr;
        // The rest goes through a buffer because pRest points into sIBAN itself.
        char szRest[kMaxIBAN + 1];
        strcpycut(szRest, pRest, sizeof(szRest));
        strcpycut(sIBAN, szRest, sizeof(sIBAN));
    } else {
        // Otherwise words to the left are taken one by one until the IBAN is complete or a label
        // or unrelated word ends the walk.
        while (const COCRWord* w = pPage->ReadLeftWordBlock(30)) {
            const char* s = w->sTextUpper.c_str();
            const int k = static_cast<int>(w->sText.GetLength());
            bool f = false;
            if (w->nDigits > 0) {
                if (w->nNonDigits > 0 && strncmp(s, "1BAN", 4) == 0) {
                    bLabel = true;
                    break;
                }
                // Digit words are put in front whole. One that would pass 41 characters makes the
                // read fail.
                if (t + k > kMaxReadLength)
                    return false;
                PutInFront(sIBAN, s, strlen(s));
                t += k;
                g += k == 4;
                TakeIntoRect(rect, *w);
                // From 16 characters on, each step is checked with repairs, which may change
                // sIBAN.
                if (t >= 16 && IsValidFuzzy(pPage, true))
                    break;
                continue;
            }
            if (strncmp(s, "IBAN", 4) == 0) {
                pPage->RemoveLeftWordBlock();
                bLabel = true;
                f = true;
            } else if (strncmp(s, "NR", 2) == 0) {
                const COCRWord* pLabel = pPage->ReadLeftWordBlock(20);
                if (!pLabel && pBlock->m_nDigits < 13)
                    return false;
                if (pLabel && strncmp(pLabel->sTextUpper.c_str(), "IBAN", 4) == 0) {
                    pPage->RemoveLeftWordBlock();
                    bLabel = true;
                    f = true;
                }
            } else if (t >= 14 && IsIBANLandBlock4(w)) {
                TakeIntoRect(rect, *w);
                f = true;
            } else if (t >= 14 && IsCountryWithMergedCheckDigits(*w)) {
                // One character short: the IBAN is read again from its region.
                if (t + 3 > kMaxReadLength)
                    return false;
                // The IBAN comes out one character short and goes to the re-read path below.
                PutInFront(sIBAN, s, 3);
                t += 3;
                TakeIntoRect(rect, *w);
                f = true;
            } else if (IsIBANLand(w)) {
                // A bare two-letter code ends the walk, and fewer than 13 characters after it make
                // the read fail.
                if (t + 2 > kMaxReadLength)
                    return false;
                PutInFront(sIBAN, s, 2);
                t += 2;
                if (strlen(sIBAN) < 13)
                    return false;
                TakeIntoRect(rect, *w);
                break;
            }
            // A four-character word without digits, after two groups of four, is taken as a
            // misread group; a country group left of it is then looked for.
            if (strlen(s) == 4 && g == 2 && !f) {
                if (t + 4 > kMaxReadLength)
                    return false;
                PutInFront(sIBAN, s, 4);
                t += 4;
                f = ReadLeftLand(pPage);
            }
            if (!f && t >= 16)
                f = IsValidFuzzy(pPage, true);
            // An IBAN in running text has no label before it: a complete one whose check failed on a
            // misread digit ends here and is read again, as a labelled one would be.
            if (!f && w->nNonDigits > 2 && !HasCountryLength(sIBAN))
                return false;
            // A word with more than two non-digits that did not join the IBAN ends the walk.
            if (!f && w->nNonDigits > 2)
                break;
            if (f)
                break;
        }
    }
    // After the walk only letters and digits stay, and the country must be listed.
    KeepLettersAndDigits(sIBAN);
    const char sCode[3] = {sIBAN[0], sIBAN[0] ? sIBAN[1] : '\0', 0};
    nCountryIndex = strlen(sCode) == 2 ? nFindCountry(sCode) : -1;
    if (nCountryIndex < 0)
        return false;
    int m = static_cast<int>(strlen(sIBAN));
    // A text of 5 to 11 characters fails unless it has exactly 8.
    if (!(m > 11 || m == 8 || m == 4))
        return false;
    const int L = aIBANLaengeLand[nCountryIndex];
    // A text longer than the country's length is cut to it.
    if (m > L) {
        sIBAN[L] = 0;
        m = L;
    }
    nMissingChars = L - m;
    // With 1 to 6 characters missing, they are borrowed from the word right of the block's last
    // word. With 2 missing and a next word "12AB", "12" is appended.
    if (nMissingChars >= 1 && nMissingChars <= 6 && !pBlock->m_aWordList.empty()) {
        COCRWord* pNext = pPage->RightWord(pBlock->m_nLastWordIndex);
        // Only a word on the IBAN's own line can hold its missing characters.
        const bool bSameLine = pNext && std::abs(pNext->nBaseline - pBlock->m_nBaseLine) <= pBlock->m_nHeight / 2;
        if (bSameLine && static_cast<int>(pNext->sTextUpper.GetLength()) >= nMissingChars) {
            strncat(sIBAN, pNext->sTextUpper.c_str(), static_cast<size_t>(nMissingChars));
            KeepLettersAndDigits(sIBAN);
            m = static_cast<int>(strlen(sIBAN));
            nMissingChars = L - m;
        }
    }
    // A text still short (by at most 6, or by any count after a label) is returned for a re-read,
    // with the rectangle widened by the missing characters. For a width of 200 over 20 characters
    // with 2 missing, 2 * 11 = 22 is added.
    if (m != L && (nMissingChars <= 6 || bLabel)) {
        if (m > 0 && nMissingChars > 0)
            rect.right += nMissingChars * ((rect.right - rect.left) / m + 1);
        bReReadNeeded = true;
        return true;
    }
    // A complete text is returned even when its check fails; it is then marked for a re-read.
    if (m == L) {
        bReReadNeeded = !IsValidFuzzy(pPage, true);
        return true;
    }
    return false;
}

// Sets nCountryIndex as a side effect.
bool CIBAN::IsIBANLand(const COCRWord* pWord) {
    const char* s = pWord ? pWord->sTextUpper.c_str() : "";
    if (pWord == nullptr || pWord->nDigits > 0 || strlen(s) != 2 || !StartsWithCountry(s))
        return false;
    nCountryIndex = nFindCountry(s);
    return true;
}

// Unlike ReadLeftLand, no digits are required, so a group such as "DE8O" is also put in front.
bool CIBAN::IsIBANLandBlock4(const COCRWord* pWord) {
    const char* s = pWord ? pWord->sTextUpper.c_str() : "";
    if (strlen(s) != 4 || !StartsWithCountry(s) || strlen(sIBAN) + 4 > static_cast<size_t>(kMaxReadLength))
        return false;
    PutInFront(sIBAN, s, 4);
    return true;
}

bool CIBAN::CheckBICAndSet(COCRWord* pWord, const char* szMasterBIC, COCRPage* pPage) {
    if (!pWord || !szMasterBIC)
        return false;
    // A word of up to four characters is taken as a label such as "BIC:", and the word right of it
    // on the same line is checked instead.
    if (pWord->sTextUpper.GetLength() <= 4) {
        const int nIndex = pPage->IndexOf(pWord);
        if (nIndex < 0)
            return false;
        pPage->StartReadLine(nIndex);
        pWord = pPage->RightWordLine(70);
        if (!pWord)
            return false;
    }
    // The repair works on a copy: the page's words stay as read.
    char szWord[kMaxBIC + 1];
    const size_t nLength = pWord->sTextUpper.GetLength();
    if (nLength < 10 || strlen(szMasterBIC) < 10)
        return false;
    const char* pEnd = nullptr;
    // A fuzzy score of at least 91 takes the master BIC, not the text as read.
    if (nFindFuzzyMatch(pWord->sTextUpper.c_str(), szMasterBIC, pEnd) >= 91) {
        rectBIC = pWord->rect;
        strcpycut(sBIC, szMasterBIC, sizeof(sBIC));
        return true;
    }
    // Otherwise only an 11-character word qualifies: its first 8 characters must equal the master
    // BIC's and it must not end in "XX".
    if (nLength != 11)
        return false;
    strcpycut(szWord, pWord->sTextUpper.c_str(), sizeof(szWord));
    if ((szWord[9] == 'X' && szWord[10] == 'X') || strncmp(szWord, szMasterBIC, 8) != 0)
        return false;
    bool bAllDigits = true;
    for (int i = 8; i < 11; ++i) {
        // Each of the last three characters is mapped to a digit. If all three convert, the
        // converted word is kept; otherwise the master BIC is used.
        const char c = HelperGetZifferFuzzy(szWord[i]);
        if (c) {
            szWord[i] = c;
        } else {
            szWord[i] = 0;
            bAllDigits = false;
            break;
        }
    }
    strcpycut(sBIC, bAllDigits ? szWord : szMasterBIC, sizeof(sBIC));
    rectBIC = pWord->rect;
    return true;
}

namespace {

// Lines above the IBAN searched for a payee, and the word and non-letter limits of one name.
constexpr int kPayeeLines = 4;
constexpr int kPayeeWords = 5;
constexpr int kPayeeNonLetters = 5;

// The name from the reading position's word on: the words of its line, at most five, with at most
// five characters that are not letters; empty when it fails.
std::string ReadPayeeName(COCRPage* pPage, const COCRWord* pStart) {
    // A sixth word, or more than five non-letter characters, makes the whole name empty.
    std::string sName;
    int nNonLetters = 0;
    int nWords = 0;
    for (const COCRWord* w = pStart; w; w = pPage->RightWordLine(70)) {
        if (++nWords > kPayeeWords)
            return std::string();
        if (!sName.empty())
            sName += ' ';
        sName += w->sText.c_str();
        nNonLetters += w->nDigits + w->nNonDigits - w->nLetters;
        if (nNonLetters > kPayeeNonLetters)
            return std::string();
    }
    return sName;
}

}  // namespace

bool CIBAN::ReadEmpaenger(COCRPage* pPage) { return ReadEmpaenger(pPage, BankenStamm(), BankenStamm2()); }

bool CIBAN::ReadEmpaenger(COCRPage* pPage, CBankenStamm& bics, CBankenStamm2& banks) {
    int nIBANWord = -1;
    const COCRWord* pIBANWord = pPage->FindWord(rect, nIBANWord);
    if (!pIBANWord)
        return false;
    char szMasterBIC[16] = {};
    // A BIC is looked up only for a German IBAN that has none yet. The line below is tried first,
    // then the line above.
    if (strncmp(sIBAN, "DE", 2) == 0 && !sBIC[0] && bics.FindBIC(sIBAN, szMasterBIC)) {
        int nIndex = nIBANWord;
        if (COCRWord* pBelow = pPage->BelowWordInBlock(nIndex, rect.left, rect.right)) {
            pPage->StartReadLine(nIndex);
            CheckBICAndSet(pBelow, szMasterBIC, pPage);
        }
        // The index is reset because the search below may have moved it.
        nIndex = nIBANWord;
        if (!sBIC[0])
            if (COCRWord* pAbove = pPage->AboveLeftWordInBlock(nIndex, 1, rect.left, rect.right)) {
                pPage->StartReadLine(nIndex);
                CheckBICAndSet(pAbove, szMasterBIC, pPage);
            }
    }
    // No payee is read unless a BIC position overlaps the IBAN horizontally.
    if (rectBIC.bottom == 0 || rectBIC.left >= rect.right || rectBIC.right <= rect.left)
        return false;

    // Consecutive lines may lie at most 2.5 word heights apart; a height of 20 allows 10 + 40 =
    // 50.
    const int h = pIBANWord->nHeight;
    const int nGapLimit = h / 2 + 2 * h;
    const int nMiddle = rect.left + (rect.right - rect.left) / 2;
    int nIndex = nIBANWord;
    int nPreviousBase = pIBANWord->nBaseline;
    bool bBankNamePassed = false;
    for (int nLine = 0; nLine < kPayeeLines; ++nLine) {
        COCRWord* w = pPage->AboveLeftWordInBlock(nIndex, 1, rect.left, rect.right);
        // Each step goes one line up. A word starting right of the IBAN's middle, or too far above
        // the previous line, ends the search.
        if (!w || w->rect.left > nMiddle || nPreviousBase - w->nBaseline > nGapLimit)
            return false;
        nPreviousBase = w->nBaseline;
        const char* szUpper = w->sTextUpper.c_str();
        const char* pEnd = nullptr;
        // A word close to the BIC (score above 90) or with more than 5 digits is no name, and the
        // search steps on to the next line.
        const bool bCandidate = nFindFuzzyMatch(szUpper, sBIC, pEnd) <= 90 && w->nDigits <= 5;
        if (!bCandidate)
            continue;
        if (bContainsOneOf(szUpper, ReadEmpfaengerAbort))
            return false;
        pPage->StartReadLine(nIndex);
        const COCRWord* pStart = nullptr;
        // After a label such as "KONTOINHABER" the name starts right of it. A word holding a skip
        // word such as "BANK" sends the search one line up.
        if (bIsOneOf(szUpper, ReadEmpfaengerKeyword)) {
            pStart = pPage->RightWordLine(70);
            if (!pStart)
                return false;
        } else if (!bContainsOneOf(szUpper, ReadEmpfaengerSkip)) {
            pStart = w;
        } else {
            continue;
        }
        const std::string sName = ReadPayeeName(pPage, pStart);
        if (sName.empty())
            return false;
        sPayeeName = sName.c_str();
        // Once the bank's own name has been passed, the next name is taken as the payee without
        // the bank test.
        if (bBankNamePassed)
            return true;
        // The bank name is looked up once and kept in sBankName; when the IBAN's bank is unknown,
        // no payee is read.
        if (sBankName.IsEmpty()) {
            const char* szBank = banks.FindBank(sIBAN);
            if (!szBank)
                return false;
            sBankName = szBank;
        }
        CString sUpperName(sName.c_str());
        sUpperName.ToUpperANSI();
        if (!IsBankNameEqual(sBankName.c_str(), sUpperName.c_str()))
            return true;
        bBankNamePassed = true;  // the bank's own name: the payee stands above it
        sPayeeName = "";
    }
    return false;
}
