// The analysis results of a scripted document, byte for byte against files written by a separate
// generator (tests/data/analysis-results/make_golden.py): the payment JSON for the option bits and
// the three address sources, and the record-mode block with its three records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/tests/DocumentFixtures.h"

namespace {

// Reads the named file in binary mode so the comparison is byte for byte; a file that cannot be
// opened gives an empty string, and the comparison then fails.
std::string Golden(const std::string& sName) {
    std::ifstream in(std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/analysis-results/" + sName, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The same account is set as the document's own IBAN in SetUp and printed on the page, so the page
// carries one IBAN equal to the own account.
constexpr const char* kOwnIBAN = "DE89370400440532013000";

// One page of an invoice from a building firm in Cologne.
bool InvoicePage(CPageScript& s) {
    s.Absender("Muster Bau GmbH", "50667", "K\xC3\xB6ln.", "Domstra\xC3\x9F" "e 1", 60);
    s.Telefon("0221/123456");
    s.KundenNr("4711");
    s.RechnNr("R-1");
    s.Datum("31.01.2024");
    // One IBAN appears twice, once with a BIC and once without, next to a second foreign one and
    // the own one. The golden files alone fix which of them the results keep.
    s.IBAN("NL91ABNA0417164300", "ABNANL2A");
    s.IBAN("AT611904300234573201");
    s.IBAN("NL91ABNA0417164300");
    s.IBAN(kOwnIBAN);
    // The amounts are given twice, once as decimals with a currency and once in hundredths (119.00
    // becomes 11900).
    s.BetraegeV2(119.00, 100.00, 19.00, 90, "EUR");
    s.Betraege(11900, 10000, 1900, true);
    return true;
}

class DocumentResultGoldenTest : public ::testing::Test {
protected:
    CScriptedDocument d;
    CFakeMasterData master;

    void SetUp() override {
        d.scripts[1] = InvoicePage;
        d.zahlstatus[1] = 3;
        // The creditor name holds quotes and a control byte, so the golden JSON also fixes how
        // such characters are written out.
        d.creditor[1] = "Muster \"Bau\"\x01 GmbH";
        d.doc.SetOwnIBAN(kOwnIBAN);
    }
    // Sets the option bits and analyses page 1 without row or address output. The returned string
    // is the caller's to free; a null result becomes "(null)" so it still fails the comparison.
    // The analysis data is kept in m_data for the checks that follow.
    std::string Json(uint32_t nOptions) {
        d.doc.SetToRead(nOptions);
        CDataAnalzyer analyzer(&d.doc, &master);
        ReturnAnalyzeData data;
        char* p = analyzer.AnalyzeDoc(0, 1, nullptr, nullptr, &data, true);
        std::string s = p ? p : "(null)";
        free(p);
        m_data = data;
        return s;
    }
    // Fills the master row under key 7, matching the page's sender in all but the three varied
    // values: bank, customer number and phone.
    void AddPartner(const char* szBank, const char* szKundenNr, const char* szTelefon) {
        master.rows[7] = {"Muster Bau", "GmbH", "", "D", "50667", "K\xC3\xB6ln", "Domstr. 1", "info@muster.example",
                          szTelefon, szKundenNr, szBank, ""};
    }
    ReturnAnalyzeData m_data{};
};

TEST_F(DocumentResultGoldenTest, PaymentJsonFollowsTheOptionBits) {
    // Each single bit and their combination 15 are checked against a golden file of their own.
    for (uint32_t nOptions : {0u, 1u, 2u, 4u, 8u, 15u}) {
        SCOPED_TRACE(nOptions);
        EXPECT_EQ(Json(nOptions), Golden("json_options_" + std::to_string(nOptions) + ".json"));
        EXPECT_EQ(m_data.nAddressSource, 4);
        EXPECT_EQ(m_data.nState, 1);
    }
}

TEST_F(DocumentResultGoldenTest, PartnerFromTheMasterRowThatHasEverything) {
    AddPartner("NL91 ABNA 0417 1643 00", "4711", "0221/123456");
    EXPECT_EQ(Json(0), Golden("json_master.json"));
    EXPECT_EQ(m_data.nAddressSource, 1 + 2);
    EXPECT_EQ(m_data.nState, 1);
}

TEST_F(DocumentResultGoldenTest, MasterRowCompletedFromTheDocumentKeepsItsNamedItems) {
    AddPartner("NL91ABNA0417164300", "", "");
    EXPECT_EQ(Json(0), Golden("json_completed.json"));
    EXPECT_EQ(m_data.nAddressSource, 1 + 8);
    EXPECT_EQ(m_data.nState, 8 + 1);
}

TEST_F(DocumentResultGoldenTest, RecordModeBlockAndRecords) {
    // Payment state, currency and creditor belong to the JSON only.
    d.doc.SetToRead(15);
    master.bTemplate = true;
    master.sTemplateTitle = "Rechnung Muster";
    master.sTemplateMessage = "Gleicher Betrag wie im Vormonat";
    master.sTemplateTags = "Bau";
    master.nTemplateResult = 16;
    CDataAnalzyer analyzer(&d.doc, &master);
    ReturnDataRow row;
    ReturnAdressRow adresse;
    ReturnAnalyzeData data;
    // With the final argument false and both output structs given, the records are filled. The
    // compared bytes are the raw images of the three structs followed by the string with its
    // terminator, so struct size and layout are part of what is compared.
    char* p = analyzer.AnalyzeDoc(0, 1, &row, &adresse, &data, false);
    ASSERT_NE(p, nullptr);
    std::string sBytes(reinterpret_cast<const char*>(&row), sizeof row);
    sBytes.append(reinterpret_cast<const char*>(&adresse), sizeof adresse);
    sBytes.append(reinterpret_cast<const char*>(&data), sizeof data);
    sBytes.append(p, std::strlen(p) + 1);
    free(p);
    EXPECT_EQ(sBytes, Golden("records_document.bin"));
}

}  // namespace
