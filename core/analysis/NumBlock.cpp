/*
 * Classifies one number-like token of a recognised page, kept with its box and the texts left of
 * and above it. CheckType tries an IBAN, then a date, then an amount, recording the kind in nTyp
 * and the result in nValue (dates as YYYYMMDD, amounts as whole cents) or in sValue. nTyp also
 * guards the parsers: IsDate parses only while it is still unknown. The keyword helpers
 * fuzzy-match in sLeftText before sAboveText, and CheckType upper-cases both before its date and
 * amount checks.
 */
#include "core/analysis/NumBlock.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "core/analysis/CharClass.h"
#include "core/analysis/FuzzyMatch.h"
#include "core/analysis/IBAN.h"
#include "core/analysis/OCRWord.h"
#include "core/analysis/TextBlock.h"
#include "core/foundation/Format.h"
#include "core/foundation/Logger.h"

// Log names in the order of the type numbers: sTyp indexes it with nTyp and answers "" outside 0
// to 13.
const char* const sNumBlockTyp[14] = {"Unknown",  "UStIdNr",   "IBAN",    "BLZ", "Datum", "Betrag",
                                      "Konto",    "SteuerNr",  "BLZ_Konto", "DotBetrag", "Prozent",
                                      "ESR",      "FIK",       "Telefon"};
const char* const sBetragTyp[14] = {"nichtErmittelt", "KeinBetrag", "Brutto",     "Netto",
                                    "Steuer",         "Summe",      "Rundungsdiff", "Versand",
                                    "Rabatt",         "\xDC" "bertrag", "Warenwert", "Steuersatz",
                                    "Zahlbetrag",     "Anzahlung"};

namespace {

// Parallel to kMonthNumbers: entry i names month kMonthNumbers[i], so the English spellings at the
// end map back, e.g. "JULY" at index 15 to 7.
const char* const kMonthNames[] = {"JANUAR",  "FEBRUAR", "M\xC4RZ",   "APRIL",    "MAI",      "JUNI",
                                   "JULI",    "AUGUST",  "SEPTEMBER", "OKTOBER",  "NOVEMBER", "DEZEMBER",
                                   "JANUARY", "FEBRUARY", "MARZ",    "JULY",     "OCTOBER",  "DECEMBER"};
const int kMonthNumbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 7, 10, 12};

// Size of the month-word buffer in IsDate; a longer run of letters is cut there, and the date then
// fails on the letter that follows.
constexpr int kMaxMonthWord = 18;
// Longest integer part or digit group of an amount.
constexpr int kMaxAmountGroup = 13;
// Digits an amount may collect: 18 fit an int64 whatever they are.
constexpr int kMaxAmountDigits = 18;
// Longest text the whole-amount form "12,-" is rewritten in.
constexpr size_t kMaxWholeAmountText = 40;
// A number read from page text stops growing here: no date or postcode part comes near it, and
// a run of any length cannot overflow.
constexpr int64_t kNumberCap = 10000000000LL;

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The decimal number at p (its digits all consumed); at most kNumberCap.
int64_t ReadNumber(const char*& p, int* pnDigits = nullptr) {
    int64_t nValue = 0;
    int nDigits = 0;
    // All digits are consumed, but the value stops growing at the cap: "123456789012" yields
    // 10000000000 with 12 digits counted.
    for (; IsDigit(*p); ++p, ++nDigits) {
        if (nValue < kNumberCap)
            nValue = nValue * 10 + (*p - '0');
    }
    if (pnDigits)
        *pnDigits = nDigits;
    return nValue < kNumberCap ? nValue : kNumberCap;
}

bool IsLeapYear(int64_t nYear) { return (nYear % 4 == 0 && nYear % 100 != 0) || nYear % 400 == 0; }

bool DateExists(int64_t nYear, int64_t nMonth, int64_t nDay) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (nMonth < 1 || nMonth > 12 || nDay < 1)
        return false;
    const int nDays = kDays[nMonth - 1] + (nMonth == 2 && IsLeapYear(nYear) ? 1 : 0);
    return nDay <= nDays;
}

