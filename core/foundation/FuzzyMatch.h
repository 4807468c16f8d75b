// Fuzzy comparison of recognised text with keywords, names, phone numbers and postcodes.
// Recognised text is noisy: stray punctuation, lost or doubled blanks, misread or missing
// characters. These free functions compare bytes of single-byte (Windows-1252) text, return
// scores in percent (truncating integer division) or yes/no answers, and keep no state; any
// thread may call them. Null texts are treated as empty unless said otherwise.
#pragma once

#include <string>
#include <vector>

// Windows-1252 bytes of o-, u-, a-umlaut and sharp s, lower and upper case.
extern const char sLowerCaseUmlaute[];
extern const char sUmlaute[];
// Salutation and joining words left out of name comparisons; null-terminated list.
extern const char* const sBlackKeyWordAddress[];

// Filler characters: apostrophe : , ; . ! | 0x97 (dash) - 0x95 (bullet) backquote.
bool IsFillerChar(char c);

// Positional score 0..100 of pattern against the text: each pattern character faces the next
// text character, fillers skipped, blanks passed over.
int IsFindMatch(const char* sText, const char* sPattern);
// Number of pattern characters the positional walk does not match.
int IsFindMatchFailedChar(const char* sText, const char* sPattern);
// True when the positional score is 100.
bool IsEqualSchmutz(const char* sText, const char* sPattern);

// Score 0..100 of the pattern at the start of the text, tolerating fillers, blanks, one extra or
// one missing character at a time. pEnd receives the text position reached (not set for a null
// or empty pattern).
int nFindFuzzyMatch(const char* sText, const char* sPattern, const char*& pEnd);
// Score 0..100 of the whole text against the pattern: pattern blanks must face blanks, and text
// left over after the pattern lowers the score.
int nFuzzyMatchBlanks(const char* sText, const char* sPattern);
// Score of the pattern matched backwards against the end of the text. nPos receives the index of
// the last text character before the matched part (-1 when the match reaches the text's start);
// it is not set for an empty text or pattern.
int nFindFuzzyMatchRight(const char* sText, const char* sPattern, int& nPos);
// End position of the best occurrence (score above 80, earliest on ties) anywhere in the text, or
// null; nScore receives its score (0 when none).
const char* pFindFuzzy(const char* sText, const char* sPattern, int& nScore);
// nFindFuzzyMatch scoring at least 80; pEnd is then moved past up to two fillers or blanks.
bool NextEqual(const char* sText, const char* sPattern, const char*& pEnd);
// Scores each blank-separated word of the text until one scores above 90; returns the last
// score. The text is written to (a NUL per word) and restored before return.
int nFuzzyFindWordInString(char* sText, const char* sPattern, const char*& pEnd);
// The pattern against the text's last word(s): true when the score reaches nMinimum; pPos then
// points at the blank before the compared part, or at the text's start.
bool nFuzzyFindWordInStringRight(const char* sText, const char* sPattern, const char*& pPos,
                                 int nMinimum);
// Equality ignoring fillers and single blanks: the whole pattern matched, at least nMinimum
// characters, every compared pair equal. The text may go on behind the pattern.
bool IsEqualNoFiller(const char* sText, const char* sPattern, int nMinimum);
// Equality of the common part of two texts ignoring fillers and single blanks; the out positions
// (either may be null) receive where each text stopped.
bool IsEqualNoFillerNext(const char* sA, const char* sB, const char** pEndA, const char** pEndB);

// Weighted share 0..100 of the pattern's blank-separated words found in the text (pFindFuzzy above
// 90), each word weighted by its length. The pattern is written to (a NUL per word) and restored.
int nFuzzyFindStringIn(const char* sText, char* sPattern);

// List functions walk a null-terminated list and stop at the first hit.
// An entry matching the whole text (score at least 90, only fillers behind it).
bool bIsOneOf(const char* sText, const char* const* aList);
// As above; nIndex receives the hit's position in the list (0 when there is none).
bool bIsOneOf(const char* sText, const char* const* aList, int& nIndex);
// An entry matching the start of the text (score at least 90).
bool bContainsOneOf(const char* sText, const char* const* aList);
// An entry matching (score at least 75) up to the text's end.
bool bFuzzyOneOf(const char* sText, const char* const* aList);
// An entry equal to the text in their first nLength characters, case ignored.
bool bIsOneOfExact(const char* sText, const char* const* aList, int nLength);
// The entry equal to the text byte for byte, or null.
const char* bIsOneOfExactCaseSensitiv(const char* sText, const char* const* aList);

// Number of ASCII digits; pPercent, when given, receives their share of the text's length (left
// alone for an empty text).
int nCountNum(const char* sText, int* pPercent = nullptr);
// Only blanks and number separators, at most two separators.
bool IsNrTrenner(const char* sText);
// Copies the text without brackets, fillers and blanks, at most nSize - 1 characters, terminated.
void RemoveSchutz(char* pOut, const char* sText, int nSize);
// The first of the text's first n - 1 positions that is no filler or blank, the text's end when
// that comes first, else position n - 1.
const char* pNextStart(const char* sText, int n);

// 'a' to 'z', a lower-case umlaut byte, or the byte 0.
bool IsLowerCaseBuchstabe(char c);
// No 'a' to 'z' and no lower-case umlaut byte (an empty text is true).
bool IsUpperCaseStringAnsi(const char* sText);
// The digit a commonly misread character stands for (O, o -> 0; B -> 8; I, | -> 1), the digit
// itself, or 0.
char HelperGetZifferFuzzy(char c);

// Same phone number, compared from the end, separators ignored, a leading 0 against an
// international prefix such as +49 or 0049 (0).
bool HelperIsTelefonEqual(const char* sA, const char* sB);
// The range [pStart, pLast] is blank, one character, or an international prefix (00 or +,
// a country code of 2 or 3 digits or the 1-digit code 1, optionally "(0)").
bool HelperCheckLaenderVorwahl(const char* pStart, const char* pLast);
// Appends the upper-cased blank-separated words of the text, leaving out sBlackKeyWordAddress.
void HelperNameMatchAdd(const char* sText, std::vector<std::string>& aWords);
// Score 0..100 of how well the name in b1..b3 matches the name in a1..a3.
int HelperNameMatch(const char* sA1, const char* sA2, const char* sA3, const char* sB1,
                    const char* sB2, const char* sB3);
// At least nMinLetters letters, no more than nMaxDigits digits, and no more digits than letters.
bool HelperIsText(const char* sText, int nMinLetters, int nMaxDigits);
// A postcode: 3 to 5 trailing digits, up to three separators before them and a short country
// prefix (12345, D-12345, CH 8000).
bool HelperIsPLZ(const char* sText);
// The older postcode test: 3 to 5 digits and fewer than 3 letters, or one non-digit, fewer than 3
// letters and 5 to 8 digits.
bool HelperIsPLZAlt(const char* sText);
