// The table analysis on the e-invoice test-suite cases as the import renders them, read back by
// Tesseract (tools/testsuite-pages): the item totals and the tax lines' net and tax amounts it
// reads are compared with the values the XML states.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/analysis/TableAnalyzer.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

const std::string kFolder = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/testsuite/";

struct STaxLine {
    long long nNet;
    long long nTax;
};

struct SCase {
    std::vector<long long> aItems;  // cents
    std::vector<STaxLine> aTaxes;
};

long long Cents(double d) { return std::llround(d * 100); }

// manifest.tsv: case, key, value per line.
std::map<std::string, SCase> ReadManifest() {
    std::map<std::string, SCase> cases;
    std::ifstream in(kFolder + "manifest.tsv");
    std::string sLine;
    while (std::getline(in, sLine)) {
        std::istringstream fields(sLine);
        std::string sCase, sKey, sValue;
        std::getline(fields, sCase, '\t');
        std::getline(fields, sKey, '\t');
        std::getline(fields, sValue);
        std::istringstream value(sValue);
        if (sKey == "item") {
            double d = 0;
            value >> d;
            cases[sCase].aItems.push_back(Cents(d));
        } else if (sKey == "tax") {
            double dRate = 0, dNet = 0, dTax = 0;
            value >> dRate >> dNet >> dTax;
            cases[sCase].aTaxes.push_back({Cents(dNet), Cents(dTax)});
        }
    }
    return cases;
}

struct SRate {
    int nFound = 0;
    int nTotal = 0;
    double Percent() const { return nTotal ? 100.0 * nFound / nTotal : 0.0; }
};

void Print(const char* szWhat, const SRate& rate) {
    std::printf("%s: %d of %d (%.1f %%)\n", szWhat, rate.nFound, rate.nTotal, rate.Percent());
}

// The template writes the item table under "Pos. Bezeichnung Menge Einzelpreis USt Gesamt" and the
// tax lines under "Steuersatz Nettobetrag Steuerbetrag". Every line of the page starts at the
// same left margin, so the column grown from the first word of the page runs down the whole page
// and draws every other column into one table; the item table is recognised only where no column
// of other text stands right of the "Gesamt" column, and the tax headers other than
// "Nettobetrag" are no tax header words. Where the item table is recognised, its lines read the
// item totals in order (the total lines below the items follow as further lines).
TEST(TestSuiteTablesTest, ItemTotalsOfRecognisedItemTablesEqualTheXML) {
    const std::map<std::string, SCase> cases = ReadManifest();
    ASSERT_EQ(cases.size(), 32u) << "manifest.tsv missing or incomplete";
    SRate items, itemsInTables, taxes;
    int nItemTables = 0;
    for (const auto& [sCase, expected] : cases) {
        SCOPED_TRACE(sCase);
        COCRPage page;
        CRecordingCollector doc;
        page.m_sPageTextPath = kFolder + sCase + "-1.dat";
        ASSERT_TRUE(page.AnalyzePage(0, 1, &doc)) << page.sLastError();
        std::vector<CNumBlock*> aNumBlocks;
        for (const auto& pBlock : page.m_aNumBlocks)
            aNumBlocks.push_back(pBlock.get());
        CTableAnalyzer analyzer;
        analyzer.AnalyzePage(nullptr, page.m_pWords.data(), page.m_nLastWord, aNumBlocks, 1);

        const int nItems = static_cast<int>(expected.aItems.size());
        int nFound = 0;
        if (const CTextTable* pTable = analyzer.pPosTab) {
            ++nItemTables;
            for (size_t i = 0; i < pTable->aPositionen.size() && i < expected.aItems.size(); ++i) {
                const CRechnPosZeile& line = *pTable->aPositionen[i];
                nFound += line.bGPreis && Cents(line.dGPreis) == expected.aItems[i];
            }
            itemsInTables.nFound += nFound;
            itemsInTables.nTotal += nItems;
        }
        items.nFound += nFound;
        items.nTotal += nItems;
        taxes.nTotal += 2 * static_cast<int>(expected.aTaxes.size());
        if (const CTextTable* pTable = analyzer.pSteuerTab) {
            for (size_t i = 0; i < pTable->aSteuerZeilen.size() && i < expected.aTaxes.size(); ++i) {
                const CSteuerZeile& line = *pTable->aSteuerZeilen[i];
                taxes.nFound += line.bNetto && Cents(line.dNetto) == expected.aTaxes[i].nNet;
                taxes.nFound += line.bSteuer && Cents(line.dSteuer) == expected.aTaxes[i].nTax;
            }
        }
    }
    std::printf("item tables recognised on %d of %zu pages\n", nItemTables, cases.size());
    Print("item totals", items);
    Print("item totals on pages with a recognised item table", itemsInTables);
    Print("tax lines' net and tax amounts", taxes);
    EXPECT_GE(nItemTables, 14);
    EXPECT_GE(itemsInTables.Percent(), 90.0);
}

}  // namespace
