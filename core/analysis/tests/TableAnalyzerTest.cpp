/*
 * Drives CTableAnalyzer with synthetic pages and checks what it finds. CTestPage collects
 * positioned words in reading order, marks chosen words as number blocks, and hands the analyzer
 * the word array together with raw pointers to the blocks. The tests check the item table
 * (pPosTab), the tax table (pSteuerTab), how columns are formed, where the invoice number is
 * picked up, what an empty input gives, and how CSteuerZeile::Complete derives missing tax values
 * in whole cents.
 */
#include "core/analysis/TableAnalyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/analysis/tests/WordFixtures.h"
#include "core/foundation/testing/GermanLocale.h"

namespace {

// A synthetic page: words of height 20 added in reading order, number blocks on chosen words.
struct CTestPage {
    // Each number block holds the address of a word in aWords, so these tests call NumBlock only
    // after the page's last Word; a later push_back may move the words.
    std::vector<COCRWord> aWords;
    std::vector<std::unique_ptr<CNumBlock>> aOwnedNumBlocks;

    void Word(const char* szText, int nLeft, int nRight, int nBaseLine) {
        // The top is nBaseLine - 20, so every word is 20 high and its baseline is its bottom edge.
        aWords.push_back(MakeWord(szText, nLeft, nBaseLine - 20, nRight, nBaseLine));
    }
    // The last word added is also a number block.
    void NumBlock() {
        COCRWord& word = aWords.back();
        aOwnedNumBlocks.push_back(std::make_unique<CNumBlock>(word.sText.c_str(), word.rect, &word, 0, 0, 0, 0));
    }
    void Analyze(CTableAnalyzer& analyzer) {
        std::vector<CNumBlock*> aNumBlocks;
        for (const auto& pNumBlock : aOwnedNumBlocks)
            aNumBlocks.push_back(pNumBlock.get());
        // The page keeps ownership of the blocks; the analyzer gets only raw pointers, a null
        // first argument and page number 1.
        analyzer.AnalyzePage(nullptr, aWords.data(), static_cast<int>(aWords.size()), aNumBlocks, 1);
    }
};

// Headers sit at baseline 100 and item lines at 140, 180 and 240. "M8" at 205 has no amounts, so
// it is joined to "Muttern" with a newline rather than starting a fourth line. "1.234,00" uses the
// German thousands dot and decimal comma and is read as 1234.
TEST(TableAnalyzerTest, ItemTableUnderQuantityAndTotalPriceHeaders) {
    CTestPage page;
    page.Word("Bezeichnung", 40, 200, 100);
    page.Word("Menge", 300, 360, 100);
    page.Word("Gesamtpreis", 450, 600, 100);
    page.Word("Schrauben", 40, 150, 140);
    page.Word("2", 345, 360, 140);
    page.Word("12,50", 545, 600, 140);
    page.Word("Muttern", 40, 130, 180);
    page.Word("10", 335, 360, 180);
    page.Word("3,20", 555, 600, 180);
    page.Word("M8", 40, 70, 205);  // second line of the description
    page.Word("Dübel", 40, 110, 240);
    page.Word("5", 345, 360, 240);
    page.Word("1.234,00", 520, 600, 240);

    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ASSERT_NE(analyzer.pPosTab, nullptr);
    const CTextTable& table = *analyzer.pPosTab;
    // The Bezeichnung column comes first; only the two amount headers get a type checked here.
    ASSERT_EQ(table.aCols.size(), 3u);
    EXPECT_EQ(table.aCols[1]->nHeaderTyp, CTabCol::eMenge);
    EXPECT_EQ(table.aCols[2]->nHeaderTyp, CTabCol::eGPreis);
    ASSERT_EQ(table.aPositionen.size(), 3u);
    const struct {
        double dPreis;
        double dMenge;
        const char* szBezeichnung;
    } kLines[] = {{12.5, 2, "Schrauben"}, {3.2, 10, "Muttern\nM8"}, {1234.0, 5, "Dübel"}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const CRechnPosZeile& line = *table.aPositionen[i];
        EXPECT_TRUE(line.IsValid());
        EXPECT_DOUBLE_EQ(line.dGPreis, kLines[i].dPreis);
        EXPECT_DOUBLE_EQ(line.dMenge, kLines[i].dMenge);
        EXPECT_FALSE(line.bEPreis);  // the quantity column is not taken for the unit price
        EXPECT_STREQ(line.sBezeichnung.c_str(), kLines[i].szBezeichnung);
    }
    // None of the header words names a tax column, so no tax table is expected.
    EXPECT_EQ(analyzer.pSteuerTab, nullptr);
}

// Each price baseline lies 14 above its line: 136, 196 and 256 against 150, 210 and 270. The three
// lines still each get their total price, while quantity and description are left unset.
TEST(TableAnalyzerTest, EveryLineReadsOnePriceWhenTheOtherCellsStandOffItsLine) {
    CTestPage page;
    page.Word("Bezeichnung", 40, 200, 100);
    page.Word("Menge", 300, 360, 100);
    page.Word("Gesamtpreis", 450, 600, 100);
    for (int nLine = 150; nLine <= 270; nLine += 60) {
        page.Word("Ware", 40, 100, nLine);
        page.Word("2", 345, 360, nLine);
        page.Word("9,99", 555, 600, nLine - 14);
    }
    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ASSERT_NE(analyzer.pPosTab, nullptr);
    ASSERT_EQ(analyzer.pPosTab->aPositionen.size(), 3u);
    for (const auto& pLine : analyzer.pPosTab->aPositionen) {
        EXPECT_TRUE(pLine->bGPreis);
        EXPECT_FALSE(pLine->bMenge);
        EXPECT_TRUE(pLine->sBezeichnung.IsEmpty());
    }
}

// The four headers form one table. With Gesamtpreis at the far left, ahead of Bezeichnung, Menge
// and Code, it is not taken as an item table, and no positions are read.
TEST(TableAnalyzerTest, TotalPriceHeaderBeforeTheLastTwoColumnsIsNoItemTable) {
    CTestPage page;
    page.Word("Gesamtpreis", 40, 190, 100);
    page.Word("Bezeichnung", 250, 400, 100);
    page.Word("Menge", 450, 510, 100);
    page.Word("Code", 560, 620, 100);
    for (int nLine = 140; nLine <= 220; nLine += 40) {
        page.Word("12,50", 135, 190, nLine);
        page.Word("Ware", 250, 310, nLine);
        page.Word("2", 495, 510, nLine);
        page.Word("AB", 560, 590, nLine);
    }
    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ASSERT_EQ(analyzer.Tables().size(), 1u);
    EXPECT_EQ(analyzer.Tables()[0]->aCols.size(), 4u);
    EXPECT_EQ(analyzer.pPosTab, nullptr);
    EXPECT_TRUE(analyzer.Tables()[0]->aPositionen.empty());
}

// NETTO | MWSTSATZ | MWST | BRUTTO with two rate lines and their sum line.
void AddTaxTable(CTestPage& page) {
    page.Word("Netto", 40, 140, 100);
    page.Word("MwStSatz", 200, 330, 100);
    page.Word("MwSt", 400, 470, 100);
    page.Word("Brutto", 550, 650, 100);
    page.Word("100,00", 80, 140, 140);
    page.Word("19%", 290, 330, 140);
    page.Word("19,00", 420, 470, 140);
    page.Word("119,00", 590, 650, 140);
    page.Word("50,00", 90, 140, 180);
    page.Word("7%", 300, 330, 180);
    page.Word("3,50", 430, 470, 180);
    page.Word("53,50", 600, 650, 180);
    page.Word("150,00", 80, 140, 220);
    page.Word("22,50", 420, 470, 220);
    page.Word("172,50", 590, 650, 220);
}

void ExpectTaxTable(const CTableAnalyzer& analyzer) {
    ASSERT_NE(analyzer.pSteuerTab, nullptr);
    const CTextTable& table = *analyzer.pSteuerTab;
    EXPECT_TRUE(table.bMitSumme);
    ASSERT_EQ(table.aSteuerZeilen.size(), 2u);
    ASSERT_EQ(table.aSteuersaetze.size(), 2u);
    EXPECT_DOUBLE_EQ(table.Steuersatz(0), 19);
    EXPECT_DOUBLE_EQ(table.dNetto(0), 100);
    EXPECT_DOUBLE_EQ(table.dSteuer(0), 19);
    EXPECT_DOUBLE_EQ(table.Steuersatz(1), 7);
    EXPECT_DOUBLE_EQ(table.dSteuer(1), 3.5);
    // A rate index past the two lines gives -1. With two different rates there is no single
    // document rate either, so dSteuerSatzBeleg() is -1 as well.
    EXPECT_DOUBLE_EQ(table.Steuersatz(2), -1);
    EXPECT_DOUBLE_EQ(table.dSteuerSatzBeleg(), -1);
    EXPECT_DOUBLE_EQ(table.dSummeNetto, 150);
    EXPECT_DOUBLE_EQ(table.dSummeSteuer, 22.5);
    EXPECT_DOUBLE_EQ(table.dSummeBrutto, 172.5);
    EXPECT_EQ(analyzer.pPosTab, nullptr);
}

TEST(TableAnalyzerTest, TaxTableWithSumLine) {
    CTestPage page;
    AddTaxTable(page);
    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ExpectTaxTable(analyzer);
}

// Reuses the tax table under CGermanLocaleTest, so reading "100,00" must not depend on the process
// locale.
class TableAnalyzerLocaleTest : public CGermanLocaleTest {};

TEST_F(TableAnalyzerLocaleTest, TaxTableIsReadTheSameUnderADecimalCommaLocale) {
    CTestPage page;
    AddTaxTable(page);
    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ExpectTaxTable(analyzer);
}

// There is no MwSt column. The first line's tax is derived as 100 × 19 % = 19, and with one rate
// line the document rate is 19.
TEST(TableAnalyzerTest, TaxTableEndsAtTheFirstIncompleteLine) {
    CTestPage page;
    page.Word("Netto", 40, 140, 100);
    page.Word("MwStSatz", 200, 330, 100);
    page.Word("Brutto", 550, 650, 100);
    page.Word("100,00", 80, 140, 140);
    page.Word("19%", 290, 330, 140);
    page.Word("119,00", 590, 650, 140);
    page.Word("80,00", 90, 140, 180);  // no rate: the table ends here
    page.Word("95,20", 600, 650, 180);
    CTableAnalyzer analyzer;
    page.Analyze(analyzer);
    ASSERT_NE(analyzer.pSteuerTab, nullptr);
    ASSERT_EQ(analyzer.pSteuerTab->aSteuerZeilen.size(), 1u);
    const CSteuerZeile& line = *analyzer.pSteuerTab->aSteuerZeilen[0];
    EXPECT_DOUBLE_EQ(line.dSteuer, 19);  // the tax derived from the rate
    EXPECT_DOUBLE_EQ(analyzer.pSteuerTab->dSteuerSatzBeleg(), 19);
}

// "Hinweise" spans 40–300, and "Betrag" at 200–300 lies inside that span on the line below. With
// amounts under Betrag it starts a column of its own (2 columns); with words under it, everything
// stays in one column.
TEST(TableAnalyzerTest, WordHeadingAnAmountColumnInsideAnotherColumnStartsItsOwn) {
    const struct {
        const char* szBelow[2];
        size_t nCols;
    } kCases[] = {{{"12,50", "3,20"}, 2}, {{"Kiste", "Karton"}, 1}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nCols);
        CTestPage page;
        page.Word("Hinweise", 40, 300, 100);
        page.Word("Betrag", 200, 300, 140);
        page.Word(c.szBelow[0], 250, 300, 180);
        page.Word(c.szBelow[1], 260, 300, 220);
        CTableAnalyzer analyzer;
        page.Analyze(analyzer);
        EXPECT_EQ(analyzer.Cols().size(), c.nCols);
    }
}

