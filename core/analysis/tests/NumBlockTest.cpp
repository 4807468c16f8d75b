/*
 * Checks how CNumBlock classifies the text of a word group together with its rectangle and the
 * label texts to its left and above. Block builds one with a fixed rectangle and chosen labels.
 * Each test then asks one classifier (amount, date, percent, IBAN or VAT number) or a label,
 * punctuation or dump helper. It checks the value, type and any rewritten text left in the block.
 * Classifiers write nValue, nTyp and sValue, so every case starts from a fresh block.
 */
#include "core/analysis/NumBlock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/analysis/OCRWord.h"
#include "core/foundation/testing/GermanLocale.h"

namespace {

// Fixed rectangle 100..300 by 200..230, word range 1 to 2, and 60 as the sixth constructor
// argument. CheckType later moves the left edge to that 60 when it adds DE from a label.
CNumBlock Block(const char* szText, const char* szLeft = "", const char* szAbove = "") {
    CRect rect{100, 200, 300, 230};
    CNumBlock block(szText, rect, nullptr, 1, 2, 60, 0);
    block.sLeftText = szLeft;
    block.sAboveText = szAbove;
    return block;
}

TEST(CNumBlockTest, ConstructorTakesTheAnchorWord) {
    COCRWord word;
    word.nBaseline = 230;
    word.nHeight = 30;
    word.nReserved3 = 7;
    CRect rect{100, 200, 300, 230};
    // With 0 as the sixth argument the test expects nLeftExt to take rect.left, 100, while 320
    // becomes nRightExt. Baseline, height and attribute come from the word.
    CNumBlock block("12,50", rect, &word, 4, 5, 0, 320);
    EXPECT_EQ(block.nLeftExt, 100);
    EXPECT_EQ(block.nRightExt, 320);
    EXPECT_EQ(block.nBaseLine, 230);
    EXPECT_EQ(block.nHeight, 30);
    EXPECT_EQ(block.nWordAttr, 7);
    EXPECT_EQ(block.nTyp, CNumBlock::eUnknown);
    EXPECT_EQ(block.nFirstWord, 4);
    EXPECT_EQ(block.nLastWord, 5);
}

// nValue holds cents, and nTyp tells comma decimals (eBetrag) from dot decimals (eDotBetrag). Two
// decimals are needed unless the cents are written as -, which IsBetrag rewrites to 00. A sign may
// lead or trail, and a euro sign must touch the number. An underscore as group mark passes only in
// lenient mode. Thirteen digits before the comma pass and fourteen do not.
TEST(CNumBlockTest, AmountCases) {
    struct Case {
        const char* szText;
        bool bLenient;
        bool bAmount;
        int64_t nCents;
        int nTyp;
        const char* szTextAfter;
    };
    const Case cases[] = {
        {"1.234,56", false, true, 123456, CNumBlock::eBetrag, "1.234,56"},
        {"1,234.56", false, true, 123456, CNumBlock::eDotBetrag, "1,234.56"},
        {"12.50", false, true, 1250, CNumBlock::eDotBetrag, "12.50"},
        {"12,50", false, true, 1250, CNumBlock::eBetrag, "12,50"},
        {",50", false, true, 50, CNumBlock::eBetrag, ",50"},
        {"12,50-", false, true, -1250, CNumBlock::eBetrag, "12,50-"},
        {"-12,50", false, true, -1250, CNumBlock::eBetrag, "-12,50"},
        {"- 12,50", false, true, -1250, CNumBlock::eBetrag, "- 12,50"},
        {"+12,50", false, true, 1250, CNumBlock::eBetrag, "+12,50"},
        {"1'234,56", false, true, 123456, CNumBlock::eBetrag, "1'234,56"},
        {"12,50\xE2\x82\xAC", false, true, 1250, CNumBlock::eBetrag, "12,50\xE2\x82\xAC"},  // euro sign
        {"12,50E", false, true, 1250, CNumBlock::eBetrag, "12,50E"},
        {"1234567890123,45", false, true, 123456789012345, CNumBlock::eBetrag, "1234567890123,45"},
        {"12,-", false, true, 1200, CNumBlock::eBetrag, "12,00"},
        {"1.234,-", false, true, 123400, CNumBlock::eBetrag, "1.234,00"},
        {"1_234,56", true, true, 123456, CNumBlock::eBetrag, "1_234,56"},
        {"1_234,56", false, false, 0, CNumBlock::eUnknown, "1_234,56"},
        {"1234", false, false, 0, CNumBlock::eUnknown, "1234"},
        {"1.234", false, false, 0, CNumBlock::eUnknown, "1.234"},
        {"12,5", false, false, 0, CNumBlock::eUnknown, "12,5"},
        {"12345678901234,56", false, false, 0, CNumBlock::eUnknown, "12345678901234,56"},
        {"12,50 \xE2\x82\xAC", false, false, 0, CNumBlock::eUnknown, "12,50 \xE2\x82\xAC"},
        {"12.-", false, false, 0, CNumBlock::eUnknown, "12.-"},
        {"12,34,56", false, false, 0, CNumBlock::eUnknown, "12,34,56"},
        {"12,345,67", false, true, 1234567, CNumBlock::eBetrag, "12,345,67"},
        {"12,50x", false, false, 0, CNumBlock::eUnknown, "12,50x"},
        // Digit groups that would overrun an int64: never an amount.
        {"1.234.567.890.123.456.789.012,50", false, false, 0, CNumBlock::eUnknown,
         "1.234.567.890.123.456.789.012,50"},
        {"99.999.999.999.999.999,-", false, false, 0, CNumBlock::eUnknown, "99.999.999.999.999.999,-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CNumBlock block = Block(c.szText);
        EXPECT_EQ(block.IsBetrag(c.bLenient), c.bAmount);
        if (c.bAmount) {
            EXPECT_EQ(block.nValue, c.nCents);
        }
        EXPECT_EQ(block.nTyp, c.nTyp);
        EXPECT_STREQ(block.sText, c.szTextAfter);
    }
}

// A date sets nValue to YYYYMMDD, e.g. 31.12.23 gives 20231231. Day-month-year, ISO, month/day,
// eight plain digits and German month names are read, and 1999 and 2031 fall outside the accepted
// years. Lenient mode drops a stray digit before the day.
TEST(CNumBlockTest, DateCases) {
    struct Case {
        const char* szText;
        bool bLenient;
        int64_t nDate;  // 0: not a date
    };
    const Case cases[] = {
        {"31.12.2023", false, 20231231},
        {"31.12.23", false, 20231231},
        {"2023-12-31", false, 20231231},
        {"31122023", false, 20231231},
        {"31.DEZ.2023", false, 20231231},
        {"31.Dezember2023", false, 20231231},
        {"12/31/2023", false, 20231231},
        {"Datum:05.03.2024", false, 20240305},
        {"1.3.99", false, 0},        // 1999 is outside the years read
        {"29.02.2024", false, 20240229},
        {"131.12.2023", true, 20231231},  // a stray 1 before the day
        {"131.12.2023", false, 0},
        {"311223", false, 0},
        {"31.12.2031", false, 0},
        {"31.12.2023x", false, 0},
        {"2023-12-1", false, 0},
        {"31.12.20233", false, 0},
        // Only dates that exist.
        {"29.02.2023", false, 0},
        {"31.04.2023", false, 0},
        {"13/31/2023", false, 0},
        {"00.12.2023", false, 0},
        // A word of 30 digits is no date, whatever its digits would overflow to.
        {"123456789012345678901234567890", false, 0},
        {"99999999999999999999.12.2023", false, 0},
        {"31.99999999999999999999.2023", false, 0},
        {"Rechnung", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CNumBlock block = Block(c.szText);
        EXPECT_EQ(block.IsDate(c.bLenient), c.nDate != 0);
        if (c.nDate != 0) {
            EXPECT_EQ(block.nValue, c.nDate);
            EXPECT_EQ(block.nTyp, CNumBlock::eDatum);
        }
    }
    // A block already typed as an amount is not read again as a date.
    CNumBlock amount = Block("31.12.2023");
    amount.nTyp = CNumBlock::eBetrag;
    EXPECT_FALSE(amount.IsDate(false));
}

// IsProzent puts the number before the percent sign into sValue without its sign and leaves nTyp
// unchanged. A lone % passes with an empty value; a word between number and sign, or ten digits,
// does not.
TEST(CNumBlockTest, PercentCases) {
    struct Case {
        const char* szText;
        bool bPercent;
        const char* szValue;
    };
    const Case cases[] = {
        {"19%", true, "19"},       {"19 %", true, "19"},   {"19,5 %", true, "19,5"}, {"+ 7%", true, "7"},
        {"%", true, ""},           {"19%abc", true, "19"}, {"19 x %", false, ""},    {"1234567890%", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CNumBlock block = Block(c.szText);
        EXPECT_EQ(block.IsProzent(), c.bPercent);
        EXPECT_STREQ(block.sValue, c.szValue);
        EXPECT_EQ(block.nTyp, CNumBlock::eUnknown);
    }
}

// The flag makes a comma a thousands mark, so 1,5 reads 15. Otherwise a single dot group is a
// decimal point (1.234 stays 1.234), and with both marks the later one is the decimal point. Text
// without digits gives 0.
TEST(CNumBlockTest, GetDoubleResolvesGrouping) {
    struct Case {
        const char* szText;
        bool bCommaIsThousands;
        double dValue;
    };
    const Case cases[] = {
        {"1.234", false, 1.234},     {"1,5", false, 1.5},         {"1,5", true, 15},
        {"1,234.56", false, 1234.56}, {"1.234,56", false, 1234.56}, {"12.50", false, 12.5},
        {"abc", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        EXPECT_DOUBLE_EQ(Block(c.szText).GetDouble(c.bCommaIsThousands), c.dValue);
    }
    // After IsBetrag has typed the block eDotBetrag, the value still reads the same.
    CNumBlock dot = Block("1,234.56");
    ASSERT_TRUE(dot.IsBetrag(false));
    EXPECT_DOUBLE_EQ(dot.GetDouble(false), 1234.56);
}

TEST_F(CGermanLocaleTest, GetDoubleReadsTheDecimalPoint) {
    ASSERT_DOUBLE_EQ(std::atof("12.50"), 12.0) << "the locale did not switch, so the test would prove nothing";
    // GetDouble must give 12.5 where atof gave 12, so its result does not follow the locale's
    // decimal mark.
    EXPECT_DOUBLE_EQ(Block("12.50").GetDouble(false), 12.5);
    EXPECT_DOUBLE_EQ(Block("1.234,56").GetDouble(false), 1234.56);
    EXPECT_DOUBLE_EQ(Block("0,25").GetDouble(false), 0.25);
}

// Trailing full stops, commas, semicolons, colons, closing brackets, ! and ? are dropped, and so
// is a bracket pair around the number. An opening bracket with no partner stays, inner dots as in
// 12.03.2026 stay, and a text of punctuation only keeps its first character.
TEST(CNumBlockTest, SentencePunctuationLeavesTheNumber) {
    const struct {
        const char* szText;
        const char* szExpected;
    } aCases[] = {
        {"48213,", "48213"},         {"4711.", "4711"},          {"4711;", "4711"},
        {"4711):", "4711"},          {"(4711)", "4711"},         {"[4711].", "4711"},
        {"RE-2026/001.", "RE-2026/001"}, {"12.03.2026", "12.03.2026"}, {"(4711", "(4711"},
        {"4711!?", "4711"},          {".", "."},                 {"()", "("},
        {"", ""},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(sWithoutSentencePunctuation(c.szText), c.szExpected) << c.szText;
}

// Dates and amounts own their full stops and commas.
TEST(CNumBlockTest, DatesAndAmountsKeepTheirPunctuation) {
    // A block typed eDatum or eBetrag keeps its text and DropSentencePunctuation returns false. An
    // untyped number loses its trailing comma and the call returns true.
    CNumBlock date = Block("12.03.");
    date.nTyp = CNumBlock::eDatum;
    EXPECT_FALSE(date.DropSentencePunctuation());
    EXPECT_STREQ(date.sText.c_str(), "12.03.");
    CNumBlock amount = Block("12,-");
    amount.nTyp = CNumBlock::eBetrag;
    EXPECT_FALSE(amount.DropSentencePunctuation());
    CNumBlock number = Block("48213,");
    EXPECT_TRUE(number.DropSentencePunctuation());
    EXPECT_STREQ(number.sText.c_str(), "48213");
}

TEST(CNumBlockTest, LabelMatches) {
    // With true the label must stand alone, where a leading or trailing colon is allowed and
    // another word is not. With false the keyword may stand anywhere in the left or the above
    // text.
    EXPECT_TRUE(Block("1,00", "NETTO").IsTextEqual("NETTO", true));
    EXPECT_FALSE(Block("1,00", "SUMME NETTO").IsTextEqual("NETTO", true));
    EXPECT_TRUE(Block("1,00", "SUMME NETTO").IsTextEqual("NETTO", false));
    EXPECT_TRUE(Block("1,00", ":NETTO").IsTextEqual("NETTO", true));
    EXPECT_TRUE(Block("1,00", "", "NETTO:").IsTextEqual("NETTO", true));
    EXPECT_FALSE(Block("1,00", "", "NETTO EUR").IsTextEqual("NETTO", true));
    EXPECT_TRUE(Block("1,00", "", "NETTO EUR").IsTextEqual("NETTO", false));
    EXPECT_TRUE(Block("1,00", "", "BETRAG NETTO").IsTextEqual("NETTO", false));
    EXPECT_FALSE(Block("1,00", "BRUTTO", "SUMME").IsTextEqual("NETTO", false));

    // The keyword list ends with a null pointer. IsTextOneOfOnlyLeft ignores the above text, so
    // NETTO written only above fails there.
    const char* const aKeywords[] = {"BRUTTO", "NETTO", nullptr};
    EXPECT_TRUE(Block("1,00", "", "NETTO").IsTextOneOf(aKeywords));
    EXPECT_FALSE(Block("1,00", "", "NETTO").IsTextOneOfOnlyLeft(aKeywords));
    EXPECT_TRUE(Block("1,00", "GESAMT BRUTTO").IsTextOneOfOnlyLeft(aKeywords));

    // A slash after the label is accepted, another word is not.
    EXPECT_TRUE(Block("1,00", "RECHNUNG NR /").IsTextEqualWordSlashAllowed("RECHNUNG NR"));
    EXPECT_FALSE(Block("1,00", "RECHNUNG NR VOM").IsTextEqualWordSlashAllowed("RECHNUNG NR"));

    bool bLeft = true;
    CNumBlock above = Block("1,00", "X", "DATUM: 1");
    // SearchText returns the text after the keyword and sets bLeft to false when the match lies in
    // the above text.
    const char* pEnd = above.SearchText("DATUM", bLeft);
    ASSERT_NE(pEnd, nullptr);
    EXPECT_FALSE(bLeft);
    EXPECT_STREQ(pEnd, ": 1");
    EXPECT_EQ(above.SearchText("ZAHLBETRAG"), nullptr);
}

// A 20-digit number after a label ending in DE is typed eIBAN with DE put in front, and one
// missing character still counts. Sixteen digits are an IBAN only under an IBAN label. sValue
// holds the IBAN and stays empty for the other types.
TEST(CNumBlockTest, CheckTypeClassifies) {
    struct Case {
        const char* szText;
        const char* szLeft;
        int nTyp;
        const char* szValue;
    };
    const Case cases[] = {
        {"DE89370400440532013000", "", CNumBlock::eIBAN, "DE89370400440532013000"},
        {"DE89370400440532O13000", "", CNumBlock::eIBAN, "DE89370400440532013000"},
        {"89370400440532013000", "IBAN DE", CNumBlock::eIBAN, "DE89370400440532013000"},
        {"8937040044053201300", "IBAN: DE", CNumBlock::eIBAN, "DE8937040044053201300"},  // one missing
        {"1234567890123456", "IBAN", CNumBlock::eIBAN, "1234567890123456"},
        {"31.12.2023", "datum", CNumBlock::eDatum, ""},
        {"1.234,56", "", CNumBlock::eBetrag, ""},
        {"12.50", "", CNumBlock::eDotBetrag, ""},
        {"1234567890123456", "", CNumBlock::eUnknown, ""},
        {"Rechnung", "", CNumBlock::eUnknown, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.szText);
        CNumBlock block = Block(c.szText, c.szLeft);
        EXPECT_EQ(block.CheckType(), c.nTyp);
        EXPECT_STREQ(block.sValue, c.szValue);
    }
    CNumBlock oneMissing = Block("8937040044053201300", "IBAN: DE");
    oneMissing.CheckType();
    // When DE comes from the label, the rectangle's left edge moves to 60, the sixth argument
    // Block passes.
    EXPECT_EQ(oneMissing.rect.left, 60);
    CNumBlock labels = Block("31.12.2023", "rechnungsdatum", "f\xC3\xA4llig");
    labels.CheckType();
    // CheckType upper-cases both labels, umlauts included.
    EXPECT_STREQ(labels.sLeftText, "RECHNUNGSDATUM");
    EXPECT_STREQ(labels.sAboveText, "F\xC3\x84LLIG");
}

TEST(CNumBlockTest, DutchVatNumber) {
    // The check digit counts: changing the last of the nine digits fails, and so does a missing
    // final digit.
    EXPECT_TRUE(Block("NL123456782B01").IsUstIdNr());
    EXPECT_FALSE(Block("NL123456781B01").IsUstIdNr());
    EXPECT_FALSE(Block("NL123456782B0").IsUstIdNr());
}

TEST(CNumBlockTest, DumpLine) {
    CNumBlock block = Block("12,50", "NETTO", "SUMME");
    block.nTyp = CNumBlock::eBetrag;
    // Fields are separated by a tab and a semicolon, starting with the type's name. A
    // 2000-character text is cut so the whole line is 1023 characters.
    EXPECT_EQ(block.sDumpTab(), "Betrag\t;0\t;60\t;100\t;300\t;300\t;12,50\t;NETTO\t;SUMME");
    block.sText = std::string(2000, '1').c_str();
    EXPECT_EQ(block.sDumpTab().size(), 1023u);
}

}  // namespace
