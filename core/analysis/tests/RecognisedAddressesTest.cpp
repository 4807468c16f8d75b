// Letters rendered and read by Tesseract (tools/invoice-pages/make_invoice_pages.py): sender and
// recipient are read from the recognised words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/AbsenderFinder.h"
#include "core/analysis/tests/AddressFixtures.h"
#include "core/analysis/tests/PageFixtures.h"

namespace {

// The fields are in the order CountFields compares them: name, street, house number, postal code,
// town.
struct PostalAddress {
    const char* szName1;
    const char* szStreet;
    const char* szHaus;
    const char* szPLZ;
    const char* szOrt;
};

// szName selects data/invoices/<szName>.dat.
struct Letter {
    const char* szName;
    PostalAddress sender;
    PostalAddress recipient;
};

const PostalAddress kMusterTechnik = {"Muster Technik GmbH", "Hauptstrasse", "12", "80331", "Muenchen"};
const PostalAddress kBeispiel = {"Firma", "Lindenweg", "5", "10115", "Berlin"};

// The first six letters share one address pair, and the other four carry umlauts, ß, abbreviated
// streets, "D-" postal codes and a house number with a letter.
const std::vector<Letter> kLetters = {
    {"letter", kMusterTechnik, kBeispiel},
    {"table", kMusterTechnik, kBeispiel},
    {"thousands", kMusterTechnik, kBeispiel},
    {"two_ibans", kMusterTechnik, kBeispiel},
    {"credit_note", kMusterTechnik, kBeispiel},
    {"seven_percent", kMusterTechnik, kBeispiel},
    {"addr_umlauts",
     {"Bäckerei Müller GmbH", "Königstraße", "17", "70173", "Stuttgart"},
     {"Jürgen Weiß", "Schloßallee", "3", "50667", "Köln"}},
    {"addr_short_street",
     {"Schneider & Partner GmbH & Co. KG", "Bahnhofstr.", "42", "60329", "Frankfurt"},
     {"Frau Anna Schäfer", "Gartenweg", "8", "04109", "Leipzig"}},
    {"addr_country",
     {"Weber Elektro e.K.", "Am Markt", "5", "D-80331", "München"},
     {"Hofmann GmbH & Co. KG", "Industriestr.", "12a", "D-28195", "Bremen"}},
    {"addr_care_of",
     {"Grünwald Möbel GmbH", "Mühlenweg", "9", "90402", "Nürnberg"},
     {"Thomas Krüger", "Lindenstraße", "4", "01067", "Dresden"}},
};

// Analyses the letter's page and chooses sender and recipient into doc.
void ReadLetter(const Letter& letter, CFakeAddressCollector& doc) {
    COCRPage page;
    CRecordingCollector pageDoc;
    // The page reads its words from this file; ASSERT_TRUE only leaves ReadLetter, so the caller
    // still compares fields against an empty result.
    page.m_sPageTextPath = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/invoices/" + letter.szName + ".dat";
    ASSERT_TRUE(page.AnalyzePage(0, 1, &pageDoc)) << letter.szName << " error " << page.nLastError();
    CTestPLZTable plz;
    // FindAbsender writes its chosen senders and recipients into doc, using the PLZ table for the
    // postal-code lookups.
    CAbsenderFinder(page, &doc, 1, plz.get()).FindAbsender();
}

// Number of fields of the address read right; the wrong ones are reported.
int CountFields(const char* szLetter, const char* szRole, const CAnalyzerAddress* pRead, const PostalAddress& e) {
    const char* aExpected[] = {e.szName1, e.szStreet, e.szHaus, e.szPLZ, e.szOrt};
    int nRight = 0;
    for (size_t i = 0; i < 5; ++i) {
        const char* szRead = "";
        // Without an address, every field is read as "", so all five are counted wrong and
        // reported.
        if (pRead) {
            const CString* aRead[] = {&pRead->sName1, &pRead->sStrassenname, &pRead->sHausnummer, &pRead->sPLZ,
                                      &pRead->sOrt};
            szRead = aRead[i]->c_str();
        }
        if (std::string(szRead) == aExpected[i])
            ++nRight;
        else
            ADD_FAILURE() << szLetter << " " << szRole << " field " << i << ": read \"" << szRead << "\", printed \""
                          << aExpected[i] << "\"";
    }
    return nRight;
}

TEST(RecognisedAddressesTest, SenderAndRecipientFields) {
    int nFields = 0;
    int nRight = 0;
    for (const Letter& letter : kLetters) {
        CFakeAddressCollector doc;
        ReadLetter(letter, doc);
        // Only the first sender and the first recipient chosen are compared.
        nRight += CountFields(letter.szName, "sender", doc.aAbsender.empty() ? nullptr : &doc.aAbsender[0].first,
                              letter.sender);
        nRight += CountFields(letter.szName, "recipient", doc.aEmpfaenger.empty() ? nullptr : &doc.aEmpfaenger[0],
                              letter.recipient);
        nFields += 10;
    }
    // Ten fields per letter across ten letters; for example, 85 of 100 satisfies 85 * 100 >= 100 *
    // 85.
    EXPECT_GE(nRight * 100, nFields * 85) << nRight << " of " << nFields;
}

TEST(RecognisedAddressesTest, OwnAddressIsNeverTheSender) {
    for (const Letter& letter : kLetters) {
        CFakeAddressCollector doc;
        // With the printed sender given as the collector's own name, no chosen sender may carry
        // that name.
        doc.sOwnName1 = letter.sender.szName1;
        ReadLetter(letter, doc);
        for (const auto& chosen : doc.aAbsender)
            EXPECT_STRNE(chosen.first.sName1.c_str(), letter.sender.szName1) << letter.szName;
    }
}

}  // namespace
