// The readers an invoice page runs: the sender choice, the company and the payment details, on a
// recognised invoice and on a built page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/InvoicePageReaders.h"
#include "core/analysis/tests/AddressFixtures.h"
#include "core/analysis/tests/PageFixtures.h"
#include "core/foundation/tests/GlobalTraceCapture.h"

namespace {

// A recognised invoice page of the test data, analysed with the payment options by its own readers.
struct RecognisedPage {
    CFakeAddressCollector addresses;
    CInvoicePageReaders readers{&addresses, 1};
    CRecordingCollector doc;
    COCRPage page;

    explicit RecognisedPage(const std::string& sFile) {
        doc.nOptions = 1u;
        page.m_pReaders = &readers;
        page.m_sPageTextPath = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/invoices/" + sFile;
    }
    bool Analyze() { return page.AnalyzePage(0, 1, &doc); }
};

TEST(InvoicePageReadersTest, RecognisedInvoiceReachesSenderAndPaymentDetails) {
    RecognisedPage recognised("two_ibans.dat");
    recognised.doc.nOptions = 1u | 8u;
    recognised.doc.bAbsenderName = true;
    ASSERT_TRUE(recognised.Analyze()) << recognised.page.nLastError();
    auto& addresses = recognised.addresses;
    auto& page = recognised.page;

    // the sender line of the window
    ASSERT_EQ(addresses.aAbsender.size(), 1u);
    const CAnalyzerAddress& sender = addresses.aAbsender[0].first;
    EXPECT_STREQ(sender.sName1.c_str(), "Muster Technik GmbH");
    EXPECT_STREQ(sender.sPLZ.c_str(), "80331");
    EXPECT_STREQ(sender.sOrt.c_str(), "Muenchen");
    EXPECT_EQ(addresses.aAbsender[0].second, 1);
    EXPECT_EQ(addresses.aEmpfaenger.size(), 1u);
    EXPECT_GE(page.m_aAdressen.size(), 2u);
    // both accounts, with no BIC or payee, since none is printed
    ASSERT_EQ(page.m_aIBAN.size(), 2u);
    for (const auto& pIBAN : page.m_aIBAN) {
        EXPECT_STREQ(pIBAN->sBIC, "");
        EXPECT_TRUE(pIBAN->sPayeeName.IsEmpty());
    }
    EXPECT_TRUE(page.m_sUnternehmen.empty());
    EXPECT_EQ(page.ReadZahlstatus(), COCRPage::kZahlstatusOffen);
}

// The payer's reference under the labels invoices print for it: the short "Referenz" (and not the
// seller's "Unsere Referenz" of the info block), and "Bitte bei Zahlung angeben" in running text,
// where the label is broken over two lines.
TEST(InvoicePageReadersTest, RecognisedReferenceLabels) {
    const struct {
        const char* szPage;
        std::vector<std::string> aExpected;
    } aCases[] = {
        {"reference_labels.dat", {"Verwendungszweck 1 2025-41670"}},
        {"reference_request.dat", {"Verwendungszweck 1 328658 F202314040"}},
    };
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szPage);
        RecognisedPage recognised(c.szPage);
        ASSERT_TRUE(recognised.Analyze()) << recognised.page.nLastError();
        EXPECT_EQ(recognised.doc.Calls("Verwendungszweck"), c.aExpected);
    }
}

// A built invoice whose bank block names BIC and payee, paid by PayPal. Its bank code is in no bank
// table: the payee reader above an IBAN looks a German BIC up in the process's bank table whatever the
// options, and whether an earlier test loaded that table must not change what these tests read.
void PaidInvoice(CTestPage& page) {
    page.Line(200, 300, {"Muster", "Technik", "GmbH", "-", "Hauptstrasse", "12", "-", "80331", "Muenchen"});
    page.Line(200, 1200, {"Zahlungsart:", "PayPal"});
    page.Line(200, 1300, {"Kontoinhaber:"});
    page.Line(560, 1300, {"Muster", "Technik", "GmbH"});
    page.Line(200, 1350, {"BIC:"});
    page.Line(560, 1350, {"COBADEFFXXX"});
    page.Line(200, 1400, {"Kontonummer:"});
    page.Line(560, 1400, {"DE90", "3704", "9999", "0532", "0130", "00"});
}

// An unlabelled IBAN in running text and a reference of two numbers, recognised: the IBAN is read
// from the words after "Konto", the reference keeps the blank between its numbers.
TEST(InvoicePageReadersTest, RecognisedRunningTextIBANAndTwoWordReference) {
    RecognisedPage recognised("letterhead_running_text.dat");
    ASSERT_TRUE(recognised.Analyze()) << recognised.page.nLastError();
    auto& page = recognised.page;
    auto& doc = recognised.doc;
    ASSERT_EQ(page.m_aIBAN.size(), 1u);
    EXPECT_STREQ(page.m_aIBAN[0]->sIBAN, "DE89370400440532013000");
    EXPECT_EQ(doc.Calls("Verwendungszweck"), std::vector<std::string>{"Verwendungszweck 1 3935768 RE-2024-3868"});
}

TEST(InvoicePageReadersTest, PaymentOptionsDecideWhatIsRead) {
    struct Case {
        unsigned nOptions;
        const char* szBIC;
        const char* szCompany;
    };
    const Case aCases[] = {
        {0u, "", ""},
        {1u, "COBADEFFXXX", ""},
        {1u | 8u, "COBADEFFXXX", "Muster Technik GmbH"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.nOptions);
        CFakeAddressCollector addresses;
        CInvoicePageReaders readers(&addresses, 2);
        CRecordingCollector doc;
        doc.nOptions = c.nOptions;
        doc.bAbsenderName = true;
        CTestPage page;
        PaidInvoice(page);
        page.m_pReaders = &readers;
        page.BuildLines();
        ASSERT_TRUE(page.AnalyzeWords(2, &doc));
        ASSERT_EQ(page.m_aIBAN.size(), 1u);
        EXPECT_STREQ(page.m_aIBAN[0]->sBIC, c.szBIC);
        EXPECT_EQ(page.m_sUnternehmen, c.szCompany);
        EXPECT_EQ(page.ReadZahlstatus(), COCRPage::kZahlstatusBezahlt);
    }
}

TEST(InvoicePageReadersTest, DefaultTraceHasTheStepMarksButNoNamesOrAccounts) {
    CGlobalTraceCapture trace(88);
    CFakeAddressCollector addresses;
    CInvoicePageReaders readers(&addresses, 1);
    CRecordingCollector doc;
    doc.nOptions = 1u | 8u;
    CTestPage page;
    PaidInvoice(page);
    page.BuildLines();
    page.m_pReaders = &readers;
    ASSERT_TRUE(page.AnalyzeWords(1, &doc));
    ASSERT_EQ(page.m_aIBAN.size(), 1u);
    ASSERT_FALSE(page.m_sUnternehmen.empty());

    const std::string sTrace = trace.Content();
    size_t nPos = 0;
    for (const char* szMark : {"AnalyzeWords", "Betraege", "FindAbsender", "RechnDatum", "RechnNr", "Finish"}) {
        nPos = sTrace.find(std::string("PERFORMANCE DataAnalzyer ") + szMark + ",", nPos);
        EXPECT_NE(nPos, std::string::npos) << szMark;
    }
    for (const char* szSecret : {"DE90", "3704", "Muster", "COBADEFF"})
        EXPECT_EQ(sTrace.find(szSecret), std::string::npos) << szSecret;
}

}  // namespace
