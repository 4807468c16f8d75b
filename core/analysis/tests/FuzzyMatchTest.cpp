/*
 * Pins the fuzzy text helpers down by examples: fuzzy scores from 0 to 100, end pointers into the
 * searched text, list lookups, filler and separator handling, and the postcode, telephone and name
 * comparisons. Each case gives a literal text and pattern and checks the score and the position
 * reached, so the expected numbers are the contract. Scores below 100 come from integer division,
 * which truncates. Several tests pass writable buffers and check that the text is unchanged after
 * the call.
 */
#include "core/analysis/FuzzyMatch.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// szRestAtEnd is compared with STREQ, so the end position is checked as the text still left to
// read.
struct MatchCase {
    const char* szText;
    const char* szPattern;
    int nScore;
    const char* szRestAtEnd;  // text left behind the end position
};

TEST(FuzzyMatchTest, FindFuzzyMatchToleratesFillersBlanksAndSingleCharacterSlips) {
    // The scores truncate: 7 of 9 gives 77, 8 of 9 gives 88, and 11 of 12 gives 91 when the
    // pattern blank counts in the divisor. With no match, as for XYZ, the end still moves on by
    // the pattern's length of 3.
    const MatchCase aCases[] = {
        {"RECHNUNGS-NR.", "RECHNUNGSNR", 100, "."},  // hyphen is a filler
        {"RECHNNG", "RECHNUNG", 77, ""},             // missing U: divisor 9
        {"RECHXNUNG", "RECHNUNG", 88, ""},           // extra X: divisor 9
        {"RECHNUNGS NR 17", "RECHNUNGSNR", 100, " 17"},
        {"RECHNUNGSNR", "RECHNUNGS NR", 91, ""},     // pattern blank stepped over, still counted
        {"  IBAN", "IBAN", 100, ""},
        {"ABCDEFGH", "XYZ", 0, "DEFGH"},
    };
    for (const MatchCase& c : aCases) {
        SCOPED_TRACE(std::string(c.szText) + " / " + c.szPattern);
        // pEnd starts as nullptr so the ASSERT_NE proves each call set it.
        const char* pEnd = nullptr;
        EXPECT_EQ(nFindFuzzyMatch(c.szText, c.szPattern, pEnd), c.nScore);
        ASSERT_NE(pEnd, nullptr);
        EXPECT_STREQ(pEnd, c.szRestAtEnd);
    }
}

// A null text or an empty pattern leaves pEnd untouched, while an all-blank text moves it to the
// text's end.
TEST(FuzzyMatchTest, FindFuzzyMatchWithoutInputScoresZero) {
    const char* pEnd = nullptr;
    EXPECT_EQ(nFindFuzzyMatch(nullptr, "A", pEnd), 0);
    EXPECT_EQ(nFindFuzzyMatch("A", "", pEnd), 0);
    EXPECT_EQ(pEnd, nullptr);
    const char* szBlanks = "   ";
    EXPECT_EQ(nFindFuzzyMatch(szBlanks, "A", pEnd), 0);
    EXPECT_EQ(pEnd, szBlanks + 3);
}

// Leftover text and pattern blanks both lower the score. The pair that scores 91 in
// nFindFuzzyMatch scores 84 here.
TEST(FuzzyMatchTest, FuzzyMatchBlanksCountsLeftoverTextAndPatternBlanks) {
    EXPECT_EQ(nFuzzyMatchBlanks("IBAN", "IBAN"), 100);
    EXPECT_EQ(nFuzzyMatchBlanks("IBANX", "IBAN"), 75);  // one byte left over
    EXPECT_EQ(nFuzzyMatchBlanks("RECHNUNGSNR", "RECHNUNGS NR"), 84);
    EXPECT_EQ(nFuzzyMatchBlanks("X", "IBAN"), 0);
    EXPECT_EQ(nFuzzyMatchBlanks("IBAN", nullptr), 0);
}

