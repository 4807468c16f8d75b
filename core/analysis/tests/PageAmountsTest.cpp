/*
 * Tests how a page reads labelled amounts: words are laid out on a CTestPage, AnalyzeWords types
 * them, and the result reaches a CRecordingCollector through SetBetraegeV2 as gross, net, tax and
 * a confidence level. The collector's bCheckSteuer answers with dCheckedRate or refuses, and
 * bFinal stops any hand-over. Label typing, currency removal, joining a currency word into its
 * amount and the older chain test BetraegeOk are also called directly. One test repeats the column
 * check under a German locale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/DataAnalyzerDokument.h"
#include "core/analysis/tests/PageFixtures.h"
#include "core/foundation/testing/GermanLocale.h"

namespace {

struct LabelledAmount {
    std::vector<const char*> aLabel;
    const char* szAmount;
};

// A heading line, then one line per amount: the label words from x = 1200 and the amount ending
// at x = 2000, 60 px apart.
void AddColumn(CTestPage& page, const std::vector<LabelledAmount>& aLines, int y = 2400) {
    page.Line(200, 400, {"Rechnung", "an", "Kunde"});
    for (const LabelledAmount& line : aLines) {
        page.Line(1200, y, line.aLabel);
        // Amounts are 20 px per character, so "100,00" spans x = 1880 to 2000.
        page.RightAligned(line.szAmount, 2000, y);
        y += 60;
    }
}

std::vector<std::string> ReadAmounts(CTestPage& page, CRecordingCollector& doc) {
    EXPECT_TRUE(page.AnalyzeWords(1, &doc));
    // The trailing space keeps the older method's "BetraegeAlt" records out.
    return doc.Calls("Betraege ");
}

// Net 100 plus tax 19 makes the gross 119, and the label's rate 19 equals the collector's default
// dCheckedRate.
const std::vector<LabelledAmount> kNettoMwstBrutto = {
    {{"Netto"}, "100,00"}, {{"MwSt", "19", "%"}, "19,00"}, {{"Brutto"}, "119,00"}};

TEST(PageAmountsTest, NettoMwstBruttoColumnIsConsistent) {
    CTestPage page;
    CRecordingCollector doc;
    AddColumn(page, kNettoMwstBrutto);
    // 130 for the three typed amounts that add up, 20 for the tax check, 10 for the same rate
    EXPECT_EQ(ReadAmounts(page, doc), std::vector<std::string>{"Betraege 119.00 100.00 19.00 level 160"});
    ASSERT_EQ(doc.aResults.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.aResults[0].dSteuersatz, 19.0);
    EXPECT_EQ(doc.aResults[0].nPage, 1);
}

TEST(PageAmountsTest, TaxRejectedByTheCheckKeepsTheLevelOfTheLabels) {
    CTestPage page;
    CRecordingCollector doc;
    // bCheckSteuer now returns false, so the 20 points of the tax check and the 10 for the equal
    // rate are lost: 160 - 30 = 130.
    doc.dCheckedRate = 0;
    AddColumn(page, kNettoMwstBrutto);
    EXPECT_EQ(ReadAmounts(page, doc), std::vector<std::string>{"Betraege 119.00 100.00 19.00 level 130"});
}

TEST(PageAmountsTest, GrossAndTaxWithoutNetStayBelowOneHundred) {
    CTestPage page;
    CRecordingCollector doc;
    // Only tax and gross are labelled, so the net stays 0.
    AddColumn(page, {{{"MwSt", "19", "%"}, "19,00"}, {{"Brutto"}, "119,00"}});
    const std::vector<std::string> aCalls = ReadAmounts(page, doc);
    ASSERT_EQ(aCalls.size(), 1u);
    EXPECT_DOUBLE_EQ(doc.aResults[0].dNetto, 0.0);
    EXPECT_LT(doc.aResults[0].nLevel, 100);
}

TEST(PageAmountsTest, UnlabelledAmountsAndFinalAmountsHandNothingOver) {
    CTestPage unlabelled;
    CRecordingCollector doc;
    // Both labels type as eKeinBetrag, as the typing test shows, so nothing is handed over.
    AddColumn(unlabelled, {{{"Artikel"}, "5,00"}, {{"Artikel"}, "7,00"}});
    EXPECT_TRUE(ReadAmounts(unlabelled, doc).empty());

    CTestPage page;
    CRecordingCollector final;
    // IsBetraegeFinal now answers true, and even the consistent column is not handed over.
    final.bFinal = true;
    AddColumn(page, kNettoMwstBrutto);
    EXPECT_TRUE(ReadAmounts(page, final).empty());
}

TEST(PageAmountsTest, TableRowTakesItsLabelsFromTheColumnHeaders) {
    CTestPage page;
    CRecordingCollector doc;
    page.Line(200, 400, {"Rechnung", "an", "Kunde"});
    // The headers end at the same x as the amounts one line below, 1400, 1700 and 2000, so each
    // amount takes its type from the header above it.
    page.RightAligned("Netto", 1400, 2400);
    page.RightAligned("MwSt", 1700, 2400);
    page.RightAligned("Brutto", 2000, 2400);
    page.RightAligned("100,00", 1400, 2460);
    page.RightAligned("19,00", 1700, 2460);
    page.RightAligned("119,00", 2000, 2460);
    // the header names no rate: the tax check's points without the bonus for an equal rate
    EXPECT_EQ(ReadAmounts(page, doc), std::vector<std::string>{"Betraege 119.00 100.00 19.00 level 150"});
    EXPECT_TRUE(page.m_bTableRow);
}

TEST(PageAmountsTest, LabelsTypeTheAmount) {
    struct Case {
        std::vector<const char*> aLabel;
        CNumBlock::enBetragTyp eTyp;
    };
    const std::vector<Case> aCases = {
        {{"inkl.", "MwSt"}, CNumBlock::eBrutto},     {{"exkl.", "MwSt"}, CNumBlock::eNetto},
        {{"MwSt", "Betrag"}, CNumBlock::eSteuer},    {{"Summe", "EUR"}, CNumBlock::eSumme},
        {{"Versandkosten"}, CNumBlock::eVersand},    {{"Zahlbetrag:"}, CNumBlock::eZahlbetrag},
        {{"Rechnungsbetrag"}, CNumBlock::eBrutto},   {{"Artikel"}, CNumBlock::eKeinBetrag},
        {{"Umsatzsteuer"}, CNumBlock::eSteuer},      {{"Warenwert"}, CNumBlock::eWarenwert},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        page.Line(1200, 2400, c.aLabel);
        page.RightAligned("12,50", 2000, 2400);
        // AddWord returns the index before incrementing m_nLastWord, so the amount just added sits
        // at m_nLastWord - 1.
        const int nAmount = page.m_nLastWord - 1;
        // The block covers just that one word, which is both its first and its last word index.
        CNumBlock block("12,50", page.m_pWords[nAmount].rect, &page.m_pWords[nAmount], nAmount, nAmount, 0, 0);
        EXPECT_EQ(page._ReadBetragTyp(&block), c.eTyp) << c.aLabel[0];
    }
}

TEST(PageAmountsTest, PercentLabelGivesTheTaxRate) {
    for (const char* szRate : {"19,5", "19.5"}) {
        CTestPage page;
        page.Line(1200, 2400, {"MwSt", szRate, "%"});
        page.RightAligned("19,50", 2000, 2400);
        // The label's three words take indexes 0 to 2, so the amount is word 3.
        CNumBlock block("19,50", page.m_pWords[3].rect, &page.m_pWords[3], 3, 3, 0, 0);
        EXPECT_EQ(page._ReadBetragTyp(&block), CNumBlock::eSteuer);
        EXPECT_DOUBLE_EQ(page.m_dSteuersatz, 19.5);
    }
}

TEST(PageAmountsTest, CurrencyAndSignsAreCleanedFromTheText) {
    struct Case {
        const char* szText;
        bool bChanged;
        const char* szAfter;
        const char* szCurrency;
    };
    // A currency before or after the number leaves the text and is recorded, with SFR recorded as
    // CHF. A trailing minus moves to the front, and asterisks go without a currency. An unknown
    // suffix such as ABC changes nothing. USD in front of a text that is no amount is recorded,
    // although the call returns false.
    const std::vector<Case> aCases = {
        {"12,50EUR", true, "12,50", "EUR"},   {"12,50-", true, "-12,50", ""},
        {"EUR12,50", true, "12,50", "EUR"},   {"SFR12,50", true, "12,50", "CHF"},
        {"12,50USD", true, "12,50", "USD"},   {"12,50ABC", false, "12,50ABC", ""},
        {"12,50**", true, "12,50", ""},       {"USD1x2y3", false, "USD1x2y3", "USD"},
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRect rect{1800, 2370, 2000, 2400};
        CNumBlock block(c.szText, rect, nullptr, -1, -1, 0, 0);
        EXPECT_EQ(page.CheckWaehrungAndRemove(&block), c.bChanged) << c.szText;
        EXPECT_STREQ(block.sText.c_str(), c.szAfter) << c.szText;
        EXPECT_EQ(page.m_sWaehrung, c.szCurrency) << c.szText;
    }
}

TEST(PageAmountsTest, CurrencyLabelIsReplacedByTheWordLeftOfIt) {
    CTestPage page;
    page.Line(1200, 2400, {"Summe", "EUR", "12,50"});
    CNumBlock block("12,50", page.m_pWords[2].rect, &page.m_pWords[2], 2, 2, 0, 0);
    block.sLeftText = "EUR";
    block.nLeftExt = page.m_pWords[1].rect.left;
    EXPECT_TRUE(page.CheckWaehrungAndRemove(&block));
    // The label becomes the upper text of the word left of the currency word.
    EXPECT_STREQ(block.sLeftText.c_str(), "SUMME");
    EXPECT_EQ(page.m_sWaehrung, "EUR");
}

// "Zahlbetrag EUR 2.064,16": the currency leaves the label, which then ends in its keyword.
TEST(PageAmountsTest, CurrencyAtTheEndOfALabelLeavesIt) {
    // A trailing currency word or sign is cut from the label, and the sign is recorded as EUR.
    // Labels ending in other words, such as STK, stay as they are and record no currency.
    const struct {
        const char* szLeft;
        bool bChanged;
        const char* szAfter;
        const char* szCurrency;
    } aCases[] = {
        {"ZAHLBETRAG EUR", true, "ZAHLBETRAG", "EUR"},
        {"NOCH ZU ZAHLEN \xE2\x82\xAC", true, "NOCH ZU ZAHLEN", "EUR"},
        {"% UST. CHF", true, "% UST.", "CHF"},
        {"ZAHLBETRAG", false, "ZAHLBETRAG", ""},
        {"KOSTEN PRO STK", false, "KOSTEN PRO STK", ""},
    };
    CRect rect{1800, 2370, 2000, 2400};
    for (const auto& c : aCases) {
        CTestPage page;
        CNumBlock block("2.064,16", rect, nullptr, -1, -1, 0, 0);
        block.IsBetrag(false);
        block.sLeftText = c.szLeft;
        EXPECT_EQ(page.CheckWaehrungAndRemove(&block), c.bChanged) << c.szLeft;
        EXPECT_STREQ(block.sLeftText.c_str(), c.szAfter) << c.szLeft;
        EXPECT_EQ(page.m_sWaehrung, c.szCurrency) << c.szLeft;
    }
    // A fresh block outside the loop checks that the cleaned label ZAHLBETRAG matches
    // asZahlbetragKeyWords2.
    CNumBlock block("2.064,16", rect, nullptr, -1, -1, 0, 0);
    block.sLeftText = "ZAHLBETRAG EUR";
    CTestPage page;
    page.CheckWaehrungAndRemove(&block);
    EXPECT_TRUE(block.IsTextOneOf(asZahlbetragKeyWords2));
}

TEST(PageAmountsTest, JoinedAmountLeavesTheList) {
    CTestPage page;
    CRect amount{1900, 2370, 2000, 2400};
    CRect prefix{1820, 2370, 1880, 2400};
    auto* pAmount = new CNumBlock("12,50", amount, nullptr, 5, 5, 0, 0);
    pAmount->IsBetrag(false);
    page.AddNumListSort(pAmount);
    page.AddNumListSort(new CNumBlock("USD", prefix, nullptr, 4, 4, 0, 0));
    ASSERT_EQ(page.m_aNumBlocks.size(), 2u);
    // Joining from index 0 leaves one block with the amount's text, the right edge 2000 and last
    // word 5.
    EXPECT_TRUE(page.CombineMultiWordBetrag(0));
    ASSERT_EQ(page.m_aNumBlocks.size(), 1u);
    EXPECT_STREQ(page.m_aNumBlocks[0]->sText.c_str(), "12,50");
    EXPECT_EQ(page.m_aNumBlocks[0]->rect.right, 2000);
    EXPECT_EQ(page.m_aNumBlocks[0]->nLastWord, 5);
    EXPECT_FALSE(page.CombineMultiWordBetrag(0));  // nothing left to join with
}

// Builds the blocks of a chain in text order, each 30 px high and 60 px above the one before, from
// y = 2600 upward; aOwned keeps them alive while the returned pointers are used.
std::vector<CNumBlock*> Chain(std::vector<std::unique_ptr<CNumBlock>>& aOwned, const std::vector<const char*>& aTexts) {
    std::vector<CNumBlock*> aChain;
    int y = 2600;
    for (const char* szText : aTexts) {
        CRect rect{1800, y - 30, 2000, y};
        aOwned.push_back(std::make_unique<CNumBlock>(szText, rect, nullptr, -1, -1, 0, 0));
        aOwned.back()->IsBetrag(false);
        aChain.push_back(aOwned.back().get());
        y -= 60;
    }
    return aChain;
}

TEST(PageAmountsTest, OlderChainTestAcceptsOnlyConsistentChains) {
    struct Case {
        std::vector<const char*> aChain;
        bool bAccepted;
    };
    // The older test accepts gross, tax and net only when tax plus net make the gross, as 19 + 100
    // = 119, while 19 + 99 fails.
    const std::vector<Case> aCases = {
        {{"119,00", "19,00", "100,00"}, true},
        {{"119,00", "19,00", "99,00"}, false},
        {{"19,00", "19,00", "0,00"}, false},   // tax equal to the gross
        {{"119,00", "19,00"}, false},           // no net member
        {{"119,00", "19,00", "19,00"}, false},  // a net equal to the rate with nothing after it
        {{"119,00", "0,00", "0,00"}, false},    // zeros run off the chain's end
    };
    for (const Case& c : aCases) {
        CTestPage page;
        CRecordingCollector doc;
        page.SetCollector(&doc, 2);
        std::vector<std::unique_ptr<CNumBlock>> aOwned;
        EXPECT_EQ(page.BetraegeOk(Chain(aOwned, c.aChain), true), c.bAccepted) << c.aChain[0] << " " << c.aChain.size();
        // Acceptance shows as exactly one SetBetraege call, recorded as BetraegeAlt.
        EXPECT_EQ(doc.Calls("BetraegeAlt").size(), c.bAccepted ? 1u : 0u);
    }
}

class PageAmountsGermanLocaleTest : public CGermanLocaleTest {};

// The same column and rate checks run under the fixture's German locale and must give the same
// level 160 and rate 19.5.
TEST_F(PageAmountsGermanLocaleTest, SameResultsUnderAGermanLocale) {
    CTestPage page;
    CRecordingCollector doc;
    AddColumn(page, kNettoMwstBrutto);
    EXPECT_EQ(ReadAmounts(page, doc), std::vector<std::string>{"Betraege 119.00 100.00 19.00 level 160"});
    CTestPage rate;
    rate.Line(1200, 2400, {"MwSt", "19,5", "%"});
    rate.RightAligned("19,50", 2000, 2400);
    CNumBlock block("19,50", rate.m_pWords[3].rect, &rate.m_pWords[3], 3, 3, 0, 0);
    rate._ReadBetragTyp(&block);
    EXPECT_DOUBLE_EQ(rate.m_dSteuersatz, 19.5);
}

}  // namespace
