/*
 * Implements the header's fuzzy comparisons on raw bytes. Two walks carry most of them.
 * PositionalMatches pairs each pattern character with the next text character. FuzzyWalk, built on
 * IsFindMatch, lets the text gain or lose one character at a time: it looks ahead at both choices
 * and pays for each with one more unit in the divisor. The search, word and list functions loop
 * over start positions, words or list entries and call nFindFuzzyMatch, while the name, phone and
 * postcode helpers stand apart and share only the filler table and byte tests. Constant tables are
 * the only file-level data.
 */
#include "core/foundation/FuzzyMatch.h"

#include <array>
#include <cstring>

#include "core/foundation/String.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"

const char sLowerCaseUmlaute[] = "\xF6\xFC\xE4\xDF";
const char sUmlaute[] = "\xD6\xDC\xC4\xDF";
// Compared with bIsOneOf, so a word close to an entry (score 90 or more) is also left out, not
// only an identical one.
const char* const sBlackKeyWordAddress[] = {"HERR", "FRAU", "FAMILIE", "FIRMA", "UND", nullptr};

namespace {

// Declared constexpr because MakeFillerTable reads it at compile time; the other sets are only
// searched with strchr at run time.
constexpr char kFiller[] = "':,;.!|\x97-\x95`";
const char kFillerOrBlank[] = "':,;.!|\x97-\x95` ";
const char kNumberSeparators[] = " :/,;.!|\x97-\x95`";
// Brackets on top of the fillers and the blank: everything RemoveSchutz drops.
const char kSchutz[] = "[()]':,;.!|\x97-\x95` ";
const char kPhoneSeparators[] = " -/";
const char kPostcodeSeparators[] = " \x97-";

// The NUL is never part of a set (strchr would find the terminator).
bool IsIn(char c, const char* sSet) { return c != '\0' && std::strchr(sSet, c) != nullptr; }

// The matchers ask for every character they step over whether it is a filler: a table by byte.
constexpr std::array<bool, 256> MakeFillerTable() {
    // The loop stops at the terminator, so byte 0 is never marked and every skip loop built on
    // IsFillerChar halts at the string's end.
    std::array<bool, 256> aTable{};
    for (const char* p = kFiller; *p; ++p)
        aTable[static_cast<unsigned char>(*p)] = true;
    return aTable;
}
constexpr std::array<bool, 256> kIsFiller = MakeFillerTable();

// Null counts as length 0, so callers need no separate null test before strlen.
int SafeLen(const char* s) { return s ? static_cast<int>(std::strlen(s)) : 0; }

// The caller must pass a non-null text; only the blank ' ' is skipped, not tabs.
const char* SkipBlanks(const char* s) {
    while (*s == ' ')
        ++s;
    return s;
}

// Matches of the positional walk; -1 when there is nothing to compare.
int PositionalMatches(const char* sText, const char* sPattern) {
    if (!sPattern || !*sPattern || !sText)
        return -1;
    const char* t = SkipBlanks(sText);
    if (!*t)
        return -1;
    int nMatch = 0;
    for (const char* p = sPattern; *p; ++p) {
        while (IsFillerChar(*t))
            ++t;
        if (!*t)
            break;
        char c = *t;
        if (c == ' ')
            c = *++t;
        // Never steps past the terminator.
        if (*t)
            ++t;
        t = SkipBlanks(t);
        if (c == *p)
            ++nMatch;
    }
    return nMatch;
}

bool IsLetterUpper(unsigned char c) { return (c >= 'A' && c <= 'Z') || IsIn(static_cast<char>(c), sUmlaute); }

// The shared walk of nFindFuzzyMatch and nFuzzyMatchBlanks.
int FuzzyWalk(const char* sText, const char* sPattern, const char*& pEnd, bool bBlanksExact) {
    const char* t = SkipBlanks(sText);
    // A blank or empty text scores 0, with pEnd at the text's end.
    if (!*t) {
        pEnd = t;
        return 0;
    }
    const char* p = sPattern;
    int nMatch = 0;
    int nDivisor = static_cast<int>(std::strlen(sPattern));
    while (*t && *p) {
        char c = *p;
        // Stops on a filler the pattern expects, so a filler in the pattern can match itself.
        while (*t != c && IsFillerChar(*t))
            ++t;
        if (!*t)
            break;
        // A text blank the pattern does not have is stepped over, and the next text character is
        // compared in this same round.
        if (*t == ' ' && c != ' ') {
            if (!*++t)
                break;
        } else if (!bBlanksExact && c == ' ' && *t != ' ') {
            if (!*++p)
                break;
            c = *p;
        }
        if (*t == c) {
            ++nMatch;
            ++t;
            ++p;
            continue;
        }
        // At a mismatch both repairs are scored positionally: dropping the pattern character (rest
        // of the pattern against the current text) or dropping the text character (rest of the
        // text against the current pattern). The better one is taken only if it reaches 50, and a
        // tie goes to the missing-character side. Otherwise the pair is a plain substitution, with
        // no match and no extra divisor. Example: text "HAUS" against pattern "HAS" skips the 'U',
        // giving 3 * 100 / 4 = 75. Text "HS" against "HAS" skips the pattern's 'A', giving 2 * 100
        // / 4 = 50.
        int nRestOfPattern = p[1] ? IsFindMatch(t, p + 1) : 0;
        int nRestOfText = IsFindMatch(t + 1, p);
        if (nRestOfText > nRestOfPattern) {
            // An extra character in the text.
            if (nRestOfText >= 50) {
                ++nDivisor;
                ++t;
                continue;
            }
        } else if (nRestOfPattern >= 50) {
            // A character missing in the text.
            ++nDivisor;
            ++p;
            continue;
        }
        ++t;
        ++p;
    }
    pEnd = t;
    // Each text character behind the reached position costs one match, and a result below 1 gives
    // 0. Example: text "HAUSE", pattern "HAUS": 4 matches minus 1 left over, so 3 * 100 / 4 = 75.
    if (bBlanksExact) {
        nMatch -= static_cast<int>(std::strlen(t));
        if (nMatch < 1)
            return 0;
    }
    return nMatch * 100 / nDivisor;
}

// Also true at the text's end; it checks that nothing but fillers follows a match.
bool OnlyFillersFrom(const char* s) {
    while (IsFillerChar(*s))
        ++s;
    return *s == '\0';
}

// Null becomes the empty string.
void UpperAnsiCopy(const char* sText, CString& sUpper) {
    sUpper = sText ? sText : "";
    sUpper.ToUpperANSI();
}

// The single-byte upper case of the foundation's strings: ASCII, and the accented lower-case bytes.
char UpperAnsi(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    return u > 223 ? static_cast<char>(u - 32) : c;
}

// Digits and upper-case letters of an upper-cased copy.
void CountDigitsLetters(const char* sText, int& nDigits, int& nLetters) {
    CString sUpper;
    UpperAnsiCopy(sText, sUpper);
    nDigits = nLetters = 0;
    for (const char* s = sUpper.c_str(); *s; ++s) {
        if (*s >= '0' && *s <= '9')
            ++nDigits;
        else if (IsLetterUpper(static_cast<unsigned char>(*s)))
            ++nLetters;
    }
}

}  // namespace

