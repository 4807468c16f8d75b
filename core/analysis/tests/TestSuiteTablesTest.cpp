// The table analysis on the e-invoice test-suite cases as the import renders them, read back by
// Tesseract (tools/testsuite-pages): the item totals and the tax lines' net and tax amounts it
// reads are compared with the values the XML states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/analysis/TableAnalyzer.h"
#include "core/analysis/tests/PageFixtures.h"
#include "core/analysis/tests/TestSuitePages.h"

namespace {

struct STaxLine {
    long long nNet;
    long long nTax;
};

// What a case's tables hold, amounts in cents; read lines carry their flags.
struct STables {
    std::vector<long long> aItems;
    std::vector<STaxLine> aTaxes;
    std::vector<bool> aItemRead;
    std::vector<bool> aNetRead, aTaxRead;
    int nNotedItems = 0;
};

long long Cents(double d) { return std::llround(d * 100); }

std::map<std::string, STables> ReadExpected() {
    std::map<std::string, STables> cases;
    for (const auto& [sCase, aValues] : ReadTestSuiteManifest()) {
        STables& t = cases[sCase];
        for (const auto& [sKey, sValue] : aValues) {
            std::istringstream value(sValue);
            double dRate = 0, dNet = 0, dTax = 0;
            if (sKey == "item" && value >> dNet) t.aItems.push_back(Cents(dNet));
            else if (sKey == "noted-items") value >> t.nNotedItems;
            else if (sKey == "tax" && value >> dRate >> dNet >> dTax) t.aTaxes.push_back({Cents(dNet), Cents(dTax)});
        }
    }
    return cases;
}

// The item and tax tables of every page of a case, their lines in page order.
STables ReadTables(const std::string& sCase, int& nItemTables, int& nTaxTables) {
    STables read;
    for (int nPage = 1; nPage <= TestSuitePageCount(kTestSuiteFolder, sCase); ++nPage) {
        COCRPage page;
        CRecordingCollector doc;
        page.m_sPageTextPath = TestSuitePagePath(kTestSuiteFolder, sCase, nPage);
        EXPECT_TRUE(page.AnalyzePage(0, nPage, &doc)) << page.sLastError();
        std::vector<CNumBlock*> aNumBlocks;
        for (const auto& pBlock : page.m_aNumBlocks) aNumBlocks.push_back(pBlock.get());
        CTableAnalyzer analyzer;
        analyzer.AnalyzePage(nullptr, page.m_pWords.data(), page.m_nLastWord, aNumBlocks, nPage);
        if (const CTextTable* pTable = analyzer.pPosTab) {
            ++nItemTables;
            for (const auto& pLine : pTable->aPositionen) {
                read.aItems.push_back(Cents(pLine->dGPreis));
                read.aItemRead.push_back(pLine->bGPreis);
            }
        }
        if (const CTextTable* pTable = analyzer.pSteuerTab) {
            ++nTaxTables;
            for (const auto& pLine : pTable->aSteuerZeilen) {
                read.aTaxes.push_back({Cents(pLine->dNetto), Cents(pLine->dSteuer)});
                read.aNetRead.push_back(pLine->bNetto);
                read.aTaxRead.push_back(pLine->bSteuer);
            }
        }
    }
    return read;
}

struct STableFoundRate {
    int nFound = 0;
    int nTotal = 0;
    double Percent() const { return nTotal ? 100.0 * nFound / nTotal : 0.0; }
};

void Print(const char* szWhat, const STableFoundRate& rate) {
    std::printf("%s: %d of %d (%.1f %%)\n", szWhat, rate.nFound, rate.nTotal, rate.Percent());
}

// The template writes the items under "Pos. Bezeichnung Menge Einzelpreis USt Gesamt" and the tax
// lines under "MwSt-Satz Netto MwSt", each table apart from the text around it. The item lines
// are read in order (the total lines below the items follow as further lines), likewise the tax
// lines; misses are printed per case. An item note of its own (01.01, 02.01, 02.02) is written below
// its item across the whole width, so those items do not stand in a table: it ends every column
// at the first item. Item totals are measured on the cases without such notes and printed for all.
TEST(TestSuiteTablesTest, ItemTotalsAndTaxLinesEqualTheXML) {
    const std::map<std::string, STables> cases = ReadExpected();
    ASSERT_EQ(cases.size(), 32u) << "manifest.tsv missing or incomplete";
    STableFoundRate items, tableItems, taxes;
    int nItemTables = 0, nTaxTables = 0;
    for (const auto& [sCase, expected] : cases) {
        SCOPED_TRACE(sCase);
        const STables read = ReadTables(sCase, nItemTables, nTaxTables);
        int nItems = 0, nTaxes = 0;
        for (size_t i = 0; i < expected.aItems.size(); ++i)
            nItems += i < read.aItems.size() && read.aItemRead[i] && read.aItems[i] == expected.aItems[i];
        for (size_t i = 0; i < expected.aTaxes.size(); ++i) {
            if (i >= read.aTaxes.size()) continue;
            nTaxes += read.aNetRead[i] && read.aTaxes[i].nNet == expected.aTaxes[i].nNet;
            nTaxes += read.aTaxRead[i] && read.aTaxes[i].nTax == expected.aTaxes[i].nTax;
        }
        if (nItems < static_cast<int>(expected.aItems.size()) || nTaxes < 2 * static_cast<int>(expected.aTaxes.size()))
            std::printf("%s: items %d of %zu, tax amounts %d of %zu\n", sCase.c_str(), nItems, expected.aItems.size(),
                        nTaxes, 2 * expected.aTaxes.size());
        items.nFound += nItems;
        items.nTotal += static_cast<int>(expected.aItems.size());
        if (expected.nNotedItems == 0) {
            tableItems.nFound += nItems;
            tableItems.nTotal += static_cast<int>(expected.aItems.size());
        }
        taxes.nFound += nTaxes;
        taxes.nTotal += 2 * static_cast<int>(expected.aTaxes.size());
    }
    std::printf("item tables on %d pages, tax tables on %d pages\n", nItemTables, nTaxTables);
    Print("item totals, all cases", items);
    Print("item totals, items standing in a table", tableItems);
    Print("tax lines' net and tax amounts", taxes);
    EXPECT_GE(tableItems.Percent(), 90.0);
    EXPECT_GE(taxes.Percent(), 90.0);
}

}  // namespace
