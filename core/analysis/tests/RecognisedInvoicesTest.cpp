// Invoices rendered and read by Tesseract (tools/invoice-pages/make_invoice_pages.py); the page
// hands over their printed date, amounts and IBANs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/analysis/tests/PageFixtures.h"

namespace {

struct Invoice {
    const char* szName;
    const char* szDate;
    const char* szAmounts;  // gross, net, tax as the collector records them
    std::set<std::string> aIBANs;
    bool bGutschrift;
};

const char kIBAN1[] = "DE89370400440532013000";
const char kIBAN2[] = "DE02120300000000202051";

const std::vector<Invoice> kInvoices = {
    {"letter", "12.03.2024", "119.00 100.00 19.00", {kIBAN1}, false},
    {"table", "05.04.2024", "297.50 250.00 47.50", {kIBAN2}, false},
    {"thousands", "28.02.2024", "2975.00 2500.00 475.00", {kIBAN1}, false},
    {"two_ibans", "15.01.2024", "95.20 80.00 15.20", {kIBAN1, kIBAN2}, false},
    {"credit_note", "20.03.2024", "59.50 50.00 9.50", {kIBAN2}, true},
};

// "MwSt 7%" read as one word "7%": the tax line is not typed yet (the level stays at 20).
const std::vector<Invoice> kKnownMisses = {
    {"seven_percent", "02.05.2024", "214.00 200.00 14.00", {kIBAN2}, false},
};

void CheckInvoices(const std::vector<Invoice>& aInvoices) {
    int nFields = 0;
    int nFound = 0;
    for (const Invoice& invoice : aInvoices) {
        COCRPage page;
        CRecordingCollector doc;
        doc.dCheckedRate = 0;  // the collector's own tax check is not part of the page
        page.m_sPageTextPath = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/invoices/" + invoice.szName + ".dat";
        ASSERT_TRUE(page.AnalyzePage(0, 1, &doc)) << invoice.szName << " error " << page.nLastError();

        const std::vector<std::string> aDates = doc.Calls("RechnDatum");
        const bool bDate = !aDates.empty() && aDates[0].find(invoice.szDate) != std::string::npos;
        const std::vector<std::string> aAmounts = doc.Calls("Betraege");
        const bool bAmounts =
            aAmounts.size() == 1 && aAmounts[0].find(invoice.szAmounts) != std::string::npos;
        if (bAmounts) {
            EXPECT_GE(doc.aResults[0].nLevel, 100) << invoice.szName;
        }
        std::set<std::string> aIBANs;
        for (const auto& p : page.m_aIBAN)
            aIBANs.insert(p->sIBAN);
        EXPECT_EQ(aIBANs, invoice.aIBANs) << invoice.szName;  // every printed IBAN and no other
        EXPECT_EQ(doc.bGutschrift, invoice.bGutschrift) << invoice.szName;
        nFields += 4;  // date, gross, net, tax
        nFound += bDate + 3 * bAmounts;
        EXPECT_TRUE(bDate && bAmounts) << invoice.szName << ": " << (aDates.empty() ? "" : aDates[0]) << " / "
                                       << (aAmounts.empty() ? "" : aAmounts[0]);
    }
    EXPECT_GE(nFound * 10, nFields * 9);
}

TEST(RecognisedInvoicesTest, PrintedFieldsAreHandedOver) { CheckInvoices(kInvoices); }

TEST(RecognisedInvoicesTest, DISABLED_TaxRateReadAsOneWordWithItsSign) { CheckInvoices(kKnownMisses); }

}  // namespace