bool IsFillerChar(char c) { return kIsFiller[static_cast<unsigned char>(c)]; }

// Truncating: 2 of 3 characters gives 66. A null or empty pattern, or a blank or empty text,
// scores 0.
int IsFindMatch(const char* sText, const char* sPattern) {
    int nMatch = PositionalMatches(sText, sPattern);
    return nMatch <= 0 ? 0 : nMatch * 100 / static_cast<int>(std::strlen(sPattern));
}

// An empty text counts every pattern character as failed; a null pattern gives 0.
int IsFindMatchFailedChar(const char* sText, const char* sPattern) {
    int nMatch = PositionalMatches(sText, sPattern);
    return SafeLen(sPattern) - (nMatch < 0 ? 0 : nMatch);
}

bool IsEqualSchmutz(const char* sText, const char* sPattern) { return IsFindMatch(sText, sPattern) == 100; }

// A null text also returns 0 and leaves pEnd unchanged.
int nFindFuzzyMatch(const char* sText, const char* sPattern, const char*& pEnd) {
    if (!sText || !sPattern || !*sPattern)
        return 0;
    return FuzzyWalk(sText, sPattern, pEnd, false);
}

int nFuzzyMatchBlanks(const char* sText, const char* sPattern) {
    if (!sText || !sPattern || !*sPattern)
        return 0;
    const char* pEnd = nullptr;
    return FuzzyWalk(sText, sPattern, pEnd, true);
}

