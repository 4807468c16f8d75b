/*
 * Checks and repairs IBANs read by OCR. A candidate is copied into sIBAN, and IsValidFuzzy then
 * runs the strict mod-97 check of _IsValid; when repairs are allowed, it replaces misread letters
 * in place and checks again. IsValid feeds it from a number block and ReReadValue from a freshly
 * recognised text. _IsValid also records the country index, the count of missing characters and
 * whether a re-read is worth it, and AppendMissingToRect uses these to widen the rectangle.
 * IsBankNameEqual scores a candidate name against a bank name with the fuzzy matcher.
 */
#include "core/analysis/IBAN.h"

#include <cstring>

#include "core/analysis/CharClass.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/NumBlock.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

// Each code takes three bytes, so index i starts at offset 3*i.
const char sIBANLaender[] =
    "DE CH NL DK BE FR GB NO SE BG EE FI GR IE IS IL IT HR LV LI LT LU MK AT PL PT RO RS SK SI ES CZ TR "
    "HU VA CY ";
// Aligned by index with sIBANLaender; for example DE at index 0 has length 22.
const int32_t aIBANLaengeLand[36] = {22, 21, 18, 18, 16, 27, 22, 15, 24, 22, 20, 18,
                                     27, 22, 26, 23, 27, 21, 21, 21, 20, 20, 19, 20,
                                     28, 25, 24, 22, 24, 19, 24, 24, 26, 28, 22, 28};
const char sIBANCharToChange[] = "oOIS";
const char* const ReadEmpfaengerKeyword[] = {
    "KONTOINHABER", "INHABER", "ZAHLUNGSEMP\xC4NGER", "EMPF\xC4NGER", "BENIFICIARY NAME", "ACCOUNT NAME",
    nullptr};
const char* const ReadEmpfaengerSkip[] = {"BANK",        "BLZ",        "KONTONUMMER", "KONTO",
                                          "BIC",         "EORI",       "AMTSGERICHT", "KONTODATEN",
                                          "SWIFT-CODE",  "SWIFT",      nullptr};
const char* const ReadEmpfaengerAbort[] = {"IBAN-NUMMER", "IBAN", "BANKVERBINDUNG", nullptr};
const char* const aBankEqaulKeyword[] = {"KASSE", "BANK", nullptr};

namespace {

// The assert ties the string to the length table: 36 codes times 3 bytes plus the terminating
// null. Adding a country to one table and not the other fails to compile.
constexpr int kCountries = static_cast<int>(sizeof(aIBANLaengeLand) / sizeof(aIBANLaengeLand[0]));
static_assert(sizeof(sIBANLaender) == kCountries * 3 + 1);

// Bounds for any IBAN, checked before the country's own length is looked up.
constexpr int kMinLength = 15;
constexpr int kMaxLength = 34;

// Separators OCR puts into or around an IBAN; removed before a check.
const char kSeparators[] = "[()]':,;.!|\x97-\x95` ";
// Characters that may end an IBAN printed in running text.
const char kEndMarks[] = "':,;.!|\x97-\x95` /";

bool IsUpperAZ(char c) { return c >= 'A' && c <= 'Z'; }

// Removes every separator in place.
void RemoveSeparators(char* szText) {
    // pOut never runs ahead of p, so each kept byte overwrites one that has already been read.
    char* pOut = szText;
    for (const char* p = szText; *p; ++p) {
        if (!IsIn(*p, kSeparators))
            *pOut++ = *p;
    }
    *pOut = '\0';
}

// Replaces every cFrom by cTo from the third character on (the country code stays); true when
// something was replaced.
bool ReplaceAfterCountry(char* szIBAN, char cFrom, char cTo) {
    // Text shorter than two characters has nothing after the country code.
    if (std::strlen(szIBAN) < 2)
        return false;
    bool bReplaced = false;
    for (char* p = szIBAN + 2; *p; ++p) {
        if (*p == cFrom) {
            *p = cTo;
            bReplaced = true;
        }
    }
    return bReplaced;
}

}  // namespace

// nCountryIndex and nMissingChars take their member defaults (-1 and 0). The fixed arrays are
// copied whole.
CIBAN::CIBAN(const CIBAN& source, const char* szLeftText, const char* szAboveText)
    : rect(source.rect),
      sLeftText(szLeftText),
      sAboveText(szAboveText),
      bReReadNeeded(source.bReReadNeeded) {
    std::memcpy(sIBAN, source.sIBAN, sizeof(sIBAN));
    std::memcpy(sBIC, source.sBIC, sizeof(sBIC));
}