// nPos receives the index just before the match. In MUSTERSTR. the match starts at 6, so nPos is
// 5, and trailing blanks are ignored. A match at the very start gives -1, and an empty text leaves
// nPos as it was.
TEST(FuzzyMatchTest, FindFuzzyMatchRightMatchesTheTextsEnd) {
    int nPos = 99;
    EXPECT_EQ(nFindFuzzyMatchRight("MUSTERSTR.", "STR.", nPos), 100);
    EXPECT_EQ(nPos, 5);
    EXPECT_EQ(nFindFuzzyMatchRight("RECHNUNGSDATUM  ", "DATUM", nPos), 100);
    EXPECT_EQ(nPos, 8);
    EXPECT_EQ(nFindFuzzyMatchRight("DATUM", "DATUM", nPos), 100);
    EXPECT_EQ(nPos, -1);
    EXPECT_LT(nFindFuzzyMatchRight("RECHNUNGSNUMMER", "DATUM", nPos), 50);
    nPos = 99;
    EXPECT_EQ(nFindFuzzyMatchRight("", "DATUM", nPos), 0);
    EXPECT_EQ(nPos, 99);
}

// The returned pointer lies just past the best occurrence. With no occurrence, the result is
// nullptr and the score is 0.
TEST(FuzzyMatchTest, FindFuzzyReturnsTheEndOfTheBestOccurrence) {
    int nScore = -1;
    const char* pEnd = pFindFuzzy("KD 4711 RECHNUNG NR 12", "RECHNUNG", nScore);
    EXPECT_EQ(nScore, 100);
    ASSERT_NE(pEnd, nullptr);
    EXPECT_STREQ(pEnd, " NR 12");

    EXPECT_EQ(pFindFuzzy("KD 4711 LIEFERSCHEIN", "RECHNUNG", nScore), nullptr);
    EXPECT_EQ(nScore, 0);
    EXPECT_EQ(pFindFuzzy("RECHNUNG", "", nScore), nullptr);
}

// 100 occurrences of AB give up with nullptr and score 0, while 99 (297 characters) are still
// searched, so the limit lies between the two.
TEST(FuzzyMatchTest, FindFuzzyGivesUpOnTooManyOccurrences) {
    std::string sText;
    for (int i = 0; i < 100; ++i)
        sText += "AB ";
    int nScore = -1;
    EXPECT_EQ(pFindFuzzy(sText.c_str(), "AB", nScore), nullptr);
    EXPECT_EQ(nScore, 0);
    sText.resize(99 * 3);
    EXPECT_NE(pFindFuzzy(sText.c_str(), "AB", nScore), nullptr);
    EXPECT_EQ(nScore, 100);
}

// A list entry followed by a filler matches, but one followed by a letter does not. On failure
// nIndex is set to 0 rather than left alone.
TEST(FuzzyMatchTest, ListFunctions) {
    const char* const aList[] = {"BIC", "IBAN", nullptr};
    int nIndex = -1;
    EXPECT_TRUE(bIsOneOf("IBAN:", aList, nIndex));
    EXPECT_EQ(nIndex, 1);
    EXPECT_FALSE(bIsOneOf("IBANX", aList, nIndex));
    EXPECT_EQ(nIndex, 0);
    EXPECT_TRUE(bIsOneOf("BIC.", aList));
    EXPECT_TRUE(bContainsOneOf("IBANX", aList));
    EXPECT_FALSE(bContainsOneOf("KONTO", aList));
    EXPECT_STREQ(bIsOneOfExactCaseSensitiv("IBAN", aList), "IBAN");
    EXPECT_EQ(bIsOneOfExactCaseSensitiv("iban", aList), nullptr);
}