// The month of an upper-case month word: three letters name a month by its first three, longer
// words must be the whole name; 0 when unknown.
int MonthOfWord(const char* szWord) {
    const size_t nLength = std::strlen(szWord);
    for (size_t i = 0; i < sizeof(kMonthNumbers) / sizeof(kMonthNumbers[0]); ++i) {
        // Three letters compare with a name's first three, so "MAR" finds "MARZ" (3) and "OCT"
        // finds "OCTOBER" (10); other lengths need the whole name.
        if (nLength == 3 ? std::strncmp(kMonthNames[i], szWord, 3) == 0 : std::strcmp(kMonthNames[i], szWord) == 0)
            return kMonthNumbers[i];
    }
    return 0;
}

// A decimal number with a full stop as decimal mark, like C atof in the C locale, whatever locale
// the process runs under.
double ReadDecimal(const char* szText) {
    const char* p = szText;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    // from_chars rejects a leading '+', so one is skipped; before a '-' it stays and the text
    // reads as 0.0.
    if (*p == '+' && p[1] != '-')
        ++p;
    double dValue = 0.0;
    // from_chars reads the longest numeric prefix, so "12.50 EUR" gives 12.5; text without a
    // leading number gives 0.0.
    const auto result = std::from_chars(p, p + std::strlen(p), dValue, std::chars_format::general);
    return result.ec == std::errc() ? dValue : 0.0;
}

// Only filler characters in [pFrom, pTo).
bool OnlyFillers(const char* pFrom, const char* pTo) {
    for (const char* p = pFrom; p < pTo; ++p) {
        if (!IsFillerChar(*p))
            return false;
    }
    return true;
}

// The first start position (blanks skipped) where the keyword scores at least nMinScore; pEnd
// receives the end of the matched part.
bool FindOccurrence(const char* szText, const char* szKeyword, int nMinScore, const char*& pEnd) {
    for (const char* s = szText; *s; ++s) {
        if (s != szText && *s == ' ')
            continue;
        const char* pMatchEnd = nullptr;
        if (nFindFuzzyMatch(s, szKeyword, pMatchEnd) >= nMinScore && pMatchEnd) {
            pEnd = pMatchEnd;
            return true;
        }
    }
    return false;
}

bool IsLeftMatch(const CString& sLeftText, const char* szKeyword, bool bExact) {
    int nPos = -1;
    // An empty left text or a score below 81 rejects; with bExact, every character from the start
    // through position nPos must also be a filler.
    if (sLeftText.IsEmpty() || nFindFuzzyMatchRight(sLeftText, szKeyword, nPos) < 81)
        return false;
    return !bExact || OnlyFillers(sLeftText.c_str(), sLeftText.c_str() + nPos + 1);
}

bool IsAboveMatch(const CString& sAboveText, const char* szKeyword, bool bExact) {
    const char* pEnd = nullptr;
    if (!FindOccurrence(sAboveText, szKeyword, 81, pEnd))
        return false;
    return !bExact || OnlyFillers(pEnd, pEnd + std::strlen(pEnd));
}

bool OnlyFillersBlanksSlashes(const char* szText) {
    for (const char* p = szText; *p; ++p) {
        if (!IsFillerChar(*p) && *p != ' ' && *p != '/')
            return false;
    }
    return true;
}

}  // namespace

// An extended edge of 0 counts as none given, and the block's own edge is used instead.
CNumBlock::CNumBlock(const char* szText, CRect& rectBlock, COCRWord* pWord, int nFirst, int nLast,
                     int nLeftExtended, int nRightExtended)
    : sText(szText),
      rect(rectBlock),
      nLeftExt(nLeftExtended != 0 ? nLeftExtended : rectBlock.left),
      nRightExt(nRightExtended != 0 ? nRightExtended : rectBlock.right),
      nFirstWord(nFirst),
      nLastWord(nLast) {
    if (pWord) {
        nBaseLine = pWord->nBaseline;
        nHeight = pWord->nHeight;
        nWordAttr = pWord->nReserved3;
    }
}

CNumBlock::CNumBlock(const char* szText, enTyp eTyp, CTextBlock* pBlock)
    : sText(szText),
      rect(pBlock->m_rect),
      nLeftExt(pBlock->m_rect.left),
      nRightExt(pBlock->m_rect.right),
      nBaseLine(pBlock->m_nBaseLine),
      nTyp(eTyp),
      nFirstWord(pBlock->m_nFirstWordIndex),
      nLastWord(pBlock->m_nLastWordIndex),
      nHeight(pBlock->m_nHeight) {}