// Walks both strings from their ends. When a text character differs from the pattern character,
// the pattern's previous character is tried next: on a hit the current pattern character is
// treated as missing, one match is counted and the pattern steps back by two. Failing that, the
// pair is dropped as a substitution. Blanks before a text character are skipped, each counting a
// match when it faces a pattern blank. Example: text "AC", pattern "ABC": 'C' matches, then 'A'
// meets 'B' but equals the pattern's 'A', giving 2 * 100 / 3 = 66 with nPos = -1.
int nFindFuzzyMatchRight(const char* sText, const char* sPattern, int& nPos) {
    int nText = SafeLen(sText);
    int nPattern = SafeLen(sPattern);
    if (nText == 0 || nPattern == 0)
        return 0;
    // Trailing blanks of the text are ignored.
    int t = nText - 1;
    while (t >= 0 && sText[t] == ' ')
        --t;
    int p = nPattern - 1;
    int nMatch = 0;
    auto StepBackOverFiller = [&] {
        --t;
        if (t >= 0 && sText[t] == ' ')
            --t;
    };
    while (t >= 0 && p >= 0) {
        // A text filler either matches an equal pattern character or is stepped over, together
        // with at most one blank before it; the pattern does not move in the second case.
        if (IsFillerChar(sText[t])) {
            if (sText[t] == sPattern[p]) {
                ++nMatch;
                if (p > 0) {
                    --p;
                    StepBackOverFiller();
                } else {
                    // The pattern's first character may stand for a run of equal fillers.
                    --t;
                }
            } else {
                StepBackOverFiller();
            }
            continue;
        }
        if (sText[t] == sPattern[p]) {
            ++nMatch;
            --p;
        } else if (p > 0 && sText[t] == sPattern[p - 1]) {
            ++nMatch;
            p -= 2;
        } else {
            --p;
        }
        --t;
        while (t >= 0 && sText[t] == ' ') {
            if (p >= 0 && sPattern[p] == ' ') {
                ++nMatch;
                if (p > 0)
                    --p;
            }
            --t;
        }
    }
    nPos = t;
    // nPattern is above 0 here because of the early return.
    return nMatch * 100 / nPattern;
}

// Tries the text's first position and every non-blank position after it, so starts inside words
// count too, not only word starts. Only starts scoring above 80 count toward the limit, and the
// 100th such start makes the whole search fail. The returned pointer is where the best match
// ended, not where it began.
const char* pFindFuzzy(const char* sText, const char* sPattern, int& nScore) {
    nScore = 0;
    if (!sText || !sPattern || !*sPattern)
        return nullptr;
    constexpr int kMaxRecords = 99;
    int nRecords = 0;
    const char* pBest = nullptr;
    for (const char* s = sText; *s; ++s) {
        if (s != sText && *s == ' ')
            continue;
        const char* pEnd = nullptr;
        int n = nFindFuzzyMatch(s, sPattern, pEnd);
        if (n <= 80)
            continue;
        if (++nRecords > kMaxRecords) {
            Tracer().Write(3, "pFindFuzzy nMaxMatchPos > 100");
            nScore = 0;
            return nullptr;
        }
        // Strictly greater, so on a tie the earliest start is kept.
        if (n > nScore) {
            nScore = n;
            pBest = pEnd;
        }
    }
    return pBest;
}