// Needs two upper-case letters and compares only those two with each listed code; "DE..." gives 0.
int CIBAN::nFindCountry(const char* szText) {
    if (!szText || !IsUpperAZ(szText[0]) || !IsUpperAZ(szText[1]))
        return -1;
    for (int i = 0; i < kCountries; ++i) {
        if (sIBANLaender[3 * i] == szText[0] && sIBANLaender[3 * i + 1] == szText[1])
            return i;
    }
    return -1;
}

bool CIBAN::_IsValid() {
    nMissingChars = 0;
    int n = static_cast<int>(std::strlen(sIBAN));
    if (n < kMinLength || n > kMaxLength || !IsUpperAZ(sIBAN[0]) || !IsUpperAZ(sIBAN[1]))
        return false;
    int nCountry = nFindCountry(sIBAN);
    if (nCountry < 0)
        return false;
    nCountryIndex = nCountry;
    const int nLength = aIBANLaengeLand[nCountry];

    // Account part followed by country code and check digits, as the mod-97 rule reads it.
    char szRearranged[kMaxLength + 1];
    // When sIBAN is longer than the country length and the character right at that length is an
    // end mark, the tail is dropped. A German text of 24 characters with '.' at index 22 is
    // checked as its first 22 characters.
    int nAccount = n - 4;
    if (nAccount > nLength - 4 && IsIn(sIBAN[nLength], kEndMarks)) {
        nAccount = nLength - 4;
        n = nLength;
    }
    std::memcpy(szRearranged, sIBAN + 4, static_cast<size_t>(nAccount));
    std::memcpy(szRearranged + nAccount, sIBAN, 4);
    szRearranged[nAccount + 4] = '\0';

    // Letters become two digits (A = 10 ... Z = 35); any byte but 0-9 and A-Z is no IBAN.
    int nLetters = 0;
    int nRemainder = 0;
    // Digits are folded in one at a time, so the remainder stays below 97 and never overflows. For
    // example, remainder 96 and digit 9 give 969 % 97 = 96, and remainder 96 with 'Z' (35) gives
    // 9635 % 97 = 32.
    for (const char* p = szRearranged; *p; ++p) {
        if (IsDigit(*p)) {
            nRemainder = (nRemainder * 10 + (*p - '0')) % 97;
        } else if (IsUpperAZ(*p)) {
            ++nLetters;
            nRemainder = (nRemainder * 100 + (*p - 'A' + 10)) % 97;
        } else {
            return false;
        }
    }
    // German account parts are digits only: only the country code may be letters.
    if (nCountry == 0 && nLetters != 2)
        return false;

    // Right length: only remainder 1 passes. A wrong check sum marks the IBAN for a re-read.
    if (n == nLength) {
        if (nRemainder == 1)
            return true;
        bReReadNeeded = true;
        return false;
    }
    // Wrong length: a German text of 19 characters gives 3 missing and a re-read, while one of 30
    // gives -8 and no re-read.
    nMissingChars = nLength - n;
    if (nMissingChars < 7 && nMissingChars > -7)
        bReReadNeeded = true;
    return false;
}

bool CIBAN::IsValidFuzzy(COCRPage* /*pPage*/, bool bRepair) {
    nMissingChars = 0;
    bReReadNeeded = false;
    // Below 15 characters neither the check nor any repair runs.
    if (std::strlen(sIBAN) < kMinLength)
        return false;
    if (_IsValid())
        return true;
    if (!bRepair)
        return false;
    // Each repair stays in sIBAN even when the check still fails, so later steps build on earlier
    // ones. A text with both 'O' and 'I' misread passes only at the 'I' step, after the 'O'
    // repair. A step that replaced nothing skips the check.
    static constexpr char kRepairs[][2] = {{'o', '0'}, {'O', '0'}, {'D', '0'}, {'I', '1'}};
    for (const auto& repair : kRepairs) {
        if (ReplaceAfterCountry(sIBAN, repair[0], repair[1]) && _IsValid())
            return true;
    }
    // Only one of S and B is tried: the result of that test is final.
    if (std::strchr(sIBAN + 2, 'S') != nullptr) {
        ReplaceAfterCountry(sIBAN, 'S', '5');
        return _IsValid();
    }
    if (std::strchr(sIBAN + 2, 'B') != nullptr) {
        ReplaceAfterCountry(sIBAN, 'B', '8');
        return _IsValid();
    }
    return false;
}

bool CIBAN::IsValid(CNumBlock* pBlock, COCRPage* pPage) {
    nMissingChars = 0;
    bReReadNeeded = false;
    rect = pBlock->rect;
    // The first "DE" anywhere in the block starts the candidate, so any label in front of it is
    // skipped.
    const char* pStart = std::strstr(pBlock->sText.c_str(), "DE");
    if (!pStart || std::strlen(pStart) < 16)
        return false;
    strcpycut(sIBAN, pStart, sizeof(sIBAN));
    if (!IsValidFuzzy(pPage, true))
        return false;
    // The block's kind changes only on success.
    pBlock->nTyp = CNumBlock::eIBAN;
    return true;
}