// Reloads text, box and baseline from the word and resets the type to unknown and the word range
// to -1; sValue, nValue and the neighbour texts are not touched here.
void CNumBlock::SetData(COCRWord* pWord) {
    sText = pWord->sText;
    rect = pWord->rect;
    nBaseLine = pWord->nBaseline;
    nTyp = eUnknown;
    nFirstWord = -1;
    nLastWord = -1;
}

int CNumBlock::CheckType() {
    if (sText.GetLength() > 15) {
        const char* pLabelEnd = nullptr;
        // When NextEqual finds an IBAN label in the left text, the block is typed IBAN whether or
        // not the checks below pass.
        if (NextEqual(sLeftText, "IBAN", pLabelEnd)) {
            CString sCandidate;
            // The label's tail is joined in front only when something follows the label and the
            // block itself starts with a digit.
            if (*pLabelEnd && IsDigit(sText.c_str()[0])) {
                // The country letters stood in the label word.
                sCandidate = pLabelEnd;
                sCandidate.Append(sText);
            }
            sValue = sText;
            if (!sCandidate.IsEmpty()) {
                CIBAN iban;
                iban.SetValue(sCandidate, rect);
                if (iban.IsValidFuzzy(nullptr, true)) {
                    sValue = iban.sIBAN;
                } else if (iban.nMissingChars == 1) {
                    sValue = sCandidate;
                    rect.left = nLeftExt;
                }
            }
            nTyp = eIBAN;
            return eIBAN;
        }
        // Without a label the block becomes an IBAN only if the fuzzy check passes, and sValue
        // then takes CIBAN's sIBAN.
        CIBAN iban;
        iban.SetValue(sText, rect);
        if (iban.IsValidFuzzy(nullptr, true)) {
            sValue = iban.sIBAN;
            nTyp = eIBAN;
            return eIBAN;
        }
    }
    // The IBAN label search sees the texts as they came; from here on both neighbour texts stay
    // upper-case.
    sLeftText.ToUpper();
    sAboveText.ToUpper();
    // A date wins over an amount; any type other than unknown or date already set on this block
    // makes IsDate fail.
    if (IsDate(false)) {
        nTyp = eDatum;
        return eDatum;
    }
    if (IsBetrag(false))
        return nTyp;
    return eUnknown;
}

bool CNumBlock::IsDate(bool bLenient) {
    if (nTyp == eDatum)
        return true;
    if (nTyp != eUnknown)
        return false;
    const char* p = sText.c_str();
    while (*p && !IsDigit(*p))
        ++p;
    if (!*p)
        return false;
    const char* pFirst = p;
    int64_t nFirst = ReadNumber(pFirst);
    // ReadNumber consumed the whole digit run, but p moves on by at most two digits, so in compact
    // forms the rest is read again as the middle and last parts.
    p += IsDigit(p[1]) ? 2 : 1;
    // A first number from 2001 to 2029 is a year, as in "2024-03-12"; p then skips its last two
    // digits and the last number becomes the day.
    const bool bYearFirst = nFirst >= 2001 && nFirst <= 2029;
    if (bYearFirst) {
        for (int i = 0; i < 2 && IsDigit(*p); ++i)
            ++p;
    } else if (bLenient && nFirst >= 101 && nFirst <= 131) {
        // A stray 1 before the day.
        nFirst -= 100;
        if (IsDigit(*p))
            ++p;
    }
    const char c1 = *p;
    if (!c1)
        return false;
    if (!IsDigit(c1))
        ++p;

    int64_t nMiddle = 0;
    bool bCompact = false;
    char szMonthWord[kMaxMonthWord + 1];
    int nWord = 0;
    // Letters are upper-cased by clearing bit 5, which holds for ASCII letters only: "5 MAI 2024"
    // gives month 5 and reads 2024 after the blank.
    while (nWord < kMaxMonthWord && IsAsciiLetter(*p))
        szMonthWord[nWord++] = static_cast<char>(*p++ & ~0x20);
    szMonthWord[nWord] = '\0';
    const int nMonthOfWord = nWord > 0 ? MonthOfWord(szMonthWord) : 0;
    if (nWord > 0 && *p == ' ')
        ++p;
    if (nMonthOfWord > 0) {
        nMiddle = nMonthOfWord;
        if (*p && !IsDigit(*p))
            ++p;
    } else {
        if (!IsDigit(*p))
            return false;
        const char* pMiddle = p;
        nMiddle = ReadNumber(pMiddle);
        p += IsDigit(p[1]) ? 2 : 1;
        // With separators one more character is stepped over; without, "12032024" was read as
        // 12032024 and 32024, so dividing by 1000000 and 10000 leaves day 12 and month 3, and p
        // sits on the year 2024.
        if (!IsDigit(c1)) {
            if (*p)
                ++p;
        } else {
            // DDMMYYYY without separators.
            nFirst /= 1000000;
            nMiddle /= 10000;
            bCompact = true;
        }
    }

    if (!IsDigit(*p))
        return false;
    int nLastDigits = 0;
    const int64_t nLast = ReadNumber(p, &nLastDigits);
    // The last part must have 2 to 4 digits and end the text; any trailing character rejects the
    // date.
    if (nLastDigits < 2 || nLastDigits > 4 || *p != '\0')
        return false;
    int64_t nYear = bYearFirst ? nFirst : nLast;
    int64_t nDay = bYearFirst ? nLast : nFirst;
    // A compact date needs its last part to be a year from 2000 to 2030 as written, with no
    // two-digit widening.
    if (bCompact && (nYear < 2000 || nYear > 2030))
        return false;
    // Two-digit years 00 to 50 become 2000 to 2050 and others 19xx, so with the range check only
    // 00 to 30 survive.
    if (nYear < 100)
        nYear += nYear <= 50 ? 2000 : 1900;
    if (nYear < 2000 || nYear > 2030 || nDay < 1 || nDay > 31 || nMiddle < 1 || nMiddle > 31)
        return false;
    int64_t nMonth = nMiddle;
    // A middle over 12 cannot be a month, so day and month swap: first 3, middle 25 gives 25
    // March, stored as 20240325 for 2024.
    if (nMiddle > 12) {
        // Month/day order.
        nMonth = nDay;
        nDay = nMiddle;
    }
    if (!DateExists(nYear, nMonth, nDay))
        return false;
    nValue = nYear * 10000 + nMonth * 100 + nDay;
    nTyp = eDatum;
    return true;
}

