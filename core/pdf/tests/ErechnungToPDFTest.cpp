#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/eAPDFWriterText.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

const std::string kTemplate = std::string(VELUNORA_RESOURCE_DIR) + "/XRechnungTemplate.txt";

void WriteFile(const std::string& sPath, const std::string& sText)
{
    std::ofstream(sPath, std::ios::binary) << sText;
}

// Renders the XML through the template into a PDF in memory and returns the last page's content
// stream text as the writer laid it out (before ClosePDF).
struct SRender
{
    bool bOpened = false;
    bool bParsed = false;
    std::string sError;
    std::string sPage;
};

SRender Render(const std::string& sTemplate, const std::string& sXML)
{
    CTempDir dir;
    WriteFile(dir.Path("t.txt"), sTemplate);
    CeAPDFWriterText writer;
    EXPECT_TRUE(writer.Open(nullptr));
    CErechnungToPDF renderer;
    SRender r;
    r.bOpened = renderer.Open(&writer, dir.Path("t.txt").c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                              static_cast<int>(sXML.size()));
    if (r.bOpened)
        r.bParsed = renderer.Parse(false);
    r.sError = renderer.sLastError();
    writer.NewLine(); // writes the last pending text
    r.sPage = writer.TEST_PageContent();
    return r;
}

// The texts shown, in order, from "(...) Tj" lines.
std::string Shown(const std::string& sPage)
{
    std::string sOut;
    static const std::regex kShow("\\((.*)\\) Tj");
    for (std::sregex_iterator it(sPage.begin(), sPage.end(), kShow), end; it != end; ++it)
        sOut += (*it)[1].str() + "|";
    return sOut;
}

const std::string kCII = R"(<?xml version="1.0"?>
<rsm:CrossIndustryInvoice
  xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100">
<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
<rsm:ExchangedDocument><ram:ID>R-4711</ram:ID><ram:IssueDateTime><udt:DateTimeString format="102">20240703</udt:DateTimeString></ram:IssueDateTime></rsm:ExchangedDocument>
<rsm:SupplyChainTradeTransaction>
<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>
<ram:SpecifiedTradeProduct><ram:Name>Schrauben</ram:Name></ram:SpecifiedTradeProduct>
<ram:SpecifiedLineTradeSettlement><ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>10.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation></ram:SpecifiedLineTradeSettlement>
</ram:IncludedSupplyChainTradeLineItem>
<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>2</ram:LineID><ram:IncludedNote><ram:Content>Sonderpreis</ram:Content></ram:IncludedNote></ram:AssociatedDocumentLineDocument>
<ram:SpecifiedTradeProduct><ram:Name>Muttern</ram:Name></ram:SpecifiedTradeProduct>
<ram:SpecifiedLineTradeSettlement><ram:SpecifiedTradeSettlementLineMonetarySummation><ram:LineTotalAmount>20.00</ram:LineTotalAmount></ram:SpecifiedTradeSettlementLineMonetarySummation></ram:SpecifiedLineTradeSettlement>
</ram:IncludedSupplyChainTradeLineItem>
<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Lieferant</ram:Name></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>
<ram:ApplicableHeaderTradeSettlement><ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:GrandTotalAmount>119.00</ram:GrandTotalAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation></ram:ApplicableHeaderTradeSettlement>
</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)";

const std::string kUBLInvoiceToRender = R"(<?xml version="1.0"?>
<ubl:Invoice xmlns:ubl="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"><cbc:ID>U-1</cbc:ID>
<cac:AccountingSupplierParty><cac:Party><cac:PartyName><cbc:Name>Handelsname</cbc:Name></cac:PartyName>
<cac:PartyLegalEntity><cbc:RegistrationName>Lieferant UBL</cbc:RegistrationName></cac:PartyLegalEntity></cac:Party></cac:AccountingSupplierParty>
<cac:InvoiceLine><cbc:ID>1</cbc:ID><cbc:Note>Hinweis</cbc:Note><cbc:LineExtensionAmount>5</cbc:LineExtensionAmount>
<cac:Item><cbc:Name>Farbe</cbc:Name><cac:ClassifiedTaxCategory><cbc:Percent>19</cbc:Percent></cac:ClassifiedTaxCategory>
<cac:AdditionalItemProperty><cbc:Name>Farbe</cbc:Name><cbc:Value>Rot</cbc:Value></cac:AdditionalItemProperty></cac:Item>
<cac:Price><cbc:PriceAmount>5</cbc:PriceAmount></cac:Price></cac:InvoiceLine>
<cac:InvoiceLine><cbc:ID>2</cbc:ID><cbc:LineExtensionAmount>7</cbc:LineExtensionAmount><cac:Item><cbc:Name>Pinsel</cbc:Name></cac:Item></cac:InvoiceLine>
</ubl:Invoice>)";

} // namespace