// For a non-null text and non-empty pattern, pEnd is written even when false is returned, and then
// points where the failed match stopped.
bool NextEqual(const char* sText, const char* sPattern, const char*& pEnd) {
    if (nFindFuzzyMatch(sText, sPattern, pEnd) < 80)
        return false;
    // IsIn excludes byte 0, so this never steps past the terminator.
    for (int i = 0; i < 2 && IsIn(*pEnd, kFillerOrBlank); ++i)
        ++pEnd;
    return true;
}

// When no word scores above 90, the last word's score and pEnd are what remain. An empty or
// all-blank text gives 0 and leaves pEnd unset.
int nFuzzyFindWordInString(char* sText, const char* sPattern, const char*& pEnd) {
    int nScore = 0;
    if (!sText)
        return 0;
    char* p = sText;
    while (*p) {
        while (*p == ' ')
            ++p;
        if (!*p)
            break;
        char* q = p;
        while (*q && *q != ' ')
            ++q;
        // Ending the word with a NUL keeps the match from running on into the next word; the byte
        // is put back before the next step.
        char cSaved = *q;
        *q = '\0';
        nScore = nFindFuzzyMatch(p, sPattern, pEnd);
        *q = cSaved;
        if (nScore > 90)
            break;
        p = q;
    }
    return nScore;
}

// The search for a blank begins pattern-length characters before the end, so the compared tail is
// at least as long as the pattern. Example: text "AB HAUUS", pattern "HAUS": the search starts at
// index 4 and finds the blank at 2, so "HAUUS" is compared. The one extra 'U' gives 4 * 100 / 5 =
// 80, which is true for nMinimum up to 80. With no blank, or a pattern longer than the text, the
// whole text is compared.
bool nFuzzyFindWordInStringRight(const char* sText, const char* sPattern, const char*& pPos,
                                 int nMinimum) {
    if (!sText)
        return false;
    int nText = SafeLen(sText);
    const char* pStart = sText;
    for (int i = nText - SafeLen(sPattern); i >= 0; --i) {
        if (sText[i] == ' ') {
            pStart = sText + i;
            break;
        }
    }
    const char* pEnd = nullptr;
    int nScore = nFindFuzzyMatch(*pStart == ' ' ? pStart + 1 : pStart, sPattern, pEnd);
    if (nScore < nMinimum)
        return false;
    pPos = pStart;
    return true;
}

// Equal pairs go straight on; only at a mismatch are fillers and one blank skipped on each side
// before comparing again. Blanks after each matched text character are skipped. Example: text
// "A.B", pattern "AB": 'A' matches, then '.' against 'B' skips the filler and 'B' matches, so 2
// characters are matched and the result is true for nMinimum up to 2.
bool IsEqualNoFiller(const char* sText, const char* sPattern, int nMinimum) {
    if (!sPattern || !*sPattern)
        return false;
    const char* t = sText ? sText : "";
    const char* p = sPattern;
    int nMatched = 0;
    while (*p && *t) {
        if (*t != *p) {
            while (IsFillerChar(*t))
                ++t;
            while (IsFillerChar(*p))
                ++p;
            if (*t == ' ')
                ++t;
            if (*p == ' ')
                ++p;
            if (!*p)
                return false;  // the pattern ended first: the text holds more
            if (*t != *p)
                return false;
        }
        ++nMatched;
        ++t;
        ++p;
        t = SkipBlanks(t);
    }
    // A text that ends before the pattern leaves *p set, which gives false.
    return !*p && nMatched >= nMinimum;
}