bool CNumBlock::IsBetrag(bool bLenient) {
    CString sAnsi;
    // The amount is parsed from the converted text while sText keeps its own bytes; a failed
    // conversion means no amount.
    if (!sAnsi.SetUTF8Value(sText))
        return false;
    const char* p = sAnsi.c_str();
    bool bNegative = false;
    if (*p == '+' || *p == '-') {
        bNegative = *p == '-';
        ++p;
        if (*p == ' ')
            ++p;
    }
    int64_t nDigitsValue = 0;
    int nDigits = 0;
    // Reads one group of digits into the value; false for a fourteenth digit or a full buffer.
    auto ReadGroup = [&](int& nGroup) {
        for (nGroup = 0; IsDigit(*p); ++p, ++nGroup) {
            if (nGroup == kMaxAmountGroup || nDigits == kMaxAmountDigits)
                return false;
            nDigitsValue = nDigitsValue * 10 + (*p - '0');
            ++nDigits;
        }
        return true;
    };
    auto IsSeparator = [bLenient](char c) { return c == '.' || c == ',' || c == '\'' || (bLenient && c == '_'); };
    const auto Signed = [&](int64_t n) { return bNegative ? -n : n; };

    int nGroup = 0;
    // A separator must follow the first digits, of which there may be none, so ".50" reads as 50;
    // a bare integer is no amount.
    if (!ReadGroup(nGroup) || !IsSeparator(*p))
        return false;
    for (;;) {
        const char cSeparator = *p++;
        // A separator that ends the text fails, but nValue still gets the digits read so far,
        // unscaled, when there are at most ten: "12," leaves 12.
        if (*p == '\0') {
            if (nDigits <= 10)
                nValue = Signed(nDigitsValue);
            return false;
        }
        if (*p == '-') {
            // Whole amount in the German form "12,-".
            nValue = 0;
            // The "-" form needs a comma and room for two more digits; nValue is cleared first, so
            // a failure leaves 0.
            if (cSeparator == '.' || nDigits > kMaxAmountDigits - 2)
                return false;
            CString sCopy(sText.c_str(), static_cast<uint32_t>(std::min<size_t>(sText.GetLength(), kMaxWholeAmountText)));
            const char* pComma = std::strchr(sCopy.c_str(), ',');
            if (!pComma || pComma[1] != '-' || std::strlen(pComma) > 5)
                return false;
            // sText is rewritten with "00" after the comma: "12,-" becomes "12,00" and nValue 1200
            // cents.
            CString sWhole(sCopy.c_str(), static_cast<uint32_t>(pComma + 1 - sCopy.c_str()));
            sWhole.Append("00");
            sWhole.Append(pComma + 2);
            sText = sWhole;
            nValue = Signed(nDigitsValue * 100);
            nTyp = eBetrag;
            return true;
        }
        if (!ReadGroup(nGroup))
            return false;
        // Another separator is allowed only after a group of exactly three digits: "1.234,56"
        // continues after "234".
        if (IsSeparator(*p)) {
            if (nGroup == 3)
                continue;
            return false;
        }
        // The last group must be two digits: "1.5" and "1,234" are no amounts.
        if (nGroup != 2)
            return false;
        const char cAfter = *p;
        // At most one character from the listed set may follow, and it must end the text.
        if (cAfter != '\0' && (!IsIn(cAfter, " -Ef\x80") || p[1] != '\0'))
            return false;
        // nValue holds whole cents: "1.234,56" gives 123456, and a trailing "-" negates, so
        // "5,00-" gives -500.
        nValue = Signed(nDigitsValue);
        if (cAfter == '-')
            nValue = -nValue;
        // The type records the final separator: "12.50" becomes eDotBetrag with 1250, "12,50"
        // eBetrag.
        nTyp = cSeparator == '.' ? eDotBetrag : eBetrag;
        return true;
    }
}

