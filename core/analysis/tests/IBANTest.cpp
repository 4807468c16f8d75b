/*
 * Drives CIBAN through its checks on fixed texts. It covers the strict check and the flags it
 * leaves behind (missing characters, re-read request, country index), and the fuzzy check that
 * repairs letters read in place of digits. It also covers SetValue's blank removal and cut,
 * reading from a CNumBlock or a labelled line, the country words before an IBAN, widening the
 * rectangle for missing characters, and bank name matching. Several tests build the object through
 * WithText, which stores the text unchanged, so each check sees exactly the given characters.
 */
#include "core/analysis/IBAN.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/analysis/NumBlock.h"
#include "core/analysis/tests/WordFixtures.h"
#include "core/foundation/TextUtils.h"

namespace {

// Copies the text straight into sIBAN, bounded by the buffer's size, instead of going through
// SetValue. Blanks, end marks and lower case therefore stay in place and no flag is reset.
// StrictCheckCases relies on this when it expects sIBAN to come back unchanged.
CIBAN WithText(const char* szText) {
    CIBAN iban;
    strcpycut(iban.sIBAN, szText, sizeof(iban.sIBAN));
    return iban;
}

// Check digits computed with Python's int(c, 36) rule.
const char* const kValidIBANs[] = {"DE79000000001234567890", "DE16000000002345678901", "DE03000000003456789012",
                                   "DE89370400440532013000"};

// Each row gives the strict verdict and the three fields _IsValid leaves behind. For DE the
// expected length is 22. With 21 characters the check reports 1 missing and asks for a re-read,
// and with 16 it reports 6 and asks for a re-read. With 15 it reports 7 without a re-read, and at
// 14 the country index stays -1. One character too many without an end mark gives -1 missing.
TEST(CIBANTest, StrictCheckCases) {
    struct Case {
        const char* szText;
        bool bValid;
        int nMissing;
        bool bReRead;
        int nCountry;
    };
    const Case cases[] = {
        {"DE89370400440532013000", true, 0, false, 0},
        {"DE89370400440532013001", false, 0, true, 0},         // last digit changed
        {"DE47370400440532013A00", false, 0, false, 0},        // checksum matches, but a letter after DE
        {"GB82WEST12345698765432", true, 0, false, 6},         // British bank code of letters
        {"CY17002001280000001200527600", true, 0, false, 35},  // Cyprus, the table's last entry
        {"DE8937040044053201300", false, 1, true, 0},          // last character missing
        {"DE893704004405320", false, 5, true, 0},
        {"DE89370400440532", false, 6, true, 0},
        {"DE8937040044053", false, 7, false, 0},               // 7 short: no re-read
        {"DE893704004405", false, 0, false, -1},               // 14 characters
        {"DE89370400440532013000.1234", true, 0, false, 0},    // end marks: only 22 characters count
        {"DE89370400440532013000/1234", true, 0, false, 0},
        {"DE89370400440532013000 1234", true, 0, false, 0},
        {"DE89370400440532013000.123456789012", false, 0, false, -1},  // 35 characters
        {"DE893704004405320130001", false, -1, true, 0},       // one too many, no end mark
        {"XX89370400440532013000", false, 0, false, -1},
        {"de89370400440532013000", false, 0, false, -1},
        // Under a code-minus-55 rule for every byte up to 127 these would pass mod 97.
        {"GB32WEST1234569876543[", false, 0, false, 6},
        {"GB71WEST12345698765|32", false, 0, false, 6},
        {"GB53west12345698765432", false, 0, false, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CIBAN iban = WithText(c.szText);
        EXPECT_EQ(iban._IsValid(), c.bValid);
        EXPECT_EQ(iban.nMissingChars, c.nMissing);
        EXPECT_EQ(iban.bReReadNeeded, c.bReRead);
        EXPECT_EQ(iban.nCountryIndex, c.nCountry);
        // For every row the stored text must be unchanged: the strict check only judges it, even
        // where a repair would be possible.
        EXPECT_STREQ(iban.sIBAN, c.szText);
    }
}

// Every single substitution and every swap of two adjacent different characters must fail.
TEST(CIBANTest, StrictCheckCatchesEveryTypo) {
    // Digits and capitals, plus lower case and bracket characters. The extra characters must fail
    // too, although a lax letter-to-number rule could map them onto valid values, as the last rows
    // of StrictCheckCases show.
    const std::string sAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZoOl|[]";
    for (const char* szValid : kValidIBANs) {
        SCOPED_TRACE(szValid);
        CIBAN original;
        original.SetValue(szValid, CRect());
        EXPECT_TRUE(original._IsValid());
        // Rebuilds the IBAN in printed form with a blank before every fourth character, e.g. DE89
        // 3704 0044 ... SetValue must drop those blanks for the check to pass.
        std::string sGrouped;
        for (size_t i = 0; i < std::strlen(szValid); ++i)
            sGrouped += (i > 0 && i % 4 == 0 ? " " : "") + std::string(1, szValid[i]);
        CIBAN grouped;
        grouped.SetValue(sGrouped.c_str(), CRect());
        EXPECT_TRUE(grouped._IsValid()) << sGrouped;

        const std::string sText = szValid;
        for (size_t i = 0; i < sText.size(); ++i) {
            for (char c : sAlphabet) {
                if (c == sText[i])
                    continue;
                std::string sTypo = sText;
                sTypo[i] = c;
                EXPECT_FALSE(WithText(sTypo.c_str())._IsValid()) << sTypo;
            }
            // Swapping two equal neighbours gives the same text, so only pairs of different
            // characters are tried.
            if (i + 1 < sText.size() && sText[i] != sText[i + 1]) {
                std::string sSwap = sText;
                std::swap(sSwap[i], sSwap[i + 1]);
                EXPECT_FALSE(WithText(sSwap.c_str())._IsValid()) << sSwap;
            }
        }
    }
}

TEST(CIBANTest, FuzzyCheckRepairsOCRConfusions) {
    struct Case {
        const char* szText;
        const char* szRepaired;
    };
    const Case cases[] = {
        {"DE89370400440532O13000", "DE89370400440532013000"},  // O for 0
        {"DE89370400440532o13000", "DE89370400440532013000"},
        {"DE89370400440532013D00", "DE89370400440532013000"},
        {"DE89370400440532OI3000", "DE89370400440532013000"},  // I for 1 after O for 0
        {"DE89370400440S32013000", "DE89370400440532013000"},
        {"DEB9370400440532013000", "DE89370400440532013000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CIBAN strict = WithText(c.szText);
        EXPECT_FALSE(strict.IsValidFuzzy(nullptr, false));
        EXPECT_STREQ(strict.sIBAN, c.szText);
        CIBAN repaired = WithText(c.szText);
        EXPECT_TRUE(repaired.IsValidFuzzy(nullptr, true));
        EXPECT_STREQ(repaired.sIBAN, c.szRepaired);
    }
    // The country code is never repaired.
    CIBAN country = WithText("DO89370400440532013000");
    // DO is one letter away from DE, yet the fuzzy check does not touch the country code, and the
    // result stays false.
    EXPECT_FALSE(country.IsValidFuzzy(nullptr, true));
    EXPECT_EQ(std::string(country.sIBAN, 2), "DO");
    // Below 15 characters nothing is checked.
    CIBAN tooShort = WithText("DE893704004405");
    // The flag is set beforehand to show that the fuzzy check clears it for a text too short to
    // check.
    tooShort.bReReadNeeded = true;
    EXPECT_FALSE(tooShort.IsValidFuzzy(nullptr, true));
    EXPECT_FALSE(tooShort.bReReadNeeded);
}

TEST(CIBANTest, SetValueDropsBlanksAndCuts) {
    CIBAN iban;
    iban.bReReadNeeded = true;
    iban.SetValue("DE89 3704 0044 0532 0130 00", CRect{1, 2, 3, 4});
    EXPECT_STREQ(iban.sIBAN, "DE89370400440532013000");
    EXPECT_EQ(iban.rect, (CRect{1, 2, 3, 4}));
    EXPECT_FALSE(iban.bReReadNeeded);
    // Sixty characters come back as 43, the most sIBAN keeps after SetValue.
    iban.SetValue(std::string(60, '7').c_str(), CRect());
    EXPECT_EQ(std::strlen(iban.sIBAN), 43u);
}

// IsValid on a CNumBlock skips the label before DE, repairs the O, stores the block's rectangle
// and marks the block eIBAN. A block whose text from DE is only 14 characters long keeps eUnknown.
TEST(CIBANTest, IsValidTakesTheTextFromDE) {
    CRect rect{10, 20, 300, 40};
    CNumBlock block("IBAN:DE89370400440532O13000", rect, nullptr, 3, 5, 0, 0);
    CIBAN iban;
    EXPECT_TRUE(iban.IsValid(&block, nullptr));
    EXPECT_EQ(block.nTyp, CNumBlock::eIBAN);
    EXPECT_STREQ(iban.sIBAN, "DE89370400440532013000");
    EXPECT_EQ(iban.rect, rect);

    CNumBlock shortBlock("IBAN DE8937040044", rect, nullptr, 3, 5, 0, 0);
    EXPECT_FALSE(iban.IsValid(&shortBlock, nullptr));
    EXPECT_EQ(shortBlock.nTyp, CNumBlock::eUnknown);
}

// ReReadValue finds the IBAN after a label and joins groups split by blanks, dashes or dots,
// repairing an O on the way. A wrong check digit, a cut IBAN or a 15-character text gives false.
TEST(CIBANTest, ReReadFindsTheIBANBehindALabel) {
    struct Case {
        const char* szText;
        bool bFound;
    };
    const Case cases[] = {
        {"IBAN: DE89 3704 0044 0532 0130 00", true},
        {"IBAN DE89-3704-0044-0532-0130-00 BIC COBADEFFXXX", true},
        {"Konto IBAN:DE89.3704.0044.0532.O130.00", true},
        {"IBAN: DE89 3704 0044 0532 0130 01", false},
        {"IBAN: DE89 3704", false},
        {"DE8937040044053", false},  // shorter than 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CIBAN iban;
        EXPECT_EQ(iban.ReReadValue(c.szText, CRect()), c.bFound);
        if (c.bFound) {
            EXPECT_STREQ(iban.sIBAN, "DE89370400440532013000");
        }
    }
}

TEST(CIBANTest, CountryWordsBeforeAnIBAN) {
    // ValidNachLand accepts two check characters that are digits or letters the fuzzy check
    // repairs (o, O, I, S). A, X, a single character and an empty text are rejected.
    for (const char* szCheck : {"89", "oO", "IS", "8S"})
        EXPECT_TRUE(CIBAN::ValidNachLand(szCheck)) << szCheck;
    for (const char* szCheck : {"8A", "X9", "8", ""})
        EXPECT_FALSE(CIBAN::ValidNachLand(szCheck)) << szCheck;

    CIBAN iban;
    COCRWord cy = MakeWord("cy", 0, 0, 20, 20);
    // IsIBANLand accepts a lower-case country word and records its table index. A digit in the
    // word, an unknown code or a three-letter word does not count.
    EXPECT_TRUE(iban.IsIBANLand(&cy));
    EXPECT_EQ(iban.nCountryIndex, 35);
    for (const char* szWord : {"D1", "XX", "DEU"}) {
        COCRWord word = MakeWord(szWord, 0, 0, 20, 20);
        EXPECT_FALSE(iban.IsIBANLand(&word)) << szWord;
    }

    // IsIBANLandBlock4 puts a four-character word of country and check digits in front of the 18
    // stored characters, giving the full 22-character IBAN.
    iban.SetValue("370400440532013000", CRect());
    COCRWord block4 = MakeWord("DE89", 0, 0, 40, 20);
    EXPECT_TRUE(iban.IsIBANLandBlock4(&block4));
    EXPECT_STREQ(iban.sIBAN, "DE89370400440532013000");
    iban.SetValue("12345678901234567890123456789012345678", CRect());  // 38 + 4 > 41
    EXPECT_FALSE(iban.IsIBANLandBlock4(&block4));
}

TEST(CIBANTest, AppendMissingWidensTheRectangle) {
    CIBAN iban = WithText("DE8937040044053201300");
    iban.rect = CRect{100, 0, 310, 20};
    EXPECT_FALSE(iban.IsValidFuzzy(nullptr, false));
    ASSERT_EQ(iban.nMissingChars, 1);
    iban.AppendMissingToRect();
    // The rectangle is 210 wide for 21 characters, so one character counts as 210 / 21 + 1 = 11.
    // The right edge is therefore expected at 310 + 3 × 11 = 343.
    EXPECT_EQ(iban.rect.right, 310 + 3 * (210 / 21 + 1));

    // An empty text has no character width: the rectangle stays.
    CIBAN empty;
    // The missing count and the re-read flag are set by hand, so the empty text is the only reason
    // the edge may stay at 310.
    empty.bReReadNeeded = true;
    empty.nMissingChars = 5;
    empty.rect = CRect{100, 0, 310, 20};
    empty.AppendMissingToRect();
    EXPECT_EQ(empty.rect.right, 310);
}

// IsBankNameEqual also matches names that only share a bank word with the given bank, as KASSE or
// BANK here. An unrelated name, an empty or blank name and a null pointer give false.
TEST(CIBANTest, BankNameTest) {
    struct Case {
        const char* szBank;
        const char* szName;
        bool bEqual;
    };
    const Case cases[] = {
        {"COMMERZBANK", "COMMERZBANK", true},
        {"COMMERZBANK", "COMMERZBANK AG", true},
        {"COMMERZBANK", "MAX MUSTERMANN", false},
        {"SPARKASSE KOELNBONN", "STADTSPARKASSE", true},  // contains KASSE
        {"COMMERZBANK", "DEUTSCHE BANK", true},
        {"COMMERZBANK", "", false},
        {"COMMERZBANK", "   ", false},
        {"COMMERZBANK", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szName ? c.szName : "(null)");
        EXPECT_EQ(CIBAN::IsBankNameEqual(c.szBank, c.szName), c.bEqual);
    }
}

}  // namespace