// Unlike IsEqualNoFiller, a mismatch does not stop the walk: both sides keep stepping until the
// shorter text ends, so the out positions always mark where the common walk stopped. An empty side
// gives false, because nothing was compared.
bool IsEqualNoFillerNext(const char* sA, const char* sB, const char** pEndA, const char** pEndB) {
    const char* a = sA ? sA : "";
    const char* b = sB ? sB : "";
    int nCompared = 0;
    bool bAllMatched = true;
    while (*a && *b) {
        if (*a != *b) {
            while (IsFillerChar(*a))
                ++a;
            while (IsFillerChar(*b))
                ++b;
            if (*a == ' ')
                ++a;
            if (*b == ' ')
                ++b;
            bAllMatched = bAllMatched && *a == *b;
        }
        ++nCompared;
        if (*a)
            ++a;
        if (*b)
            ++b;
    }
    if (pEndA)
        *pEndA = a;
    if (pEndB)
        *pEndB = b;
    return nCompared > 0 && bAllMatched;
}

// Example: pattern "HAUS GARTEN" where only HAUS is found, with 100, gives 100 * 4 / (4 + 6) = 40.
// A word counts only when pFindFuzzy returns a position and its score is above 90. A pattern of
// blanks only gives 0.
int nFuzzyFindStringIn(const char* sText, char* sPattern) {
    if (!sText || !sPattern)
        return 0;
    int nSum = 0, nLengths = 0;
    for (char* p = sPattern; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        char* q = p;
        while (*q && *q != ' ')
            ++q;
        const char cSaved = *q;
        *q = '\0';
        const int nLength = static_cast<int>(q - p);
        int nScore = 0;
        if (pFindFuzzy(sText, p, nScore) && nScore > 90)
            nSum += nScore * nLength;
        nLengths += nLength;
        *q = cSaved;
        p = q;
    }
    return nLengths > 0 ? nSum / nLengths : 0;
}

// A hit at index 0 and no hit both leave nIndex at 0; only the return value tells them apart. The
// && keeps OnlyFillersFrom from reading pEnd when the score is too low, including for null or
// empty entries that never set it.
bool bIsOneOf(const char* sText, const char* const* aList, int& nIndex) {
    nIndex = 0;
    if (!aList)
        return false;
    for (int i = 0; aList[i]; ++i) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(sText, aList[i], pEnd) >= 90 && OnlyFillersFrom(pEnd)) {
            nIndex = i;
            return true;
        }
    }
    return false;
}

bool bIsOneOf(const char* sText, const char* const* aList) {
    int nIndex = 0;
    return bIsOneOf(sText, aList, nIndex);
}

bool bContainsOneOf(const char* sText, const char* const* aList) {
    if (!aList)
        return false;
    for (int i = 0; aList[i]; ++i) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(sText, aList[i], pEnd) >= 90)
            return true;
    }
    return false;
}

// The match must reach the text's terminator, which is stricter on position than bContainsOneOf
// and looser on score.
bool bFuzzyOneOf(const char* sText, const char* const* aList) {
    if (!sText || !aList)
        return false;
    for (int i = 0; aList[i]; ++i) {
        const char* pEnd = nullptr;
        if (nFindFuzzyMatch(sText, aList[i], pEnd) >= 75 && pEnd && *pEnd == '\0')
            return true;
    }
    return false;
}

// Each entry is compared with UpperAnsi byte by byte up to nLength. It is a hit when nLength
// characters were equal, or when text and entry end together earlier. Example: "STRASSE" against
// "Str" with nLength 3 is a hit; with nLength 4 it is not, since the text goes on where the entry
// ends. nLength 0 makes the first entry a hit.
bool bIsOneOfExact(const char* sText, const char* const* aList, int nLength) {
    if (!sText || !aList)
        return false;
    for (int i = 0; aList[i]; ++i) {
        int k = 0;
        while (k < nLength && UpperAnsi(sText[k]) == UpperAnsi(aList[i][k]) && sText[k])
            ++k;
        if (k == nLength || (sText[k] == '\0' && aList[i][k] == '\0'))
            return true;
    }
    return false;
}

const char* bIsOneOfExactCaseSensitiv(const char* sText, const char* const* aList) {
    if (!sText || !aList)
        return nullptr;
    for (int i = 0; aList[i]; ++i) {
        if (std::strcmp(sText, aList[i]) == 0)
            return aList[i];
    }
    return nullptr;
}

