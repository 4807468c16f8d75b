// The whole payment analysis on the e-invoice test-suite cases as the import renders them, read back
// by Tesseract (tools/testsuite-pages): each case's pages go page by page through the document
// collector with the page readers, as the host drives it with all option bits, and the payment JSON
// is compared with the values the XML states. The rates are printed per syntax with the misses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/analysis/AnalyzeResultScore.h"
#include "core/analysis/DataAnalyzer.h"
#include "core/analysis/InvoicePageReaders.h"
#include "core/analysis/MasterDataFolder.h"
#include "core/analysis/tests/DocumentFixtures.h"
#include "core/analysis/tests/TestSuitePages.h"

namespace {

const std::string kCorpusFolder = std::string(VELUNORA_TEST_SOURCE_DIR) + "/data/einvoice-corpus/";
constexpr uint32_t kAllOptions = 15;

// The shipped bank tables give the bank objects their BICs.
std::string ShippedTables() { return std::string(VELUNORA_TEST_SOURCE_DIR) + "/../../../resources/matcher/"; }
struct SShippedTables {
    SShippedTables() { SetMasterDataFolderFunction(&ShippedTables); }
    ~SShippedTables() { SetMasterDataFolderFunction(nullptr); }
};

struct SExpected {
    std::vector<std::string> aIBANs;
    std::string sDue, sDate, sNumber, sSeller, sReference;
};

std::map<std::string, SExpected> ReadManifest() {
    std::map<std::string, SExpected> cases;
    for (const auto& [sCase, aValues] : ReadTestSuiteManifest()) {
        SExpected& e = cases[sCase];
        for (const auto& [sKey, sValue] : aValues) {
            if (sKey == "iban") e.aIBANs.push_back(sValue);
            else if (sKey == "due") e.sDue = sValue;
            else if (sKey == "date") e.sDate = sValue;
            else if (sKey == "number") e.sNumber = sValue;
            else if (sKey == "seller") e.sSeller = sValue;
            else if (sKey == "reference") e.sReference = sValue;
        }
    }
    return cases;
}

// The host's way through a document: every page asked for in turn, the last result kept.
std::string AnalyzeCase(const std::string& sFolder, const std::string& sCase) {
    const int nPages = TestSuitePageCount(sFolder, sCase);
    CDataAnalyzerDokument doc;  // the real environment: the pages' text files are on disk
    SDocumentPageHooks hooks;
    hooks.fnPreparePage = [&](COCRPage& page, int, int nPage) {
        page.m_sPageTextPath = TestSuitePagePath(sFolder, sCase, nPage);
    };
    hooks.fnMakeReaders = [](CAddressCollector& collector, int nPage) -> std::unique_ptr<CPageReaders> {
        return std::make_unique<CInvoicePageReaders>(&collector, nPage);
    };
    hooks.fnReadZahlstatus = [](COCRPage& page) { return page.ReadZahlstatus(); };
    hooks.fnSEPACreditor = [](COCRPage& page) { return page.m_sUnternehmen; };
    doc.SetHooks(std::move(hooks));
    doc.SetQueueRemover([] {});
    doc.SetJobWaiter([](int) { return true; });
    doc.SetToRead(kAllOptions);
    CFakeMasterData master;
    CDataAnalzyer analyzer(&doc, &master);
    std::string sJson;
    for (int nPage = 1; nPage <= nPages; ++nPage) {
        ReturnAnalyzeData data;
        char* p = analyzer.AnalyzeDoc(0, nPage, nullptr, nullptr, &data, true);
        if (p) sJson = p;
        std::free(p);
    }
    return sJson;
}

// The text of the first "key": "value" pair of that key; escapes other than \uXXXX undone (the
// writer escapes "/").
std::string JsonText(const std::string& sJson, const std::string& sKey) {
    const std::regex re("\"" + sKey + "\": \"((?:[^\"\\\\]|\\\\.)*)\"");
    std::smatch m;
    if (!std::regex_search(sJson, m, re)) return "";
    std::string sText;
    const std::string sEscaped = m[1].str();
    for (size_t i = 0; i < sEscaped.size(); ++i) sText += sEscaped[i] == '\\' && i + 1 < sEscaped.size() ? sEscaped[++i] : sEscaped[i];
    return sText;
}

// Upper case without blanks.
std::string Folded(const std::string& s) {
    std::string r;
    for (unsigned char c : s)
        if (!std::isspace(c)) r += static_cast<char>(std::toupper(c));
    return r;
}

struct SPaymentFoundRate {
    int nFound = 0;
    int nTotal = 0;
    void Add(bool bFound) {
        nFound += bFound;
        ++nTotal;
    }
    // At least nOf in nIn of the cases, as a share of the cases there are.
    bool AtLeast(int nOf, int nIn) const { return nTotal > 0 && nFound * nIn >= nOf * nTotal; }
};

struct SSyntaxRates {
    SPaymentFoundRate ibans, due, date, number, reference, name1, score;
    int nForeignIBANs = 0;
    void Print(const char* szSyntax) const {
        auto line = [&](const char* szWhat, const SPaymentFoundRate& r) {
            std::printf("%s %-30s %2d of %2d\n", szSyntax, szWhat, r.nFound, r.nTotal);
        };
        line("IBANs found", ibans);
        std::printf("%s %-30s %2d\n", szSyntax, "IBANs not in the XML", nForeignIBANs);
        line("amount due", due);
        line("issue date", date);
        line("invoice number", number);
        line("reference", reference);
        line("Name1 = seller", name1);
        line("score >= 0 with bits 1 and 2", score);
    }
};

TEST(TestSuitePaymentTest, PaymentJsonAgainstTheXML) {
    const std::map<std::string, SExpected> cases = ReadManifest();
    ASSERT_EQ(cases.size(), 32u) << "manifest.tsv missing or incomplete";
    SShippedTables tables;
    std::map<std::string, SSyntaxRates> rates;
    // Option bit 1: the accounts as bank objects.
    const std::regex bankRe("\\{\"BIC\": \"([A-Z0-9]*)\",\n\"IBAN\": \"([A-Z0-9]+)\"\\}");
    int nWithoutBankCode = 0;
    for (const auto& [sCase, expected] : cases) {
        SCOPED_TRACE(sCase);
        ASSERT_GT(TestSuitePageCount(kTestSuiteFolder, sCase), 0);
        const std::string sJson = AnalyzeCase(kTestSuiteFolder, sCase);
        SSyntaxRates& r = rates[sCase.substr(sCase.size() - 3)];

        std::set<std::string> found;
        for (auto it = std::sregex_iterator(sJson.begin(), sJson.end(), bankRe); it != std::sregex_iterator(); ++it) {
            const std::string sIBAN = (*it)[2].str();
            found.insert(sIBAN);
            // The cases' German accounts have the bank code 00000000, which has no BIC.
            if (sIBAN.starts_with("DE") && sIBAN.substr(4, 8) == "00000000") {
                ++nWithoutBankCode;
                EXPECT_EQ((*it)[1].str(), "") << sIBAN;
            }
        }
        for (const std::string& s : expected.aIBANs) {
            r.ibans.Add(found.count(s) > 0);
            if (!found.count(s)) std::printf("%s IBAN %s not found\n", sCase.c_str(), s.c_str());
        }
        for (const std::string& s : found)
            r.nForeignIBANs += std::find(expected.aIBANs.begin(), expected.aIBANs.end(), s) == expected.aIBANs.end();
        // Misses are printed with what was read, to tell recogniser errors from the analysis's.
        auto compare = [&](SPaymentFoundRate& rate, const char* szKey, const std::string& sWanted, bool bFold) {
            const std::string sGot = JsonText(sJson, szKey);
            const bool bEqual = bFold ? Folded(sGot) == Folded(sWanted) : sGot == sWanted;
            rate.Add(bEqual);
            if (!bEqual) std::printf("%s %s: \"%s\", the XML \"%s\"\n", sCase.c_str(), szKey, sGot.c_str(), sWanted.c_str());
        };
        compare(r.due, "Amount", expected.sDue, false);
        compare(r.date, "Date", expected.sDate, false);
        if (std::any_of(expected.sNumber.begin(), expected.sNumber.end(), ::isdigit))
            compare(r.number, "InvoiceId", expected.sNumber, true);
        if (sCase.starts_with("02.")) compare(r.reference, "Reference", expected.sReference, true);
        compare(r.name1, "Name1", expected.sSeller, false);
        const int nScore = CheckAnalyzeResultValid(sJson.c_str());
        r.score.Add(nScore >= 0 && (nScore & 3) == 3);
    }
    EXPECT_GT(nWithoutBankCode, 0);
    ASSERT_EQ(rates.size(), 2u);
    for (const auto& [sSyntax, r] : rates) {
        SCOPED_TRACE(sSyntax);
        r.Print(sSyntax.c_str());
        EXPECT_TRUE(r.ibans.AtLeast(28, 29));
        EXPECT_EQ(r.nForeignIBANs, 0);
        EXPECT_TRUE(r.due.AtLeast(15, 16));
        EXPECT_TRUE(r.date.AtLeast(15, 16));
        EXPECT_TRUE(r.number.AtLeast(12, 13));
        EXPECT_TRUE(r.score.AtLeast(15, 16));
        EXPECT_TRUE(r.name1.AtLeast(12, 16));
        EXPECT_TRUE(r.reference.AtLeast(3, 4));
    }
}

// A real bank connection: the shipped tables give its BIC.
TEST(TestSuitePaymentTest, BankObjectOfARealAccountCarriesItsBIC) {
    SShippedTables tables;
    const std::string sJson = AnalyzeCase(kCorpusFolder, "valid-en16931");
    EXPECT_NE(sJson.find("\"Bank\": [{\"BIC\": \"COBADEFFXXX\",\n\"IBAN\": \"DE89370400440532013000\"}]"), std::string::npos)
        << sJson;
}

}  // namespace
