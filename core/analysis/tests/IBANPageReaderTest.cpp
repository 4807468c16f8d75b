/*
 * Runs the IBAN reading on pages built from words with fixed pixel positions, either through the
 * page's word analysis or by calling CIBAN directly, and checks the IBANs, number blocks, BICs and
 * payee names found. Each page's OCR re-read is replaced by a lambda, so each test decides whether
 * a region is read again and what text comes back. CBankTables supplies the BICs and bank names
 * for the BIC checks and the payee search.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/tests/BankTables.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

// Words of one line 8 px apart, 20 px per character, base line y.
void Tight(CTestPage& page, int x, int y, const std::vector<const char*>& aWords) {
    // For example, "DE89" spans x to x + 80, 30 px high above the base line, and the next word
    // starts at x + 88.
    for (const char* szWord : aWords) {
        const int nWidth = 20 * static_cast<int>(std::string(szWord).size());
        page.Add(szWord, x, y - 30, x + nWidth, y);
        x += nWidth + 8;
    }
}

TEST(IBANPageReaderTest, IBANsSpreadOverWordsAreRead) {
    struct Case {
        std::vector<const char*> aWords;
        const char* szIBAN;
        bool bReRead;
    };
    // The cases cover a label, a label misread as 1BAN, and a country code split from the rest.
    // The last case is one character short: its re-read is refused, so no IBAN is kept, though the
    // number block remains.
    const std::vector<Case> aCases = {
        {{"DE89", "3704", "0044", "0532", "0130", "00"}, "DE89370400440532013000", false},
        {{"IBAN:", "DE89", "3704", "0044", "0532", "0130", "00"}, "DE89370400440532013000", false},
        {{"1BAN", "DE89", "3704", "0044", "0532", "0130", "00"}, "DE89370400440532013000", false},
        {{"DE", "89370400440532013000"}, "DE89370400440532013000", false},
        {{"IBAN", "DE89", "3704", "0044", "0532", "0130", "0"}, "DE8937040044053201300", true},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 300, {"Muster", "GmbH"});
        Tight(page, 200, 500, c.aWords);
        page.Line(200, 800, {"Vielen", "Dank"});
        page.m_fnReReadOCR = [](CString&, uint32_t, CRect) { return false; };
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        // the IBAN is also a number block; a short one fails its re-read here and is dropped
        bool bBlock = false;
        for (const auto& p : page.m_aNumBlocks)
            bBlock = bBlock || std::string(p->sText.c_str()) == c.szIBAN;
        EXPECT_TRUE(bBlock) << c.aWords[0];
        EXPECT_EQ(page.m_aIBAN.size(), c.bReRead ? 0u : 1u) << c.aWords[0];
        if (!c.bReRead && !page.m_aIBAN.empty()) {
            EXPECT_STREQ(page.m_aIBAN[0]->sIBAN, c.szIBAN);
        }

    }
}

// Without a label before it, an IBAN whose check digits were misread is still a candidate and is
// read again from its region (here the region reads right).
TEST(IBANPageReaderTest, MisreadIBANInRunningTextIsReadAgain) {
    // The lambda counts its calls and returns the correctly read line, and each page must ask for
    // exactly one re-read.
    const std::vector<std::vector<const char*>> aCases = {
        {"auf", "unser", "Konto", "DES9", "3704", "0044", "0532", "0130", "00", "bei"},  // 8 read as S
        {"auf", "unser", "Konto", "DES", "3704", "0044", "0532", "0130", "00", "bei"},   // 89 read as S
    };
    for (const auto& aWords : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        page.Line(200, 300, {"Muster", "GmbH"});
        Tight(page, 200, 500, aWords);
        page.Line(200, 800, {"Vielen", "Dank"});
        int nReReads = 0;
        page.m_fnReReadOCR = [&nReReads](CString& sText, uint32_t, CRect) {
            ++nReReads;
            sText = "Konto DE89 3704 0044 0532 0130 00 bei";
            return true;
        };
        ASSERT_TRUE(page.AnalyzeWords(1, &doc));
        EXPECT_EQ(nReReads, 1) << aWords[3];
        ASSERT_EQ(page.m_aIBAN.size(), 1u) << aWords[3];
        EXPECT_STREQ(page.m_aIBAN[0]->sIBAN, "DE89370400440532013000");
    }
}

TEST(IBANPageReaderTest, ShortIBANIsWidenedForTheReRead) {
    CTestPage page;
    page.Line(200, 300, {"Muster", "GmbH"});
    Tight(page, 200, 500, {"IBAN", "DE89", "3704", "0044", "0532", "0130", "0"});
    // m_nLastWord is a count, so nLast indexes the trailing "0". The read starts there and reaches
    // back to "DE89", five words earlier, for the left edge.
    const int nLast = page.m_nLastWord - 1;
    page.WorkBlock().Start(&page.m_pWords[nLast], nLast);
    CIBAN iban;
    ASSERT_TRUE(iban.Read(&page.WorkBlock(), &page));
    EXPECT_TRUE(iban.bReReadNeeded);
    EXPECT_EQ(iban.nMissingChars, 1);
    // Since 21 of 22 characters were read, the rectangle is widened past the last word for the
    // re-read.
    EXPECT_GT(iban.rect.right, page.m_pWords[nLast].rect.right);
    EXPECT_EQ(iban.rect.left, page.m_pWords[nLast - 5].rect.left);
}

TEST(IBANPageReaderTest, BICIsRepairedInACopyOfTheWord) {
    struct Case {
        const char* szWord;
        bool bSet;
        const char* szBIC;
    };
    const std::vector<Case> aCases = {
        {"COBADEFF123", true, "COBADEFF123"},
        {"COBADEFFXXX", false, ""},
        {"COBADEFF1O0", true, "COBADEFF100"},  // branch digits repaired
        {"COBADEFF1Q0", true, "COBADEFF123"},  // an unreadable branch digit: the master BIC
        {"DRESDEFF100", false, ""},
        {"COBA", false, ""},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        page.Line(200, 500, {c.szWord});
        CIBAN iban;
        EXPECT_EQ(iban.CheckBICAndSet(&page.m_pWords[0], "COBADEFF123", &page), c.bSet) << c.szWord;
        EXPECT_STREQ(iban.sBIC, c.szBIC) << c.szWord;
        EXPECT_STREQ(page.m_pWords[0].sTextUpper.c_str(), c.szWord);
    }
}

// The label word is not taken as the BIC; the value and rectBIC come from the word to its right.
TEST(IBANPageReaderTest, ShortBICLabelTakesTheWordRightOfIt) {
    CTestPage page;
    page.Line(200, 500, {"BIC:", "COBADEFF123"});
    CIBAN iban;
    EXPECT_TRUE(iban.CheckBICAndSet(&page.m_pWords[0], "COBADEFF123", &page));
    EXPECT_STREQ(iban.sBIC, "COBADEFF123");
    EXPECT_EQ(iban.rectBIC, page.m_pWords[1].rect);
}

// Lines 50 px apart from y = 200 (the IBAN's line is given by its y); the IBAN is one word.
CIBAN ReadPayee(CTestPage& page, CBankTables& tables, const char* szIBAN, int nIBANLine, bool bExpected) {
    int nIndex = -1;
    for (int i = 0; i < page.m_nLastWord; ++i)
        if (std::string(page.m_pWords[i].sText.c_str()) == szIBAN)
            nIndex = i;
    EXPECT_GE(nIndex, 0);
    CIBAN iban;
    iban.SetValue(szIBAN, page.m_pWords[nIndex].rect);
    EXPECT_EQ(iban.ReadEmpaenger(&page, tables.bics, tables.banks), bExpected) << nIBANLine;
    return iban;
}

TEST(IBANPageReaderTest, PayeeAboveTheIBANWithTheMasterBICBelowOrAbove) {
    const char kIBAN[] = "DE89370400440532013000";
    {
        CBankTables tables;
        CTestPage page;
        page.Line(200, 300, {"Muster", "Technik", "GmbH"});
        page.Line(200, 350, {kIBAN});
        page.Line(200, 400, {"BIC:", "COBADEFFXXX"});
        const CIBAN iban = ReadPayee(page, tables, kIBAN, 350, true);
        EXPECT_STREQ(iban.sBIC, "COBADEFFXXX");
        // Word 5 is the BIC word: three name words, the IBAN and the BIC label come first.
        EXPECT_EQ(iban.rectBIC, page.m_pWords[5].rect);
        EXPECT_STREQ(iban.sPayeeName.c_str(), "Muster Technik GmbH");
        EXPECT_STREQ(iban.sBankName.c_str(), "COMMERZBANK");
    }
    {
        // BIC above; the bank's own name and the account line are passed for the payee's label.
        CBankTables tables;
        CTestPage page;
        page.Line(200, 200, {"Kontoinhaber:", "Muster", "GmbH"});
        page.Line(200, 250, {"Sparkasse", "Berlin"});
        page.Line(200, 300, {"BIC", "COBADEFFXXX"});
        page.Line(200, 350, {kIBAN});
        const CIBAN iban = ReadPayee(page, tables, kIBAN, 350, true);
        EXPECT_STREQ(iban.sBIC, "COBADEFFXXX");
        EXPECT_STREQ(iban.sPayeeName.c_str(), "Muster GmbH");
    }
}

TEST(IBANPageReaderTest, NoPayeeWithoutAKnownBICOrPastTheLimits) {
    struct Case {
        const char* szIBAN;
        std::vector<std::vector<const char*>> aLinesAbove;  // ending at y = 300
        const char* szWhy;
    };
    const std::vector<Case> aCases = {
        {"DE02120300000000202051", {{"Muster", "GmbH"}}, "bank code not in the master data"},
        {"DE89370400440532013000", {{"IBAN-Nummer"}}, "the IBAN label ends the search"},
        {"DE89370400440532013000", {{"Muster", "GmbH", "Abt.", "7", "Haus", "3"}}, "six words are no name"},
        {"DE89370400440532013000", {{"Muster", "GmbH"}, {"Konto", "1234"}, {"BLZ", "370"}, {"Bank", "x"}, {"BIC", "y"}}, "four lines"},
    };
    for (const Case& c : aCases) {
        CBankTables tables;
        CTestPage page;
        // Five lines above start at y = 100, so they sit at 100 to 300 and keep the 50 px step up
        // to the IBAN at 350 and the BIC at 400.
        int y = 300 - 50 * (static_cast<int>(c.aLinesAbove.size()) - 1);
        for (const auto& aLine : c.aLinesAbove) {
            page.Line(200, y, aLine);
            y += 50;
        }
        page.Line(200, 350, {c.szIBAN});
        page.Line(200, 400, {"BIC:", "COBADEFFXXX"});
        const CIBAN iban = ReadPayee(page, tables, c.szIBAN, 350, false);
        EXPECT_TRUE(iban.sPayeeName.IsEmpty()) << c.szWhy;
    }
}

}  // namespace