// Example: "A12" gives 2, with 66 percent.
int nCountNum(const char* sText, int* pPercent) {
    const int nLength = SafeLen(sText);
    if (nLength == 0)
        return 0;
    int nDigits = 0;
    for (const char* s = sText; *s; ++s)
        nDigits += *s >= '0' && *s <= '9';
    if (pPercent)
        *pPercent = nDigits * 100 / nLength;
    return nDigits;
}

// Blanks are allowed in any number but not counted, and an empty text is true. Example: " - / " is
// true, "..." is false with three separators.
bool IsNrTrenner(const char* sText) {
    if (!sText)
        return false;
    int nSeparators = 0;
    for (const char* s = sText; *s; ++s) {
        if (!IsIn(*s, kNumberSeparators))
            return false;
        nSeparators += *s != ' ';
    }
    return nSeparators <= 2;
}

// A null text gives an empty output; text that does not fit is cut without notice.
void RemoveSchutz(char* pOut, const char* sText, int nSize) {
    if (!pOut || nSize <= 0)
        return;
    int n = 0;
    for (const char* s = sText ? sText : ""; *s && n < nSize - 1; ++s)
        if (!IsIn(*s, kSchutz))
            pOut[n++] = *s;
    pOut[n] = '\0';
}

// For n below 2, or a null text, the text itself is returned.
const char* pNextStart(const char* sText, int n) {
    if (!sText || n < 1)
        return sText;
    for (int i = 0; i < n - 1; ++i)
        if (sText[i] == '\0' || !IsIn(sText[i], kFillerOrBlank))
            return sText + i;
    return sText + (n - 1);
}

// Byte 0 counts as lower case; IsUpperCaseStringAnsi never passes it, because its loop stops at
// the terminator.
bool IsLowerCaseBuchstabe(char c) { return c == '\0' || (c >= 'a' && c <= 'z') || IsIn(c, sLowerCaseUmlaute); }

bool IsUpperCaseStringAnsi(const char* sText) {
    for (const char* s = sText ? sText : ""; *s; ++s) {
        if (IsLowerCaseBuchstabe(*s))
            return false;
    }
    return true;
}

// The unknown case returns the byte 0, not the character '0', so callers can test it as false.
char HelperGetZifferFuzzy(char c) {
    if (c >= '0' && c <= '9')
        return c;
    switch (c) {
    case 'O':
    case 'o':
        return '0';
    case 'B':
        return '8';
    case 'I':
    case '|':
        return '1';
    default:
        return 0;
    }
}

// Leading blanks are skipped, and fewer than two characters left count as a prefix, so
// HelperIsTelefonEqual accepts a remainder of at most one character. Example: "+49" has 2 digits
// and is true, and "0049 (0)" consumes "(0)" and is true. "+4912" has 4 digits and is false, and
// any text after the optional "(0)" makes it false.
bool HelperCheckLaenderVorwahl(const char* pStart, const char* pLast) {
    if (!pStart || !pLast)
        return false;
    const char* p = pStart;
    while (p <= pLast && *p == ' ')
        ++p;
    if (pLast - p < 1)
        return true;
    if (p[0] == '0' && p[1] == '0')
        p += 2;
    else if (*p == '+')
        ++p;
    else
        return false;
    int nDigits = 0;
    while (p <= pLast && *p >= '0' && *p <= '9') {
        ++nDigits;
        ++p;
    }
    auto SkipRangeBlanks = [&] {
        while (p <= pLast && *p == ' ')
            ++p;
    };
    SkipRangeBlanks();
    if (p <= pLast && *p == '(') {
        ++p;
        SkipRangeBlanks();
        if (p > pLast || *p != '0')
            return false;
        ++p;
        SkipRangeBlanks();
        if (p > pLast || *p != ')')
            return false;
        ++p;
        SkipRangeBlanks();
    }
    if (p <= pLast)
        return false;
    if (nDigits == 2 || nDigits == 3)
        return true;
    // With one digit the range must end in 1, so "(0)" behind a 1-digit code is not accepted.
    return nDigits == 1 && *pLast == '1';
}

