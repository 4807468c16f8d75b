/*
 * Tests the e-invoice reader. CXMLExtractor first recognises the syntax with GetType, then
 * ExtractText fills the record's payment fields: name, address, IBAN, BIC, date, amount and
 * references. AnalyzeDataJson turns that record into payment JSON. The Extract helper keeps the
 * GetType-then-ExtractText order for most cases, and each case uses a fresh extractor. The fixture
 * sets the language to German and clears the globally registered option source and IBAN check
 * around every test, because single tests replace them. Data cases are compared with a python
 * oracle run over the XRechnung suite and a corpus file.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "core/foundation/Format.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/GermanLocale.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

// GetType and ExtractText on a copy without terminating NUL, so a read past the length shows.
bool Extract(CXMLExtractor& x, const std::string& sXML)
{
    // Sized to the text alone, with no spare byte. Code that scans for a terminator instead of
    // honouring the length reads outside the allocation.
    std::unique_ptr<char[]> pCopy(new char[sXML.size()]);
    std::copy(sXML.begin(), sXML.end(), pCopy.get());
    // The type is set first and its return value is ignored. Only ExtractText's success is
    // returned, so an unrecognised document shows as Extract returning false.
    x.GetType(pCopy.get(), static_cast<int>(sXML.size()));
    return x.ExtractText(pCopy.get(), static_cast<int>(sXML.size()));
}

// SetUp sets German text resources, which the expected error texts and reference labels depend on.
// It also clears the analysis option source and IBAN check.
class CEInvoiceReaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TextResourcen().SetSprache("DE");
        SetAnalyzeOptionsSource(nullptr);
        SetAnalyzeIBANCheck(nullptr);
    }
    // Clears the hooks again, so a test that registered its own option source or IBAN check leaves
    // nothing behind for the next test.
    void TearDown() override
    {
        SetAnalyzeOptionsSource(nullptr);
        SetAnalyzeIBANCheck(nullptr);
    }
};

// Option source for the UBL test. With bank objects switched on, the JSON holds a Bank array
// inside Address. Without options, PaymentJsonValues finds an IBAN array instead.
uint32_t BankObjectsAndCreditor()
{
    return kAnalyzeBankObjects | kAnalyzeSEPACreditor;
}

// Unprefixed UBL invoice built so that names collide. The invoice, the payee account and the bank
// branch each have an ID, and the party has both a trade name and a registration name. Both
// parties have a telephone, and there are a TaxInclusiveAmount of 119.00 and a PayableAmount of
// 100.5. The expected values R-1, Legal & Name, 030 1 and 100,50 show that each value is taken
// from its own parent.
const char* kUBLInvoiceWithBank = R"(<?xml version="1.0"?>
<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2">
<ID>R-1</ID><IssueDate>2024-07-03</IssueDate>
<AccountingSupplierParty><Party><PartyName><Name>Trade &amp; Name</Name></PartyName>
<PostalAddress><StreetName>Weg 1</StreetName><CityName>Ort</CityName><PostalZone>10115</PostalZone></PostalAddress>
<PartyLegalEntity><RegistrationName>Legal &amp; Name</RegistrationName></PartyLegalEntity>
<Contact><Telephone>030 1</Telephone></Contact></Party></AccountingSupplierParty>
<AccountingCustomerParty><Party><Contact><Telephone>040 2</Telephone></Contact></Party></AccountingCustomerParty>
<PaymentMeans><PaymentID>REF-9</PaymentID><PayeeFinancialAccount><ID>DE89 3704 0044 0532 0130 00</ID>
<FinancialInstitutionBranch><ID>COBADEFFXXX</ID></FinancialInstitutionBranch></PayeeFinancialAccount></PaymentMeans>
<LegalMonetaryTotal><TaxInclusiveAmount>119.00</TaxInclusiveAmount><PayableAmount>100.5</PayableAmount></LegalMonetaryTotal>
</Invoice>)";

} // namespace

// Every case of the test suite gives the same payment JSON from its CII and its UBL file, and that
// JSON is the one an independent reading (xml.etree, EN 16931 paths) expects.
TEST_F(CEInvoiceReaderTest, TestSuiteAgreesWithIndependentReading)
{
    // Skipped, not failed, when the suite directory is absent.
    if (!std::filesystem::is_directory(kXRechnungSuiteDir))
        GTEST_SKIP() << "test data missing: " << kXRechnungSuiteDir;
    // All file names go to one oracle run. Each name is wrapped in single quotes so a path with
    // blanks stays one argument.
    std::string sFiles;
    for (const auto& entry : std::filesystem::directory_iterator(kXRechnungSuiteDir))
        if (entry.path().extension() == ".xml")
            sFiles += " '" + entry.path().string() + "'";
    // The corpus invoice is added as well. Its name starts with valid-, which is how the loop
    // below tells it from the suite files.
    sFiles += " '" + kEInvoiceCorpusDir + "/valid-en16931.xml'";
    // The oracle prints one line per file: the file name, a tab, then the expected JSON with its
    // newlines written as backslash-n.
    const SToolResult oracle =
        RunTool("/usr/bin/python3 " + std::string(VELUNORA_TEST_SOURCE_DIR) + "/einvoice_oracle.py" + sFiles);
    // A failing oracle ends the test, with its output shown as the reason.
    ASSERT_EQ(oracle.nExit, 0) << oracle.sOutput;

    std::map<std::string, std::string> jsonByCase;
    std::istringstream lines(oracle.sOutput);
    std::string sLine;
    int nFiles = 0;
    while (std::getline(lines, sLine))
    {
        // A line without a tab means the oracle output cannot be split, and the ASSERT ends the
        // test at once.
        const size_t nTab = sLine.find('\t');
        ASSERT_NE(nTab, std::string::npos) << sLine;
        const std::string sName = sLine.substr(0, nTab);
        std::string sExpected;
        // A backslash followed by n becomes a newline, unless the character before that backslash
        // is another backslash. In that case both characters are copied as they are. Example: a\nb
        // gives a, newline, b, while a\\nb keeps its backslashes and n, so a JSON escape inside a
        // value survives.
        for (size_t i = nTab + 1; i < sLine.size(); ++i)
        {
            if (sLine[i] == '\\' && i + 1 < sLine.size() && sLine[i + 1] == 'n' && (i == nTab + 1 || sLine[i - 1] != '\\'))
            {
                sExpected += '\n';
                ++i;
            }
            else
                sExpected += sLine[i];
        }
        // Every failure below is labelled with the file name.
        SCOPED_TRACE(sName);
        // Corpus files are read from their own directory, and everything else from the suite.
        const std::string sDir = sName.starts_with("valid-") ? kEInvoiceCorpusDir : kXRechnungSuiteDir;
        CXMLExtractor x;
        ASSERT_TRUE(Extract(x, ReadWholeFile(sDir + "/" + sName))) << x.sLastError();
        const std::string sJson = AnalyzeDataJson(x);
        EXPECT_EQ(sJson, sExpected);
        // The case is the part of the name before the first underscore. The CII and UBL files of
        // one case, such as 02.05a-INVOICE_uncefact.xml and 02.05a-INVOICE_ubl.xml, therefore
        // share a key.
        const std::string sCase = sName.substr(0, sName.find('_'));
        if (sDir == kXRechnungSuiteDir)
        {
            // The first file of a case stores its JSON. The second must produce the very same
            // text, so both syntaxes have to map to one record.
            auto [it, bNew] = jsonByCase.emplace(sCase, sJson);
            if (!bNew)
            {
                EXPECT_EQ(it->second, sJson) << "CII and UBL differ";
            }
        }
        ++nFiles;
    }
    // 33 files are expected: 32 suite files plus the corpus invoice. Sixteen keys then means every
    // suite case comes as a CII and UBL pair.
    EXPECT_EQ(nFiles, 33);
    EXPECT_EQ(jsonByCase.size(), 16u);
}

TEST_F(CEInvoiceReaderTest, CorpusInvoiceAndNonInvoices)
{
    if (!std::filesystem::is_directory(kEInvoiceCorpusDir))
        GTEST_SKIP() << "test data missing: " << kEInvoiceCorpusDir;
    CXMLExtractor x;
    // The corpus invoice is recognised as CII. Its IBAN is stored without blanks and its amount is
    // written with a comma.
    ASSERT_TRUE(Extract(x, ReadWholeFile(kEInvoiceCorpusDir + "/valid-en16931.xml"))) << x.sLastError();
    EXPECT_EQ(x.nType(), eEInvoiceCII);
    EXPECT_EQ(x.sIBAN(), "DE89370400440532013000");
    EXPECT_EQ(x.Amount, "1558,00");

    CXMLExtractor basic;
    // A plain XML without invoice data and a damaged invoice are both refused with error number 7.
    EXPECT_FALSE(Extract(basic, ReadWholeFile(kEInvoiceCorpusDir + "/invalid-onlyBasicXML.xml")));
    EXPECT_EQ(basic.nLastError(), 7u);
    EXPECT_STREQ(basic.sLastError(), "XML keine g\xC3\xBCltigen XRechnungsdaten");

    CXMLExtractor damaged;
    EXPECT_FALSE(Extract(damaged, ReadWholeFile(kEInvoiceCorpusDir + "/invalid-damagedXml-en16931.xml")));
    EXPECT_EQ(damaged.nLastError(), 7u);
}

// GetType decides by marker text alone. The cases show that the markers are matched
// case-sensitively. A CrossIndustryDocument root with prefix x behind an xpacket line counts as
// unknown, as does the lower-case spelling.
TEST_F(CEInvoiceReaderTest, TypeByMarkers)
{
    struct Case
    {
        const char* pText;
        int nType;
    };
    const Case cases[] = {
        {"<rsm:CrossIndustryInvoice><ram:GuidelineSpecifiedDocumentContextParameter/>", eEInvoiceCII},
        {"<rsm:CrossIndustryDocument>", eEInvoiceZUGFeRD1},
        {"<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\">", eEInvoiceUBL},
        {"<?xpacket begin?><x:CrossIndustryDocument>", eEInvoiceUnknown},
        {"<root/>", eEInvoiceUnknown},
        {"<rsm:crossindustrydocument>", eEInvoiceUnknown},
    };
    for (const Case& c : cases)
    {
        CXMLExtractor x;
        EXPECT_EQ(x.GetType(c.pText, static_cast<int>(std::strlen(c.pText))), c.nType) << c.pText;
    }
    // Only the given length counts.
    CXMLExtractor x;
    // Ten bytes cut the marker to <rsm:Cross, so the rest of the literal must not be looked at.
    EXPECT_EQ(x.GetType("<rsm:CrossIndustryDocument>", 10), eEInvoiceUnknown);
}

// Values are read within their parent, by local name: the payee account's ID is not the invoice
// number, the legal name is the seller's name, the phone is the seller's, and the amount due wins
// over the grand total.
TEST_F(CEInvoiceReaderTest, UBLReadsWithinParentWithoutPrefixes)
{
    // TearDown removes this registration again.
    SetAnalyzeOptionsSource(&BankObjectsAndCreditor);
    CXMLExtractor x;
    ASSERT_TRUE(Extract(x, kUBLInvoiceWithBank)) << x.sLastError();
    EXPECT_EQ(x.Name1, "Legal & Name");
    EXPECT_EQ(x.Street, "Weg 1");
    EXPECT_EQ(x.Zipcode, "10115");
    EXPECT_EQ(x.City, "Ort");
    EXPECT_EQ(x.Phone, "030 1");
    EXPECT_EQ(x.InvoiceId, "R-1");
    EXPECT_EQ(x.Date, "03.07.2024");
    EXPECT_EQ(x.Amount, "100,50");
    EXPECT_EQ(x.Reference, "REF-9");
    EXPECT_EQ(x.sIBAN(), "DE89370400440532013000");
    EXPECT_EQ(x.sBIC(), "COBADEFFXXX");
    // In the JSON the date goes to ISO form (2024-07-03) and the amount back to a point with two
    // decimals (100.50). The BIC and IBAN pair sits inside Address.
    EXPECT_EQ(AnalyzeDataJson(x), "{\n\"Address\":\n{\n\"Name1\": \"Legal & Name\",\n\"Name2\": \"\",\n\"Name3\": \"\",\n"
                       "\"Zipcode\": \"10115\",\n\"City\": \"Ort\",\n\"Street\": \"Weg 1\",\n\"Phone\": \"030 1\",\n"
                       "\"CustomerId\": \"\",\n\"Bank\": [{\"BIC\":\"COBADEFFXXX\",\"IBAN\":\"DE89370400440532013000\"}]\n},\n"
                       "\"Date\": \"2024-07-03\",\n\"Amount\": \"100.50\",\n\"InvoiceId\": \"R-1\",\n"
                       "\"Reference\": \"REF-9\",\n\"SEPACreditor\": \"\"\n}");

    // The same document with other prefixes reads the same.
    std::string sPrefixed = kUBLInvoiceWithBank;
    // Each listed element's start and end tag gets the cbc: prefix, for example <ID> and </ID>
    // become <cbc:ID> and </cbc:ID>. The regex only matches tags without attributes, so the root
    // keeps its namespace declaration.
    for (const char* pTag : {"ID", "IssueDate", "Name", "StreetName", "CityName", "PostalZone", "RegistrationName",
                             "Telephone", "PaymentID", "TaxInclusiveAmount", "PayableAmount"})
    {
        sPrefixed = std::regex_replace(sPrefixed, std::regex(std::string("<(/?)") + pTag + ">"),
                                       std::string("<$1cbc:") + pTag + ">");
    }
    CXMLExtractor y;
    ASSERT_TRUE(Extract(y, sPrefixed)) << y.sLastError();
    // The whole JSON is compared, so any field that the prefixes change shows up.
    EXPECT_EQ(AnalyzeDataJson(y), AnalyzeDataJson(x));
}

namespace {

// Builds a small CII invoice with number R-4711, seller A &amp; B and buyer K-1. sHeader goes into
// ExchangedDocument after the ID, and sSettlement into the header trade settlement. Each case
// therefore adds only the element it checks, and everything else stays fixed.
std::string CII(const std::string& sHeader, const std::string& sSettlement)
{
    return "<?xml version=\"1.0\"?>\n<rsm:CrossIndustryInvoice xmlns:rsm=\"x\" xmlns:ram=\"y\">"
           "<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn</ram:ID>"
           "</ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>"
           "<rsm:ExchangedDocument><ram:ID>R-4711</ram:ID>" +
           sHeader +
           "</rsm:ExchangedDocument><rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeAgreement>"
           "<ram:SellerTradeParty><ram:Name>A &amp; B</ram:Name></ram:SellerTradeParty>"
           "<ram:BuyerTradeParty><ram:ID>K-1</ram:ID><ram:Name>Kunde</ram:Name></ram:BuyerTradeParty>"
           "</ram:ApplicableHeaderTradeAgreement><ram:ApplicableHeaderTradeSettlement>" +
           sSettlement + "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>";
}

// ZUGFeRD 1 document: an eight-digit header date, a buyer ID, a payment reference followed
// directly by a currency code, and a grand total as its only amount.
const char* kZUGFeRD1 =
    "<rsm:CrossIndustryDocument xmlns:rsm=\"x\"><rsm:HeaderExchangedDocument><ram:ID>Z-1</ram:ID>"
    "<ram:IssueDateTime><udt:DateTimeString format=\"102\">20130305</udt:DateTimeString></ram:IssueDateTime>"
    "</rsm:HeaderExchangedDocument><rsm:SpecifiedSupplyChainTradeTransaction><ram:ApplicableSupplyChainTradeAgreement>"
    "<ram:SellerTradeParty><ram:Name>Lieferant GmbH</ram:Name></ram:SellerTradeParty>"
    "<ram:BuyerTradeParty><ram:ID>GE2020211</ram:ID><ram:Name>Kunde</ram:Name></ram:BuyerTradeParty>"
    "</ram:ApplicableSupplyChainTradeAgreement><ram:ApplicableSupplyChainTradeSettlement>"
    "<ram:PaymentReference>Rechnung Z-1</ram:PaymentReference><ram:InvoiceCurrencyCode>EUR</ram:InvoiceCurrencyCode>"
    "<ram:SpecifiedTradeSettlementMonetarySummation><ram:GrandTotalAmount>529.87</ram:GrandTotalAmount>"
    "</ram:SpecifiedTradeSettlementMonetarySummation></ram:ApplicableSupplyChainTradeSettlement>"
    "</rsm:SpecifiedSupplyChainTradeTransaction></rsm:CrossIndustryDocument>";

} // namespace

TEST_F(CEInvoiceReaderTest, FieldsOfSmallInvoices)
{
    // The eight digits 20240703 are expected to read as 03.07.2024.
    const std::string sDate = "<ram:IssueDateTime><udt:DateTimeString format=\"102\">20240703</udt:DateTimeString></ram:IssueDateTime>";
    const std::string sTotal = "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:GrandTotalAmount>119.00"
                               "</ram:GrandTotalAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>";
    struct Case
    {
        const char* pWhat;
        std::string sXML;
        // Points to the CAnalyzeData string member each case checks, so one loop covers fields of
        // any name.
        std::string CAnalyzeData::*pField;
        const char* pExpected;
    };
    // In the CDATA case, <5> is text and not a tag, so the reference is RF18 <5> as written.
    const Case cases[] = {
        {"CII date from its eight digits", CII(sDate, ""), &CAnalyzeData::Date, "03.07.2024"},
        {"CII grand total when no amount due", CII("", sTotal), &CAnalyzeData::Amount, "119,00"},
        {"CII entity decoded", CII("", ""), &CAnalyzeData::Name1, "A & B"},
        {"CII has no customer number row", CII("", ""), &CAnalyzeData::CustomerId, "kept"},
        {"CII payment reference", CII("", "<ram:PaymentReference><![CDATA[RF18 <5>]]></ram:PaymentReference>"),
         &CAnalyzeData::Reference, "RF18 <5>"},
        {"ZUGFeRD 1 customer number", kZUGFeRD1, &CAnalyzeData::CustomerId, "GE2020211"},
        {"ZUGFeRD 1 reference", kZUGFeRD1, &CAnalyzeData::Reference, "Rechnung Z-1"},
        {"ZUGFeRD 1 currency is no creditor", kZUGFeRD1, &CAnalyzeData::SEPACreditor, "kept"},
        {"ZUGFeRD 1 date", kZUGFeRD1, &CAnalyzeData::Date, "05.03.2013"},
        {"ZUGFeRD 1 amount", kZUGFeRD1, &CAnalyzeData::Amount, "529,87"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        CXMLExtractor x;
        // Preset so a case can prove the reader left the field alone. Neither a CII invoice's
        // customer number nor a ZUGFeRD 1 currency code may overwrite it.
        x.CustomerId = "kept";
        x.SEPACreditor = "kept";
        ASSERT_TRUE(Extract(x, c.sXML)) << x.sLastError();
        // Reads the member through the pointer; &CAnalyzeData::Amount, for example, compares
        // x.Amount.
        EXPECT_EQ(x.*c.pField, c.pExpected);
    }
}

// Dates that are not complete are an error and leave the record's date alone; a value is never
// read past its end.
TEST_F(CEInvoiceReaderTest, IncompleteDatesAndBadAmounts)
{
    struct Case
    {
        std::string sXML;
        const char* pError;
    };
    // A six-digit CII date is refused, and so are a UBL date without day and a UBL date in German
    // order. A CII IssueDateTime that holds the digits directly, without DateTimeString, is
    // accepted (null error). The amount 1OO, written with letters O, is no amount.
    const Case cases[] = {
        {CII("<ram:IssueDateTime><udt:DateTimeString>202407</udt:DateTimeString></ram:IssueDateTime>", ""),
         "Element IssueDateTime Datumsformat ung\xC3\xBCltig. 202407"},
        {CII("<ram:IssueDateTime>20240703</ram:IssueDateTime>", ""), nullptr},
        {std::regex_replace(std::string(kUBLInvoiceWithBank), std::regex("2024-07-03"), "2024-07"),
         "Element IssueDate Datumsformat ung\xC3\xBCltig. 2024-07"},
        {std::regex_replace(std::string(kUBLInvoiceWithBank), std::regex("2024-07-03"), "03.07.2024"),
         "Element IssueDate Datumsformat ung\xC3\xBCltig. 03.07.2024"},
        {std::regex_replace(std::string(kUBLInvoiceWithBank), std::regex("100.5<"), "1OO<"), "Element PayableAmount Betrag ung\xC3\xBCltig. 1OO"},
    };
    for (const Case& c : cases)
    {
        CXMLExtractor x;
        x.Date = "kept";
        // A bad field is no reason for the whole reading to fail.
        ASSERT_TRUE(Extract(x, c.sXML));
        if (c.pError == nullptr)
        {
            EXPECT_EQ(x.Date, "03.07.2024");
            continue;
        }
        // The error text tells the date cases from the amount case.
        bool bDate = std::string(c.pError).find("Datum") != std::string::npos;
        if (bDate)
        {
            EXPECT_EQ(x.Date, "kept");
        }
        else
        {
            // The sample also has TaxInclusiveAmount 119.00, and it must not be used when the
            // payable amount is rejected.
            EXPECT_EQ(x.Amount, ""); // not the grand total instead
        }
        // The error of the last missing or bad field stays recorded.
        std::string sValue;
        // Parent and element differ by syntax: Invoice and IssueDate for UBL, ExchangedDocument
        // and IssueDateTime for CII, LegalMonetaryTotal and PayableAmount for the amount.
        EXPECT_FALSE(x.GetValueFromXML(sValue, bDate ? (x.nType() == eEInvoiceUBL ? "Invoice" : "ExchangedDocument")
                                                     : "LegalMonetaryTotal",
                                       bDate ? (x.nType() == eEInvoiceUBL ? "IssueDate" : "IssueDateTime")
                                             : "PayableAmount"));
        EXPECT_STREQ(x.sLastError(), c.pError);
    }
}

// Amounts are read and written in the C locale whatever locale the process runs under.
TEST_F(CEInvoiceReaderTest, AmountIgnoresProcessLocale)
{
    // The results are kept outside the block, so the checks run after german is destroyed.
    bool bOk = false;
    char sLocaleFormatted[16];
    CXMLExtractor x;
    {
        // Switches all locale categories to German for this block. If that is not possible, the
        // reason is given and the test is skipped.
        const CGermanLocale german(LC_ALL);
        if (!german.sWhyNot().empty())
            GTEST_SKIP() << german.sWhyNot();
        // sFormatC must still print a point under the German locale.
        ASSERT_EQ(sFormatC("%.2f", 1.5), "1.50");
        bOk = Extract(x, CII("", "<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:DuePayableAmount>"
                                 "12.50</ram:DuePayableAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>"));
        // Formats with the process locale for comparison.
        std::snprintf(sLocaleFormatted, sizeof(sLocaleFormatted), "%.2f", 12.5);
    }
    EXPECT_STREQ(sLocaleFormatted, "12,50"); // the locale is really in effect
    ASSERT_TRUE(bOk);
    // A locale-dependent parse of 12.50 under German rules would stop at the point. Getting 12,50
    // shows the whole value was read.
    EXPECT_EQ(x.Amount, "12,50");
}

// A credit note that names the invoice namespace is no invoice to pay.
TEST_F(CEInvoiceReaderTest, RefusesCreditNoteAndForeignRoots)
{
    // Renames the root and its end tag to CreditNote. The regex needs a blank or > after Invoice,
    // so the namespace text Invoice-2 stays unchanged.
    const std::string sCreditNote = std::regex_replace(std::string(kUBLInvoiceWithBank), std::regex("Invoice([ >])"), "CreditNote$1");
    // The second text carries a CII marker word only as the content of a foreign root.
    for (const std::string& sXML : {sCreditNote, std::string("<x:Other>GuidelineSpecifiedDocumentContextParameter</x:Other>")})
    {
        CXMLExtractor x;
        EXPECT_FALSE(Extract(x, sXML));
        EXPECT_STREQ(x.sLastError(), "XML keine g\xC3\xBCltigen XRechnungsdaten");
        // Nothing of a refused document lands in the record.
        EXPECT_EQ(x.Amount, "");
    }
}

// SetIBAN removes blanks and keeps the old value when a new one is rejected. The cases show SetBIC
// accepting 8 or 11 characters and refusing 7 and 10 characters, brackets, and a digit zero among
// the leading letters.
TEST_F(CEInvoiceReaderTest, IBANAndBICChecks)
{
    CAnalyzeData data;
    EXPECT_TRUE(data.SetIBAN("DE89 3704 0044 0532 0130 00"));
    EXPECT_EQ(data.sIBAN(), "DE89370400440532013000");
    EXPECT_FALSE(data.SetIBAN("kein IBAN"));
    EXPECT_EQ(data.sIBAN(), "DE89370400440532013000");
    // The analysis's own check decides once it is registered.
    SetAnalyzeIBANCheck([](const char*, std::string&) { return false; });
    EXPECT_FALSE(data.SetIBAN("DE89370400440532013000"));

    struct Case
    {
        const char* pBIC;
        bool bKept;
    };
    for (const Case& c : {Case{"COBADEFF", true}, Case{"COBADEFFXXX", true}, Case{"[BIC]", false},
                          Case{"COBADEF", false}, Case{"COBADEFFXX", false}, Case{"C0BADEFF", false}})
    {
        EXPECT_EQ(data.SetBIC(c.pBIC), c.bKept) << c.pBIC;
        // A rejected BIC leaves the field empty, not holding the previous BIC.
        EXPECT_EQ(data.sBIC(), c.bKept ? c.pBIC : "") << c.pBIC;
    }
}

TEST_F(CEInvoiceReaderTest, PaymentJsonValues)
{
    struct Case
    {
        const char* pDate;
        const char* pAmount;
        const char* pCustomer;
        const char* pInvoice;
        const char* pExpectedDate;
        const char* pExpectedReference;
    };
    // Traced: 31.01.2024 becomes 2024-01-31, and with customer 4711 the reference is KNr:4711 vom
    // 2024-01-31. 31.1 is no full date, so Date is empty and the reference holds only RNr, with
    // the slash of R/7 written as \/. The last row has neither number, so Reference is empty.
    const Case cases[] = {
        {"31.01.2024", "12,50", "4711", "", "2024-01-31", "KNr:4711 vom 2024-01-31"},
        {"31.1", "", "", "R/7", "", "RNr:R\\/7"},
        {"", "-5,00", "", "", "", ""},
    };
    for (const Case& c : cases)
    {
        CAnalyzeData data;
        data.Date = c.pDate;
        data.Amount = c.pAmount;
        data.CustomerId = c.pCustomer;
        data.InvoiceId = c.pInvoice;
        const std::string sJson = AnalyzeDataJson(data);
        EXPECT_NE(sJson.find(std::string("\"Date\": \"") + c.pExpectedDate + "\""), std::string::npos) << sJson;
        EXPECT_NE(sJson.find(std::string("\"Reference\": \"") + c.pExpectedReference + "\""), std::string::npos) << sJson;
        // No bank options are registered and no IBAN was set, so an empty IBAN array is expected.
        EXPECT_NE(sJson.find("\"IBAN\": []"), std::string::npos) << sJson;
    }
    CAnalyzeData data;
    data.Amount = "12,50";
    EXPECT_NE(AnalyzeDataJson(data).find("\"Amount\": \"12.50\""), std::string::npos);
    // AnalyzeDataJson changes the record itself: Amount is left in the JSON form 12.50.
    EXPECT_EQ(data.Amount, "12.50");
    data.Amount.clear();
    // An empty amount is written as 0.00.
    EXPECT_NE(AnalyzeDataJson(data).find("\"Amount\": \"0.00\""), std::string::npos);

    // Under EN the labels are CNo and INo, with both numbers side by side. The language is set
    // back to DE afterwards.
    TextResourcen().SetSprache("EN");
    CAnalyzeData english;
    english.CustomerId = "4711";
    english.InvoiceId = "9";
    EXPECT_NE(AnalyzeDataJson(english).find("\"Reference\": \"CNo:4711 INo:9\""), std::string::npos);
    TextResourcen().SetSprache("DE");
}

// The dump: without a path nothing is written and reading leaves no error behind; with one, each
// invoice read is copied there byte for byte, replacing the last; an unwritable path fails.
TEST_F(CEInvoiceReaderTest, DumpsTheInvoiceOnlyWhereAPathIsSet)
{
    CXMLExtractor x;
    ASSERT_TRUE(Extract(x, kUBLInvoiceWithBank));
    // With no dump path set, a successful read leaves error number 0.
    EXPECT_EQ(x.nLastError(), 0u);
    // Without a path, WriteXML fails with the open error.
    EXPECT_FALSE(x.WriteXML("<a/>", 4));
    EXPECT_STREQ(x.sLastError(), "WriteXML Open failed");

    CTempDir dir;
    x.SetDumpPath(dir.Path("dump.xml"));
    ASSERT_TRUE(Extract(x, kZUGFeRD1));
    ASSERT_TRUE(Extract(x, kUBLInvoiceWithBank));
    // Only the second invoice remains, identical to the string passed in; the ZUGFeRD 1 text was
    // overwritten.
    EXPECT_EQ(ReadWholeFile(dir.Path("dump.xml")), kUBLInvoiceWithBank);

    // A file in a directory that does not exist cannot be opened; the error number is 1.
    x.SetDumpPath(dir.Path("missing/dump.xml"));
    EXPECT_FALSE(x.WriteXML("<a/>", 4));
    EXPECT_EQ(x.nLastError(), 1u);
    EXPECT_STREQ(x.sLastError(), "WriteXML Open failed");
}