// With a length of 4, only the first four characters are compared without regard to case. A length
// beyond the text compares the whole text.
TEST(FuzzyMatchTest, FuzzyAndExactListFunctions) {
    const char* const aList[] = {"RECHNUNG", "IBAN", nullptr};
    EXPECT_TRUE(bFuzzyOneOf("RECHNNG", aList));     // 77: one missing character is tolerated
    EXPECT_FALSE(bFuzzyOneOf("RECHNUNGEN", aList));  // the match must reach the text's end
    EXPECT_FALSE(bFuzzyOneOf(nullptr, aList));
    EXPECT_TRUE(bIsOneOfExact("iban-nr", aList, 4));
    EXPECT_TRUE(bIsOneOfExact("iban", aList, 10));    // equal as a whole within the length
    EXPECT_FALSE(bIsOneOfExact("iba", aList, 4));
    EXPECT_FALSE(bIsOneOfExact("Rechnungen", aList, 10));
}

// Fillers in the text are skipped and text after the whole pattern is accepted. A minimum of 5
// fails against the four characters of GMBH, and an empty pattern never matches.
TEST(FuzzyMatchTest, EqualNoFillerIgnoresFillersAndNeedsTheWholePattern) {
    const struct {
        const char* szText;
        const char* szPattern;
        int nMinimum;
        bool bEqual;
    } aCases[] = {
        {"GMBH", "GMBH", 4, true},     {"G.M.B.H.", "GMBH", 4, true}, {"GMBH & CO", "GMBH", 4, true},
        {"GMB", "GMBH", 1, false},     {"GMBX", "GMBH", 1, false},    {"GMBH", "GMBH", 5, false},
        {"GM", "G-M:", 2, false},      {"ABC", "", 0, false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(IsEqualNoFiller(c.szText, c.szPattern, c.nMinimum), c.bEqual) << c.szText << " " << c.szPattern;
}

// The check after the call requires the writable pattern buffer to be unchanged.
TEST(FuzzyMatchTest, StringInWeighsFoundWordsByLength) {
    char szPattern[] = "MUSTER BAU GMBH";
    // MUSTER (6) and GMBH (4) found with 100, BAU (3) not: 1000 / 13
    EXPECT_EQ(nFuzzyFindStringIn("FIRMA MUSTER GMBH", szPattern), 76);
    EXPECT_STREQ(szPattern, "MUSTER BAU GMBH");
    char szEmpty[] = "";
    EXPECT_EQ(nFuzzyFindStringIn("MUSTER", szEmpty), 0);
}

// Two digits out of four give 50 percent, and an empty text leaves nPercent untouched.
// RemoveSchutz drops brackets, hyphens and blanks and cuts its output to the buffer size less one,
// as "ABC" with size 4 shows.
TEST(FuzzyMatchTest, NumberAndProtectionHelpers) {
    int nPercent = -1;
    EXPECT_EQ(nCountNum("AB12", &nPercent), 2);
    EXPECT_EQ(nPercent, 50);
    nPercent = -1;
    EXPECT_EQ(nCountNum("", &nPercent), 0);
    EXPECT_EQ(nPercent, -1);
    EXPECT_TRUE(IsNrTrenner(" - / "));
    EXPECT_FALSE(IsNrTrenner("-/."));  // three separators
    EXPECT_FALSE(IsNrTrenner(" a "));
    char szOut[8];
    RemoveSchutz(szOut, "(DE-12) [34]", sizeof szOut);
    EXPECT_STREQ(szOut, "DE1234");
    RemoveSchutz(szOut, "ABCDEFGHIJ", 4);
    EXPECT_STREQ(szOut, "ABC");
    const char* szText = ": -AB";
    EXPECT_EQ(pNextStart(szText, 5), szText + 3);
    EXPECT_EQ(pNextStart(szText, 3), szText + 2);  // no start within the first two positions
    const char* szColon = ":";
    EXPECT_EQ(pNextStart(szColon, 5), szColon + 1);  // the text ends first
}

// The blank counts toward the allowance: in "IBAN: " both the colon and the blank are skipped,
// while in "IBAN:: " the two colons use it up and the blank stays.
TEST(FuzzyMatchTest, NextEqualSkipsUpToTwoFillersBehindTheMatch) {
    const char* pEnd = nullptr;
    EXPECT_TRUE(NextEqual("IBAN: DE02", "IBAN", pEnd));
    EXPECT_STREQ(pEnd, "DE02");
    EXPECT_TRUE(NextEqual("IBAN:: DE02", "IBAN", pEnd));
    EXPECT_STREQ(pEnd, " DE02");
    EXPECT_FALSE(NextEqual("KONTO", "IBAN", pEnd));
}

// pEnd points into the caller's text just behind the word. In the right-hand search, pPos lands on
// the blank before GMBH (index 6).
TEST(FuzzyMatchTest, WordSearchesRestoreTheText) {
    char szText[] = "ZAHLBAR BIS 12.03.";
    const char* pEnd = nullptr;
    EXPECT_EQ(nFuzzyFindWordInString(szText, "BIS", pEnd), 100);
    EXPECT_STREQ(szText, "ZAHLBAR BIS 12.03.");
    EXPECT_STREQ(pEnd, " 12.03.");

    const char* szCompany = "MUSTER GMBH";
    const char* pPos = nullptr;
    EXPECT_TRUE(nFuzzyFindWordInStringRight(szCompany, "GMBH", pPos, 80));
    EXPECT_EQ(pPos, szCompany + 6);
    EXPECT_FALSE(nFuzzyFindWordInStringRight("MUSTER AG", "GMBH", pPos, 80));
}

// pEndA ends at the text's terminator once the hyphen in one text and the blank in the other are
// stepped over. Both end pointers may be null, and an empty text never matches.
TEST(FuzzyMatchTest, EqualNoFillerNextIgnoresFillersAndSingleBlanks) {
    const char* pEndA = nullptr;
    const char* pEndB = nullptr;
    EXPECT_TRUE(IsEqualNoFillerNext("DE12-34", "DE12 34", &pEndA, &pEndB));
    EXPECT_STREQ(pEndA, "");
    EXPECT_TRUE(IsEqualNoFillerNext("AB.C", "ABC", nullptr, nullptr));
    EXPECT_FALSE(IsEqualNoFillerNext("AB", "AC", nullptr, nullptr));
    EXPECT_FALSE(IsEqualNoFillerNext("", "AC", nullptr, nullptr));
}

TEST(FuzzyMatchTest, CharacterSetsHoldTheWindows1252Bytes) {
    EXPECT_EQ(std::string(sLowerCaseUmlaute), std::string("\xF6\xFC\xE4\xDF"));
    EXPECT_EQ(std::string(sUmlaute), std::string("\xD6\xDC\xC4\xDF"));
    for (char c : std::string("':,;.!|\x97-\x95`"))
        EXPECT_TRUE(IsFillerChar(c)) << static_cast<int>(static_cast<unsigned char>(c));
    EXPECT_FALSE(IsFillerChar(' '));
    EXPECT_FALSE(IsFillerChar('\0'));
    EXPECT_FALSE(IsFillerChar('\x96'));
    EXPECT_TRUE(bIsOneOfExactCaseSensitiv("FAMILIE", sBlackKeyWordAddress));
}

// The terminator counts as lower case. HelperGetZifferFuzzy maps look-alike letters to digits,
// keeps digits, and returns 0 for a letter with no digit reading, such as S.
TEST(FuzzyMatchTest, SmallCharacterTests) {
    EXPECT_TRUE(IsLowerCaseBuchstabe('a'));
    EXPECT_TRUE(IsLowerCaseBuchstabe('\xFC'));
    EXPECT_TRUE(IsLowerCaseBuchstabe('\0'));
    EXPECT_FALSE(IsLowerCaseBuchstabe('\xDC'));
    EXPECT_TRUE(IsUpperCaseStringAnsi("M\xDCLLER 12"));
    EXPECT_FALSE(IsUpperCaseStringAnsi("M\xFC"));
    EXPECT_TRUE(IsUpperCaseStringAnsi(""));
    const char aMisread[][2] = {{'O', '0'}, {'o', '0'}, {'B', '8'}, {'I', '1'}, {'|', '1'}, {'7', '7'}, {'S', 0}};
    for (const auto& pair : aMisread)
        EXPECT_EQ(HelperGetZifferFuzzy(pair[0]), pair[1]) << pair[0];
}

TEST(FuzzyMatchTest, IsTextCountsUpperCasedLetters) {
    EXPECT_TRUE(HelperIsText("M\xFCller", 6, 0));  // the u-umlaut counts as a letter
    EXPECT_FALSE(HelperIsText("AB12", 2, 1));
    EXPECT_FALSE(HelperIsText("A123", 0, 5));       // more digits than letters
    EXPECT_TRUE(HelperIsText("", 0, 0));
}

// A postcode here is four or five digits, optionally after a one- or two-letter prefix (lower case
// accepted) joined by one hyphen or blank. Repeated hyphens, a digit prefix or a long leading word
// reject it.
TEST(FuzzyMatchTest, IsPLZ) {
    const struct {
        const char* szText;
        bool bPostcode;
    } aCases[] = {
        {"12345", true},   {"D-12345", true},     {"CH 8000", true},    {"d-12345", true},
        {"1234567", false}, {"AB-12", false},      {"12", false},        {"ABCDEF 12345", false},
        {"D----12345", false}, {"123-12345", false}, {"\xD6-1234", true},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(HelperIsPLZ(c.szText), c.bPostcode) << c.szText;
}

// Five letters and digits mixed pass, as do two four-digit groups joined by a hyphen. Three
// groups, six digits or more than two leading letters fail.
TEST(FuzzyMatchTest, IsPLZAlt) {
    const struct {
        const char* szText;
        bool bPostcode;
    } aCases[] = {
        {"12345", true}, {"AB123", true}, {"ABC12345", false}, {"12", false},
        {"123456", false}, {"1234-5678", true}, {"12-34-56", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(HelperIsPLZAlt(c.szText), c.bPostcode) << c.szText;
}

// Separators are ignored, and the +49 or 0049 prefix, with or without "(0)", matches a national
// number starting with 0. A "(1)" in brackets fails, as does a null or empty first number.
TEST(FuzzyMatchTest, IsTelefonEqual) {
    const struct {
        const char* szA;
        const char* szB;
        bool bEqual;
    } aCases[] = {
        {"0511/123-45", "0511 12345", true},
        {"0511 12345", "0611 12345", false},
        {"0511 123", "+49 511 123", true},
        {"0511 123", "0049 (0) 511 123", true},
        {"+49 511 123", "0511 123", true},
        {"0511 123", "+4 511 123", false},  // one-digit country codes pass only for 1
        {"0511 123", "+1 511 123", true},
        {"0511 123", "+49 (1) 511 123", false},
        {"", "123", false},
        {nullptr, "123", false},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(std::string(c.szA ? c.szA : "null") + " / " + c.szB);
        EXPECT_EQ(HelperIsTelefonEqual(c.szA, c.szB), c.bEqual);
    }
}

// Salutations are dropped, and one missing letter in the surname still scores 100. The name may be
// split over the separate arguments, which accept nullptr.
TEST(FuzzyMatchTest, NameMatch) {
    EXPECT_EQ(HelperNameMatch("HERR MAX MUSTERMANN", "", "", "MAX MUSTERMAN", "", ""), 100);
    EXPECT_EQ(HelperNameMatch("Frau Erika", "Musterfrau", nullptr, "ERIKA MUSTERFRAU", nullptr, nullptr), 100);
    EXPECT_EQ(HelperNameMatch("HANS MEIER", "", "", "OTTO SCHULZE", "", ""), 0);
    EXPECT_EQ(HelperNameMatch("HERR", "", "", "MAX", "", ""), 0);  // nothing left of the first name
    // A word that finds no partner counts in full against the score: (3 + 10) / 19 characters.
    EXPECT_EQ(HelperNameMatch("MAX MUSTERMANN", "", "", "MAX MUSTERMANN ZUSATZ", "", ""), 68);
}

}  // namespace