// Indices walk from the end, and separators are skipped only above index 0. When one number is
// used up, or a mismatch hits a leading 0 at index 0, what remains of the other must be a country
// prefix. Example: "089 1234" against "+49 89 1234": 1234 and 89 match, then the '0' at index 0
// faces '9', and "+49" passes HelperCheckLaenderVorwahl.
bool HelperIsTelefonEqual(const char* sA, const char* sB) {
    if (!sA || !sB || !*sA || !*sB)
        return false;
    int a = SafeLen(sA) - 1;
    int b = SafeLen(sB) - 1;
    for (;;) {
        while (a > 0 && IsIn(sA[a], kPhoneSeparators))
            --a;
        while (b > 0 && IsIn(sB[b], kPhoneSeparators))
            --b;
        // Both used up together means equal.
        if (a < 0 && b < 0)
            return true;
        if (a < 0)
            return HelperCheckLaenderVorwahl(sB, sB + b);
        if (b < 0)
            return HelperCheckLaenderVorwahl(sA, sA + a);
        if (sA[a] == sB[b]) {
            --a;
            --b;
            continue;
        }
        if (a == 0 && sA[0] == '0')
            return HelperCheckLaenderVorwahl(sB, sB + b);
        if (b == 0 && sB[0] == '0')
            return HelperCheckLaenderVorwahl(sA, sA + a);
        return false;
    }
}

// A null text adds nothing. The blacklist test is fuzzy, so a word close to an entry is also
// dropped.
void HelperNameMatchAdd(const char* sText, std::vector<std::string>& aWords) {
    const char* p = sText ? sText : "";
    for (;;) {
        p = SkipBlanks(p);
        if (!*p)
            return;
        const char* q = std::strchr(p, ' ');
        if (!q)
            q = p + std::strlen(p);
        std::string sWord(p, q);
        ToUpper(sWord.data());
        if (!bIsOneOf(sWord.c_str(), sBlackKeyWordAddress))
            aWords.push_back(std::move(sWord));
        p = q;
    }
}

// Each word of b is paired with the remaining word of a that leaves the fewest failed characters,
// the first one on ties. The pair is accepted with at most 1 failure, 2 for words of 9 or more
// characters, or 3 for 11 or more. The accepted word of a is removed so it cannot be used twice.
// Example: b words of 4 and 8 characters with 0 and 5 failures give one accepted and one rejected
// word. The percent would be (12 - 5) * 100 / 12 = 58, but the result is 0 because rejected words
// are not fewer than accepted ones.
int HelperNameMatch(const char* sA1, const char* sA2, const char* sA3, const char* sB1,
                    const char* sB2, const char* sB3) {
    std::vector<std::string> aA, aB;
    for (const char* s : {sA1, sA2, sA3})
        HelperNameMatchAdd(s, aA);
    for (const char* s : {sB1, sB2, sB3})
        HelperNameMatchAdd(s, aB);
    // No usable word on either side gives 0.
    if (aA.empty() || aB.empty())
        return 0;

    int nSumChar = 0, nSumError = 0, nOkWords = 0, nErrorWords = 0;
    for (const std::string& sWord : aB) {
        int nLen = static_cast<int>(sWord.size());
        nSumChar += nLen;
        if (aA.empty()) {
            // Nothing left to match it with: every character of the word counts as wrong.
            nSumError += nLen;
            ++nErrorWords;
            Tracer().Write(41, "NotFound ErrorMin:%d, Len:%d, %s", 999999999, nLen, sWord.c_str());
            continue;
        }
        size_t nBest = 0;
        int nErrorMin = IsFindMatchFailedChar(aA[0].c_str(), sWord.c_str());
        for (size_t i = 1; i < aA.size(); ++i) {
            int nError = IsFindMatchFailedChar(aA[i].c_str(), sWord.c_str());
            if (nError < nErrorMin) {
                nErrorMin = nError;
                nBest = i;
            }
        }
        // Failures of rejected words count too, so they lower the percent.
        nSumError += nErrorMin;
        if (nErrorMin <= 1 || (nLen >= 9 && nErrorMin == 2) || (nLen >= 11 && nErrorMin <= 3)) {
            Tracer().Write(41, "OK ErrorMin:%d, Len:%d, %s->%s", nErrorMin, nLen, sWord.c_str(), aA[nBest].c_str());
            aA.erase(aA.begin() + static_cast<long>(nBest));
            ++nOkWords;
        } else {
            Tracer().Write(41, "NotFound ErrorMin:%d, Len:%d, %s", nErrorMin, nLen, sWord.c_str());
            ++nErrorWords;
        }
    }
    int nPercent = nSumChar > 0 ? (nSumChar - nSumError) * 100 / nSumChar : 0;
    Tracer().Write(41, "SumChar:%d, SumErrorChar:%d %d%% OKWord:%d, ErrorWord:%d  %s %s %s <- %s %s %s",
                 nSumChar, nSumError, nPercent, nOkWords, nErrorWords, sA1 ? sA1 : "", sA2 ? sA2 : "",
                 sA3 ? sA3 : "", sB1 ? sB1 : "", sB2 ? sB2 : "", sB3 ? sB3 : "");
    // When every word of b is accepted the result is 100, whatever the failures.
    if (nErrorWords == 0 && nOkWords > 0)
        return 100;
    return nErrorWords < nOkWords ? nPercent : 0;
}