bool CNumBlock::IsProzent() {
    const char* p = sText.c_str();
    while (IsFillerChar(*p) || *p == ' ')
        ++p;
    if (!*p)
        return false;
    if (*p == '+') {
        ++p;
        if (*p == ' ')
            ++p;
    }
    const char* pNumber = p;
    while (IsDigit(*p) || *p == ',' || *p == '.') {
        if (p - pNumber == 9)
            return false;
        ++p;
    }
    const CString sNumber(pNumber, static_cast<uint32_t>(p - pNumber));
    while (IsFillerChar(*p) || *p == ' ')
        ++p;
    // Only fillers and blanks may stand between the number and '%'; sValue keeps the number as
    // written, e.g. "19,00" from "19,00 %".
    if (*p != '%')
        return false;
    sValue = sNumber;
    return true;
}

bool CNumBlock::IsUstIdNr() const {
    const char* s = sText.c_str();
    if (sText.GetLength() != 14 || s[0] != 'N' || s[1] != 'L' || s[11] != 'B' || !IsDigit(s[12]) || !IsDigit(s[13]))
        return false;
    // The first eight of the nine digits are weighted 9 down to 2 and the sum modulo 11 must equal
    // the ninth: 12345678 sums to 156, 156 % 11 is 2, so "NL123456782B01" passes; a remainder of
    // 10 never matches.
    int nSum = 0;
    for (int i = 0; i < 9; ++i) {
        if (!IsDigit(s[2 + i]))
            return false;
        if (i < 8)
            nSum += (9 - i) * (s[2 + i] - '0');
    }
    return nSum % 11 == s[10] - '0';
}

double CNumBlock::GetDouble(bool bCommaIsThousands) {
    if (nTyp == eDotBetrag)
        return static_cast<double>(nValue) / 100;
    bool bPointFirst = false;
    bool bCommaFirst = false;
    bool bCommaAfterPoint = false;
    bool bPointAfterComma = false;
    // Records which of point and comma (or apostrophe) comes first, and whether a comma follows a
    // point or a point follows a comma or apostrophe.
    for (const char* p = sText.c_str(); *p; ++p) {
        if (*p == '.') {
            if (!bCommaFirst)
                bPointFirst = true;
            else
                bPointAfterComma = true;
        } else if (*p == ',' || *p == '\'') {
            if (!bPointFirst)
                bCommaFirst = true;
            else if (*p == ',')
                bCommaAfterPoint = true;
        }
    }
    sValue = sText;
    // "1,234.56" and "1'234.56" drop commas and apostrophes; "1.234,56" drops points and turns the
    // comma into the decimal mark; all give 1234.56.
    if (bCommaFirst && bPointAfterComma) {
        sValue.RemoveChar(',');
        sValue.RemoveChar('\'');
    } else if (bPointFirst && bCommaAfterPoint) {
        sValue.RemoveChar('.');
        sValue.Replace(',', '.');
    } else if (bCommaFirst) {
        // With only commas, bCommaIsThousands decides: "1,234" reads 1234 with it and 1.234
        // without.
        if (bCommaIsThousands)
            sValue.RemoveChar(',');
        else
            sValue.Replace(',', '.');
    }
    return ReadDecimal(sValue);
}