// The label spans 40–200 at baseline 100. The number is either to its right on the same line or
// below it at 140. If the word is not a number block, sRechnNr stays empty.
TEST(TableAnalyzerTest, InvoiceNumberBesideOrBelowItsLabel) {
    const struct {
        const char* szName;
        int nLeft, nRight, nBaseLine;
        bool bNumBlock;
        const char* szExpected;
    } kCases[] = {
        {"same line", 300, 360, 100, true, "4711"},
        {"below", 40, 100, 140, true, "4711"},
        {"no number block", 300, 360, 100, false, ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szName);
        CTestPage page;
        page.Word("RechnungNr", 40, 200, 100);
        page.Word("4711", c.nLeft, c.nRight, c.nBaseLine);
        if (c.bNumBlock)
            page.NumBlock();
        CTableAnalyzer analyzer;
        page.Analyze(analyzer);
        EXPECT_STREQ(analyzer.sRechnNr.c_str(), c.szExpected);
    }
}

TEST(TableAnalyzerTest, EmptyPageFindsNothing) {
    CTableAnalyzer analyzer;
    // A null word array with a count of 5 gives no columns and no tables.
    analyzer.AnalyzePage(nullptr, nullptr, 5, {}, 1);
    EXPECT_TRUE(analyzer.Cols().empty());
    EXPECT_EQ(analyzer.pPosTab, nullptr);
    EXPECT_EQ(analyzer.pSteuerTab, nullptr);
}