// Example: "AB12" with nMinLetters 2 and nMaxDigits 2 is true; "A12" is false, since its digits
// outnumber its letters.
bool HelperIsText(const char* sText, int nMinLetters, int nMaxDigits) {
    int nLetters = 0, nDigits = 0;
    CountDigitsLetters(sText, nDigits, nLetters);
    return nDigits <= nMaxDigits && nLetters >= nDigits && nLetters >= nMinLetters;
}

// Reads from the end: 3 to 5 digits, then up to 3 separators, then a prefix with fewer than 3
// digits and fewer than 6 letters. Characters of other kinds in the prefix are not limited.
// Example: "123-4567" fails, because its prefix holds 3 digits.
bool HelperIsPLZ(const char* sText) {
    if (SafeLen(sText) < 3)
        return false;
    CString sUpper;
    UpperAnsiCopy(sText, sUpper);
    const char* s = sUpper.c_str();
    int i = SafeLen(s);
    int nTrailingDigits = 0;
    while (i > 0 && s[i - 1] >= '0' && s[i - 1] <= '9') {
        --i;
        ++nTrailingDigits;
    }
    if (nTrailingDigits < 3 || nTrailingDigits > 5)
        return false;
    int nSeparators = 0;
    while (i > 0 && IsIn(s[i - 1], kPostcodeSeparators)) {
        --i;
        if (++nSeparators > 3)
            return false;
    }
    int nDigits = 0, nLetters = 0;
    for (int k = 0; k < i; ++k) {
        if (s[k] >= '0' && s[k] <= '9')
            ++nDigits;
        else if (IsLetterUpper(static_cast<unsigned char>(s[k])))
            ++nLetters;
    }
    return nDigits < 3 && nLetters < 6;
}

// nOthers counts every non-digit, letters included. Example: "1234-5678" has 8 digits and one
// other character and passes by the second rule; "AB-12" has only 2 digits and fails both rules.
bool HelperIsPLZAlt(const char* sText) {
    int nDigits = 0, nLetters = 0;
    CountDigitsLetters(sText, nDigits, nLetters);
    const int nOthers = SafeLen(sText) - nDigits;
    if (nDigits >= 3 && nDigits <= 5 && nLetters < 3)
        return true;
    return nOthers == 1 && nLetters < 3 && nDigits >= 5 && nDigits <= 8;
}