bool CNumBlock::IsTextEqual(const char* szKeyword, bool bExact) const {
    return IsLeftMatch(sLeftText, szKeyword, bExact) || IsAboveMatch(sAboveText, szKeyword, bExact);
}

bool CNumBlock::IsTextEqualOnlyLeft(const char* szKeyword, bool bExact) const {
    return IsLeftMatch(sLeftText, szKeyword, bExact);
}

bool CNumBlock::IsTextOneOf(const char* const* aKeywords) const {
    for (; *aKeywords; ++aKeywords) {
        if (IsTextEqual(*aKeywords, false))
            return true;
    }
    return false;
}

bool CNumBlock::IsTextOneOfOnlyLeft(const char* const* aKeywords) const {
    for (; *aKeywords; ++aKeywords) {
        if (IsLeftMatch(sLeftText, *aKeywords, false))
            return true;
    }
    return false;
}

bool CNumBlock::IsTextEqualWordSlashAllowed(const char* szKeyword) const {
    const char* pEnd = nullptr;
    if (FindOccurrence(sLeftText, szKeyword, 81, pEnd))
        return OnlyFillersBlanksSlashes(pEnd);
    return FindOccurrence(sAboveText, szKeyword, 81, pEnd) && OnlyFillersBlanksSlashes(pEnd);
}

const char* CNumBlock::SearchText(const char* szKeyword) const {
    bool bInLeftText = false;
    return SearchText(szKeyword, bInLeftText);
}

const char* CNumBlock::SearchText(const char* szKeyword, bool& bInLeftText) const {
    int nScore = 0;
    // The left text's match is taken when pFindFuzzy finds one, otherwise the above text's;
    // bInLeftText tells which.
    if (const char* pEnd = pFindFuzzy(sLeftText, szKeyword, nScore)) {
        bInLeftText = true;
        return pEnd;
    }
    bInLeftText = false;
    return pFindFuzzy(sAboveText, szKeyword, nScore);
}

const char* CNumBlock::sTyp() const { return nTyp >= 0 && nTyp < 14 ? sNumBlockTyp[nTyp] : ""; }

bool CNumBlock::BuildDate() {
    if (sValue.IsEmpty())
        sValue = sText;
    return true;
}

bool CNumBlock::DropSentencePunctuation() {
    // Dates and amounts are never changed; true only when stripping altered the text.
    if (nTyp == eDatum || nTyp == eBetrag || nTyp == eDotBetrag)
        return false;
    const std::string sOld = sText.c_str();
    const std::string sNew = sWithoutSentencePunctuation(sOld);
    if (sNew == sOld)
        return false;
    sText = sNew.c_str();
    return true;
}

std::string sWithoutSentencePunctuation(const std::string& sText) {
    size_t nEnd = sText.size();
    size_t nBegin = 0;
    // Strips trailing ,.;:!?)] but always leaves one character; a stripped ")" or "]" also takes a
    // matching opener at the start, so "(4711)." gives "4711".
    while (nEnd > nBegin + 1 && strchr(",.;:!?)]", sText[nEnd - 1])) {
        const char cClosed = sText[nEnd - 1];
        --nEnd;
        if (nEnd > nBegin + 1 && ((cClosed == ')' && sText[nBegin] == '(') || (cClosed == ']' && sText[nBegin] == '[')))
            ++nBegin;
    }
    return sText.substr(nBegin, nEnd - nBegin);
}

void CNumBlock::Dump(CLogger& logger) const {
    logger.WriteLog("CNumBlock;%s;%d;%d;%d;%d;%s;%s;%s", sTyp(), rect.left, rect.top, rect.right, rect.bottom,
                    sText.c_str(), sLeftText.c_str(), sAboveText.c_str());
}

std::string CNumBlock::sDumpTab() const {
    std::string s = sFormatC("%s\t;%d\t;%d\t;%d\t;%d\t;%d\t;%s\t;%s\t;%s", sTyp(), nBaseLine, nLeftExt, rect.left,
                             rect.right, nRightExt, sText.c_str(), sLeftText.c_str(), sAboveText.c_str());
    // The tab dump is cut to 1023 bytes.
    if (s.size() > 1023)
        s.resize(1023);
    return s;
}