TEST(CErechnungToPDFTest, ValuesTabsAndGroups)
{
    struct Case
    {
        const char* pWhat;
        std::string sTemplate;
        std::string sExpectedShown;
        const char* pLine; // a content line that must be present, or null
    };
    const Case cases[] = {
        {"text and value one blank apart", "Rechnung Nr. <<ExchangedDocument.ID>>\n", "Rechnung Nr. |R-4711|",
         "1.000 0.000 0.000 1.000 77.256 821.920 Tm\r\n(R-4711) Tj"},
        {"amount at a tab", "{tab 80}<<SpecifiedTradeSettlementHeaderMonetarySummation.GrandTotalAmount>>\n", "119,00|",
         "1.000 0.000 0.000 1.000 460.256 821.920 Tm\r\n(119,00) Tj"},
        {"amount right-aligned", "{tab -100}<<SpecifiedTradeSettlementHeaderMonetarySummation.GrandTotalAmount>>\n",
         "119,00|", "1.000 0.000 0.000 1.000 544.734 821.920 Tm\r\n(119,00) Tj"},
        {"date", "<<ExchangedDocument.IssueDateTime>>", "03.07.2024|", nullptr},
        {"optional group without data", "((Tel.: <<TelephoneUniversalCommunication.CompleteNumber>>))x", "x|", nullptr},
        {"optional group with data", "((Nr.: <<ExchangedDocument.ID>>))", "Nr.: |R-4711|", nullptr},
        {"rule", "{line 0-100}", "", "10.000 828.920 m\r\n575.320 828.920 l\r\nS\r\n"},
        {"line items, each read within itself", "[SupplyChainTradeTransaction.IncludedSupplyChainTradeLineItem:"
                                                "<<AssociatedDocumentLineDocument.LineID>> <<SpecifiedTradeProduct.Name>>]",
         "1| |Schrauben|2| |Muttern|IncludedNote|Content|Sonderpreis|", nullptr},
        {"a missing list value is not taken from the next item",
         "[SupplyChainTradeTransaction.IncludedSupplyChainTradeLineItem:<<IncludedNote.Content>>]",
         "Sonderpreis|IncludedNote|Content|Sonderpreis|", nullptr},
        {"lone parentheses and angle brackets are text", "a (b) < c", "a \\(b\\) < c|", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        const SRender r = Render(c.sTemplate, kCII);
        ASSERT_TRUE(r.bOpened) << r.sError;
        EXPECT_TRUE(r.bParsed) << r.sError;
        EXPECT_EQ(Shown(r.sPage), c.sExpectedShown);
        if (c.pLine != nullptr)
        {
            EXPECT_NE(r.sPage.find(c.pLine), std::string::npos) << r.sPage;
        }
    }
}

// Template and mapping errors end the rendering as failures.
TEST(CErechnungToPDFTest, TemplateErrorsFail)
{
    struct Case
    {
        std::string sTemplate;
        const std::string* pXML;
        const char* pError;
    };
    const Case cases[] = {
        {"a{tob 5}b", &kCII, "Nach { wird tab oder line erwartet"},
        {"<<Foo.Bar>>", &kUBLInvoiceToRender, "Mapeintrag f\xC3\xBCr Foo und Bar nicht gefunden!"},
        {"<<ExchangedDocument.ID", &kCII, "Nach << fehlt >>"},
        {"[Nirgends.Posten:x]", &kCII, "Element Nirgends nicht gefunden"},
    };
    for (const Case& c : cases)
    {
        const SRender r = Render(c.sTemplate, *c.pXML);
        ASSERT_TRUE(r.bOpened) << r.sError;
        EXPECT_FALSE(r.bParsed) << c.sTemplate;
        EXPECT_EQ(r.sError, c.pError);
    }
}

TEST(CErechnungToPDFTest, UBLMapsNamesAndWritesUnknownItemData)
{
    const SRender seller = Render("<<SellerTradeParty.Name>> <<ExchangedDocument.ID>>", kUBLInvoiceToRender);
    ASSERT_TRUE(seller.bParsed) << seller.sError;
    EXPECT_EQ(Shown(seller.sPage), "Lieferant UBL| |U-1|");

    const SRender lines = Render("[SupplyChainTradeTransaction.IncludedSupplyChainTradeLineItem:"
                                 "<<SpecifiedTradeProduct.Name>>{tab -100}<<SpecifiedTradeSettlementLineMonetarySummation.LineTotalAmount>>]",
                                 kUBLInvoiceToRender);
    ASSERT_TRUE(lines.bParsed) << lines.sError;
    EXPECT_EQ(Shown(lines.sPage), "Farbe|5,00|InvoiceLine|Note|Hinweis|Farbe: Rot|Pinsel|7,00|");
}

TEST(CErechnungToPDFTest, RefusesWhatTheReaderRefuses)
{
    const std::string sCreditNote = std::regex_replace(kUBLInvoiceToRender, std::regex("ubl:Invoice([ >])"), "ubl:CreditNote$1");
    for (const std::string& sXML : {sCreditNote, std::string("<root>:CrossIndustryInvoice </root>")})
    {
        const SRender r = Render("x", sXML);
        EXPECT_FALSE(r.bOpened);
        EXPECT_EQ(r.sError, "Typ der E-Rechnung nicht erkannt.");
    }
    CeAPDFWriterText writer;
    ASSERT_TRUE(writer.Open(nullptr));
    CErechnungToPDF renderer;
    EXPECT_FALSE(renderer.Open(&writer, "/nonexistent/t.txt", reinterpret_cast<const unsigned char*>(kCII.data()),
                               static_cast<int>(kCII.size())));
    EXPECT_STREQ(renderer.sLastError(), "Die Datei /nonexistent/t.txt kann nicht ge\xC3\xB6\x66\x66net werden");
}

// Whatever prefixes the invoice uses, or none, and however its root tag is broken over lines.
TEST(CErechnungToPDFTest, AcceptsCIIWithAnyPrefix)
{
    const std::string sNoPrefix = std::regex_replace(kCII, std::regex("(</?)(rsm|ram|udt):"), "$1");
    const std::string sOtherPrefix = std::regex_replace(kCII, std::regex("(</?)(rsm|ram|udt):"), "$1x:");
    for (const std::string& sXML : {sNoPrefix, sOtherPrefix})
    {
        const SRender r = Render("<<ExchangedDocument.ID>> <<ExchangedDocument.IssueDateTime>>", sXML);
        ASSERT_TRUE(r.bOpened) << r.sError;
        EXPECT_TRUE(r.bParsed) << r.sError;
        EXPECT_EQ(Shown(r.sPage), "R-4711| |03.07.2024|");
    }
}

TEST(CErechnungToPDFTest, MimeExtensions)
{
    EXPECT_STREQ(CErechnungToPDF::GetExtensionFromMime("Application/PDF"), ".pdf");
    EXPECT_STREQ(CErechnungToPDF::GetExtensionFromMime("application/vnd.oasis.opendocument.spreadsheet"), ".ods");
    EXPECT_STREQ(CErechnungToPDF::GetExtensionFromMime("text/plain"), ".unknown");
}

// Every case of the test suite in both syntaxes renders through the shipped template into a valid
// PDF that shows the payment data and carries the invoice unchanged.
TEST(CErechnungToPDFTest, RendersTheTestSuiteWithTheShippedTemplate)
{
    if (!std::filesystem::is_directory(kXRechnungSuiteDir))
        GTEST_SKIP() << "test data missing: " << kXRechnungSuiteDir;
    CTempDir dir;
    int nFiles = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kXRechnungSuiteDir))
    {
        if (entry.path().extension() != ".xml")
            continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++nFiles;
        const std::string sXML = ReadWholeFile(entry.path().string());
        const std::string sPdf = dir.Path("out.pdf");
        {
            CeAPDFWriterText writer;
            ASSERT_TRUE(writer.Open(sPdf.c_str()));
            CErechnungToPDF renderer;
            ASSERT_TRUE(renderer.Open(&writer, kTemplate.c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                                      static_cast<int>(sXML.size())))
                << renderer.sLastError();
            ASSERT_TRUE(renderer.Parse(false)) << renderer.sLastError();
            ASSERT_TRUE(writer.ClosePDF(false)) << writer.sLastError();
        }
        const SToolResult check = RunTool("qpdf --check '" + sPdf + "'");
        EXPECT_EQ(check.nExit, 0) << check.sOutput;
        const std::string sText = RunTool("pdftotext -layout '" + sPdf + "' -").sOutput;

        CXMLExtractor x;
        x.GetType(sXML.data(), static_cast<int>(sXML.size()));
        ASSERT_TRUE(x.ExtractText(sXML.data(), static_cast<int>(sXML.size())));
        for (const std::string& sShown : {x.Name1, x.InvoiceId, x.Date, x.Amount})
            EXPECT_NE(sText.find(sShown), std::string::npos) << sShown << "\n" << sText;
        // Every payee IBAN of the invoice.
        static const std::regex kIBAN("(?:IBANID|PayeeFinancialAccount>\\s*(?:<!--[^>]*-->\\s*)?<cbc:ID)>([A-Z0-9 ]+)<");
        int nIBANs = 0;
        for (std::sregex_iterator it(sXML.begin(), sXML.end(), kIBAN), end; it != end; ++it, ++nIBANs)
            EXPECT_NE(sText.find((*it)[1].str()), std::string::npos) << (*it)[1].str();
        EXPECT_GT(nIBANs, 0);
        const SToolResult attachment = RunTool("qpdf --show-attachment=E-Rechnung.xml '" + sPdf + "'");
        EXPECT_TRUE(attachment.sOutput == sXML) << "the embedded invoice differs";
    }
    EXPECT_EQ(nFiles, 32);
}