// Completion of a tax line from what was read: net, rate, tax, gross (NaN: not read).
TEST(TaxLineTest, MissingValuesAreDerivedInWholeCents) {
    const double kNo = NAN;
    const struct {
        double dNetto, dSatz, dSteuer, dBrutto;  // read
        double eNetto, eSatz, eSteuer, eBrutto;  // expected after completion
    } kCases[] = {
        {100, 19, kNo, kNo, 100, 19, 19, 119},
        {kNo, 19, kNo, 119, 100, 19, 19, 119},
        {kNo, 7, kNo, 10, 9.35, 7, 0.65, 10},
        {kNo, kNo, 19, 119, 100, 19, 19, 119},
        {12.5, 7, kNo, kNo, 12.5, 7, 0.88, 13.38},    // 0.875 rounds up
        {-12.5, 7, kNo, kNo, -12.5, 7, -0.88, -13.38},  // and away from zero
        {0, kNo, 5, kNo, 0, kNo, 5, 5},               // no rate from a net of 0
        {kNo, -100, kNo, 50, kNo, -100, kNo, 50},     // no net from a rate of -100
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.dNetto << " " << c.dSatz << " " << c.dSteuer << " " << c.dBrutto);
        CSteuerZeile line;
        // NaN stands for "not read": the flag becomes false and the value 0.
        auto Read = [](double d, double& dValue, bool& bRead) {
            bRead = !std::isnan(d);
            dValue = bRead ? d : 0;
        };
        Read(c.dNetto, line.dNetto, line.bNetto);
        Read(c.dSatz, line.dSatz, line.bSatz);
        Read(c.dSteuer, line.dSteuer, line.bSteuer);
        Read(c.dBrutto, line.dBrutto, line.bBrutto);
        line.Complete();
        // The flag must match whether a value is expected; the value itself is compared only when
        // it was read or derived.
        auto Expect = [](double e, double dValue, bool bRead) {
            EXPECT_EQ(bRead, !std::isnan(e));
            if (bRead) {
                EXPECT_NEAR(dValue, e, 1e-9);
            }
        };
        Expect(c.eNetto, line.dNetto, line.bNetto);
        Expect(c.eSatz, line.dSatz, line.bSatz);
        Expect(c.eSteuer, line.dSteuer, line.bSteuer);
        Expect(c.eBrutto, line.dBrutto, line.bBrutto);
    }
}

}  // namespace
