// Pages built word by word, analysed by the page analysis inside the real document collector, and
// the document's amount and currency as GetBruttoBetrag and the payment JSON give them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/tests/DocumentFixtures.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

struct SLine {
    std::vector<const char*> aLabel;
    const char* szAmount;
};

// A heading, then one line per amount: the label from x = 1200, the amount ending at x = 2000 and
// the words after it, 60 px apart.
PageScript AmountPage(std::vector<SLine> aLines, std::vector<const char*> aAfter = {}) {
    return [aLines = std::move(aLines), aAfter = std::move(aAfter)](CPageScript& s) {
        COCRPage& page = s.Page();
        SetA4(page);
        AddLine(page, 200, 400, {"Rechnung", "an", "Kunde"});
        int y = 2400;
        for (const SLine& line : aLines) {
            AddLine(page, 1200, y, line.aLabel);
            AddRightAligned(page, line.szAmount, 2000, y);
            AddLine(page, 2024, y, aAfter);
            y += 60;
        }
        return page.AnalyzeWords(1, &s.Doc());
    };
}

struct SResult {
    int64_t nCents = 0;
    int16_t nLevel = 0;
    std::string sJson;
};

SResult Analyze(const PageScript& script, uint32_t nOptions = 0) {
    CScriptedDocument d;
    CFakeMasterData master;
    d.scripts[1] = script;
    d.doc.SetToRead(nOptions);
    CDataAnalzyer analyzer(&d.doc, &master);
    char* p = analyzer.AnalyzeDoc(0, 1, nullptr, nullptr, nullptr, true);
    SResult r;
    r.sJson = p ? p : "";
    std::free(p);
    r.nCents = d.doc.GetBruttoBetrag(r.nLevel);
    return r;
}

struct SAmounts {
    const char *szBrutto, *szNetto, *szSteuer;
    int64_t nCents;
    const char* szJson;
};

// A gross of one cent has no net of more than twice a non-zero tax, which the older search needs.
const std::vector<SAmounts> kAmounts = {
    {"0,01", "0,01", "0,00", 1, "0.01"},
    {"119,00", "100,00", "19,00", 11900, "119.00"},
    {"3.073,22", "2.582,54", "490,68", 307322, "3073.22"},
    {"12.829.687,50", "10.781.250,00", "2.048.437,50", 1282968750, "12829687.50"},
};

TEST(PageToJsonTest, TypedColumnGivesThePrintedAmountInCents) {
    for (const SAmounts& a : kAmounts) {
        SCOPED_TRACE(a.szBrutto);
        const SResult r = Analyze(AmountPage({{{"Netto"}, a.szNetto}, {{"MwSt", "19", "%"}, a.szSteuer}, {{"Brutto"}, a.szBrutto}}));
        EXPECT_EQ(r.nCents, a.nCents);
        EXPECT_NE(r.sJson.find(std::string("\"Amount\": \"") + a.szJson + "\""), std::string::npos) << r.sJson;
    }
}

// Only the net is labelled: the chains type no gross, and the totals come from the older search,
// which checks that net and tax add up to the gross.
TEST(PageToJsonTest, TotalsOfTheOlderSearchGiveThePrintedAmountInCents) {
    for (size_t i = 1; i < kAmounts.size(); ++i) {
        const SAmounts& a = kAmounts[i];
        SCOPED_TRACE(a.szBrutto);
        const SResult r = Analyze(AmountPage({{{"Netto"}, a.szNetto}, {{"Zeile"}, a.szSteuer}, {{"Zeile"}, a.szBrutto}}));
        EXPECT_EQ(r.nCents, a.nCents);
        EXPECT_EQ(r.nLevel, 4);  // the older search's gross, not the largest amount of the page (5)
        EXPECT_NE(r.sJson.find(std::string("\"Amount\": \"") + a.szJson + "\""), std::string::npos) << r.sJson;
    }
}

TEST(PageToJsonTest, CurrencyBesideTheChosenAmountReachesTheJson) {
    struct Case {
        const char* szWhat;
        PageScript script;
        const char* szCurrency;
    };
    const std::vector<SLine> typed = {{{"Netto"}, "100,00"}, {{"MwSt", "19", "%"}, "19,00"}, {{"Brutto"}, "119,00"}};
    const std::vector<SLine> older = {{{"Netto"}, "100,00"}, {{"Zeile"}, "19,00"}, {{"Zeile"}, "119,00"}};
    const std::vector<Case> aCases = {
        {"EUR after the amounts", AmountPage(typed, {"EUR"}), "EUR"},
        {"euro sign after the amounts", AmountPage(typed, {"\xE2\x82\xAC"}), "EUR"},
        {"CHF after the amounts", AmountPage(typed, {"CHF"}), "CHF"},
        {"EUR after the older search's amounts", AmountPage(older, {"EUR"}), "EUR"},
        {"currency in the label", AmountPage({{{"Netto", "EUR"}, "100,00"}, {{"MwSt", "EUR"}, "19,00"}, {{"Brutto", "EUR"}, "119,00"}}), "EUR"},
        {"no currency written", AmountPage(typed), ""},
    };
    for (const Case& c : aCases) {
        const SResult r = Analyze(c.script, CDataAnalyzerDokument::kCurrency);
        EXPECT_EQ(r.nCents, 11900) << c.szWhat;
        EXPECT_NE(r.sJson.find(std::string("\"Currency\": \"") + c.szCurrency + "\""), std::string::npos)
            << c.szWhat << "\n" << r.sJson;
    }
}

}  // namespace
