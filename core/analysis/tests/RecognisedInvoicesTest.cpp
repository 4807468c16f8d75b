// Invoices rendered and read by Tesseract (tools/invoice-pages/make_invoice_pages.py); the page
// hands over their printed date, invoice number, amounts and IBANs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/analysis/tests/PageFixtures.h"

namespace {

struct Invoice {
    const char* szName;
    const char* szDate;
    const char* szNumber;
    const char* szAmounts;  // gross, net, tax as the collector records them
    std::set<std::string> aIBANs;
    bool bGutschrift;
};

const char kIBAN1[] = "DE89370400440532013000";
const char kIBAN2[] = "DE02120300000000202051";

const std::vector<Invoice> kInvoices = {
    {"letter", "12.03.2024", "RE-2024-0815", "119.00 100.00 19.00", {kIBAN1}, false},
    {"table", "05.04.2024", "4711", "297.50 250.00 47.50", {kIBAN2}, false},
    {"thousands", "28.02.2024", "2024-117", "2975.00 2500.00 475.00", {kIBAN1}, false},
    {"two_ibans", "15.01.2024", "R-88231", "95.20 80.00 15.20", {kIBAN1, kIBAN2}, false},
    // labelled "Rechnungsnummer", which names no number of a credit note
    {"credit_note", "20.03.2024", "GS-2024-12", "59.50 50.00 9.50", {kIBAN2}, true},
    // "MwSt 7%" read as one word
    {"seven_percent", "02.05.2024", "B-3307", "214.00 200.00 14.00", {kIBAN2}, false},
};

// The text of the call's block: "<what> <page> <text> <weight>".
std::string CallText(const std::string& sCall) {
    const size_t nStart = sCall.find(' ', sCall.find(' ') + 1) + 1;
    return sCall.substr(nStart, sCall.rfind(' ') - nStart);
}

TEST(RecognisedInvoicesTest, PrintedFieldsAreHandedOverAndNoOthers) {
    int nFields = 0;
    int nFound = 0;
    for (const Invoice& invoice : kInvoices) {
        COCRPage page;
        CRecordingCollector doc;
        doc.dCheckedRate = 0;  // the collector's own tax check is not part of the page
        page.m_sPageTextPath = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/invoices/" + invoice.szName + ".dat";
        ASSERT_TRUE(page.AnalyzePage(0, 1, &doc)) << invoice.szName << " error " << page.nLastError();

        // What is handed over is what is printed; a field may be missing.
        const std::vector<std::string> aDates = doc.Calls("RechnDatum");
        for (const std::string& s : aDates)
            EXPECT_EQ(CallText(s), invoice.szDate) << invoice.szName;
        const std::vector<std::string> aNumbers = doc.Calls("RechnNr");
        EXPECT_LE(aNumbers.size(), 1u) << invoice.szName;
        for (const std::string& s : aNumbers)
            EXPECT_EQ(CallText(s), invoice.szNumber) << invoice.szName;
        const std::vector<std::string> aAmounts = doc.Calls("Betraege ");
        ASSERT_LE(aAmounts.size(), 1u) << invoice.szName;
        const bool bAmounts = aAmounts.size() == 1 && aAmounts[0].find(invoice.szAmounts) != std::string::npos;
        if (bAmounts) {
            EXPECT_GE(doc.aResults[0].nLevel, 100) << invoice.szName;
        }

        std::set<std::string> aIBANs;
        for (const auto& p : page.m_aIBAN)
            aIBANs.insert(p->sIBAN);
        EXPECT_EQ(aIBANs, invoice.aIBANs) << invoice.szName;  // every printed IBAN and no other
        EXPECT_EQ(doc.bGutschrift, invoice.bGutschrift) << invoice.szName;

        nFields += 5;  // date, number, gross, net, tax
        nFound += !aDates.empty() + !aNumbers.empty() + 3 * bAmounts;
    }
    EXPECT_GE(nFound * 10, nFields * 9) << nFound << " of " << nFields;
}

}  // namespace