void CIBAN::SetValue(const char* szText, CRect rectValue) {
    rect = rectValue;
    bReReadNeeded = false;
    int nOut = 0;
    // At most kMaxIBAN characters are kept, which leaves index 43 for the terminator.
    for (const char* p = szText ? szText : ""; *p && nOut < kMaxIBAN; ++p) {
        if (*p != ' ')
            sIBAN[nOut++] = *p;
    }
    sIBAN[nOut] = '\0';
}

bool CIBAN::ReReadValue(const char* szText, CRect /*rectValue*/) {
    if (!szText)
        return false;
    const size_t nText = std::strlen(szText);
    if (nText < 16)
        return false;
    // Each start position with at least 15 characters left is tried until one passes.
    for (size_t nPos = 0; nText - nPos >= kMinLength; ++nPos) {
        const char* p = szText + nPos;
        const int nCountry = nFindCountry(p);
        if (nCountry < 0)
            continue;
        if (!ValidNachLand(p + 2))
            continue;
        strcpycut(sIBAN, p, sizeof(sIBAN));
        RemoveSeparators(sIBAN);
        const size_t nLength = static_cast<size_t>(aIBANLaengeLand[nCountry]);
        // After separators are removed, a text shorter than the country's length is passed over. A
        // longer one is cut to that length, so text after the IBAN does not spoil the check.
        if (std::strlen(sIBAN) < nLength)
            continue;
        sIBAN[nLength] = '\0';
        if (IsValidFuzzy(nullptr, true))
            return true;
    }
    return false;
}

bool CIBAN::ValidNachLand(const char* szText) {
    // The check-digit places also accept "oOIS", because the repairs in IsValidFuzzy can turn them
    // into digits.
    const auto IsCheckDigit = [](char c) { return IsDigit(c) || IsIn(c, sIBANCharToChange); };
    return szText && IsCheckDigit(szText[0]) && IsCheckDigit(szText[1]);
}

void CIBAN::AppendMissingToRect() {
    const int nLength = static_cast<int>(std::strlen(sIBAN));
    if (!bReReadNeeded || nMissingChars < 1 || nLength == 0)
        return;
    const int nWidth = rect.right - rect.left;
    // The mean width gets +1 so it is never zero. For a width of 220 over 20 characters with 2
    // missing: (2 + 2) * (11 + 1) = 48 is added.
    rect.right += (nMissingChars + 2) * (nWidth / nLength + 1);
}

bool CIBAN::SetBIC(const char* szBIC, CRect& rectBICValue) {
    rectBIC = rectBICValue;
    // A null BIC becomes empty.
    strcpycut(sBIC, szBIC ? szBIC : "", sizeof(sBIC));
    return true;
}

bool CIBAN::IsBankNameEqual(const char* szBankName, const char* szName) {
    if (!szName || !*szName)
        return false;
    const char* pBankName = szBankName ? szBankName : "";
    int64_t nSum = 0;
    int64_t nTotal = 0;
    const char* p = szName;
    // The candidate is split on blanks. A word counts only when its fuzzy score in the bank name
    // is at least 81, and then it is weighted by its length.
    while (*p) {
        while (*p == ' ')
            ++p;
        const char* pEnd = p;
        while (*pEnd && *pEnd != ' ')
            ++pEnd;
        if (pEnd == p)
            break;
        CString sWord(p, static_cast<uint32_t>(pEnd - p));
        int nScore = 0;
        if (pFindFuzzy(pBankName, sWord.c_str(), nScore) != nullptr && nScore >= 81) {
            if (bIsOneOf(sWord.c_str(), aBankEqaulKeyword)) {
                Tracer().Write(100, "++++++ BankName IsBankNameEqual \xFC" "ber Keyword: %s", sWord.c_str());
                return true;
            }
            nSum += static_cast<int64_t>(nScore) * sWord.GetLength();
        }
        nTotal += sWord.GetLength();
        p = pEnd;
    }
    // A candidate of blanks only has no words to weigh.
    if (nTotal == 0)
        return false;
    // Words of length 6 and 4, where the first scores 90 and the second is not found, give 540 /
    // 10 = 54. That is below 76, so the substring test decides.
    const int nMatch = static_cast<int>(nSum / nTotal);
    Tracer().Write(100, "++++++ BankName nMatch:%d %s - %s", nMatch, pBankName, szName);
    if (nMatch >= 76)
        return true;
    // The substring test also catches compound words that end in "KASSE" or "BANK" and are not
    // whole keywords.
    return std::strstr(szName, "KASSE") != nullptr || std::strstr(szName, "BANK") != nullptr;
}
