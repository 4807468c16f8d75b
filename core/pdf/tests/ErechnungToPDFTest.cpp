/*
 * Tests CErechnungToPDF, which renders an e-invoice through a text template into a PDF written by
 * CeAPDFWriterText. Open takes the writer, a template path and the invoice bytes, and refuses
 * anything whose type it does not recognise. Parse then walks the template and pulls values named
 * as parent.element from the XML. Most tests render without an output file and inspect the last
 * page's content stream through TEST_PageContent. The suite test writes real files and checks them
 * with qpdf and pdftotext. Attachment listing and the reader position of GoToXMLElement are tested
 * separately.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "core/pdf/ErechnungToPDF.h"
#include "core/pdf/PDFStreams.h"
#include "core/pdf/XMLExtractor.h"
#include "core/pdf/eAPDFWriterText.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

// Template from the resource directory, used by the tests that render the suite.
const std::string kTemplate = std::string(VELUNORA_RESOURCE_DIR) + "/XRechnungTemplate.txt";

// Binary mode, so the template's bytes, line ends included, arrive unchanged.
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

// Each call writes the template into its own temporary directory, so cases share no files.
SRender Render(const std::string& sTemplate, const std::string& sXML)
{
    CTempDir dir;
    WriteFile(dir.Path("t.txt"), sTemplate);
    CeAPDFWriterText writer;
    // No output path is given to the writer.
    EXPECT_TRUE(writer.Open(nullptr));
    CErechnungToPDF renderer;
    SRender r;
    r.bOpened = renderer.Open(&writer, dir.Path("t.txt").c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                              static_cast<int>(sXML.size()));
    // Parse runs only after a successful Open. The error text is taken in either case, so a failed
    // Open can be checked too.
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

// CII invoice with two line items, the second carrying a note, plus a seller name and a grand
// total. Only rsm is declared as a namespace; ram and udt are used undeclared, and the tests
// render the invoice anyway.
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

// UBL invoice with a trade name and a registration name, and two lines. The first line has a note
// and an additional item property; the second has only an item name. Templates name CII elements,
// and the UBL tests show which UBL values they yield.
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
        // The joined texts check content and order. Text inside (( )) is dropped together with its
        // value when the value is missing (only x shows) and kept when present. In a list, the
        // first item yields nothing for its absent note rather than taking the second item's note.
        // After the second item, its note is also written as IncludedNote, Content, Sonderpreis.
        // Lone parentheses are escaped with a backslash, and a single < stays text.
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
    // The cases are a misspelled brace command, a name pair without a mapping entry (on the UBL
    // invoice), an unclosed <<, and a list over a parent that does not exist. Open succeeds in
    // each case, so the failure comes from Parse, and its text is compared exactly.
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
    // SellerTradeParty.Name yields the UBL registration name, not the trade name, and
    // ExchangedDocument.ID yields the invoice ID U-1.
    const SRender seller = Render("<<SellerTradeParty.Name>> <<ExchangedDocument.ID>>", kUBLInvoiceToRender);
    ASSERT_TRUE(seller.bParsed) << seller.sError;
    EXPECT_EQ(Shown(seller.sPage), "Lieferant UBL| |U-1|");

    const SRender lines = Render("[SupplyChainTradeTransaction.IncludedSupplyChainTradeLineItem:"
                                 "<<SpecifiedTradeProduct.Name>>{tab -100}<<SpecifiedTradeSettlementLineMonetarySummation.LineTotalAmount>>]",
                                 kUBLInvoiceToRender);
    ASSERT_TRUE(lines.bParsed) << lines.sError;
    // Amounts get two decimals and a comma (5 becomes 5,00). Line data the template does not name
    // follows the item: the first line's note as InvoiceLine, Note, Hinweis and its item property
    // as Farbe: Rot. The second line has neither.
    EXPECT_EQ(Shown(lines.sPage), "Farbe|5,00|InvoiceLine|Note|Hinweis|Farbe: Rot|Pinsel|7,00|");
}

TEST(CErechnungToPDFTest, RefusesWhatTheReaderRefuses)
{
    // The UBL root is renamed to a credit note while the invoice namespace stays. The second text
    // holds the CII root name only as text. Both must fail in Open with the same message.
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
    // An unreadable template path also fails Open, and the path appears in the message.
    EXPECT_FALSE(renderer.Open(&writer, "/nonexistent/t.txt", reinterpret_cast<const unsigned char*>(kCII.data()),
                               static_cast<int>(kCII.size())));
    EXPECT_STREQ(renderer.sLastError(), "Die Datei /nonexistent/t.txt kann nicht ge\xC3\xB6\x66\x66net werden");
}

// Whatever prefixes the invoice uses, or none, and however its root tag is broken over lines.
TEST(CErechnungToPDFTest, AcceptsCIIWithAnyPrefix)
{
    // Strips the three prefixes from every start and end tag; the second variant replaces them
    // with x. The xmlns:rsm attribute is untouched, since the regex needs < or </ directly before
    // the prefix.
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
    // Matching ignores case (Application/PDF gives .pdf), and unknown types give .unknown.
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
        // Every file reuses one output path. The inner block ends writer and renderer before the
        // tools read the file.
        const std::string sPdf = dir.Path("out.pdf");
        {
            CeAPDFWriterText writer;
            ASSERT_TRUE(writer.Open(sPdf.c_str()));
            CErechnungToPDF renderer;
            ASSERT_TRUE(renderer.Open(&writer, kTemplate.c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                                      static_cast<int>(sXML.size())))
                << renderer.sLastError();
            ASSERT_TRUE(renderer.Parse(false)) << renderer.sLastError();
            // Only after ClosePDF is the file complete for qpdf and pdftotext.
            ASSERT_TRUE(writer.ClosePDF(false)) << writer.sLastError();
        }
        // qpdf --check must exit with 0, and pdftotext -layout gives the page text in which the
        // values are searched.
        const SToolResult check = RunTool("qpdf --check '" + sPdf + "'");
        EXPECT_EQ(check.nExit, 0) << check.sOutput;
        const std::string sText = RunTool("pdftotext -layout '" + sPdf + "' -").sOutput;

        // The expected texts come from the extractor, so the PDF must show its very formats, such
        // as the German date and amount.
        CXMLExtractor x;
        x.GetType(sXML.data(), static_cast<int>(sXML.size()));
        ASSERT_TRUE(x.ExtractText(sXML.data(), static_cast<int>(sXML.size())));
        for (const std::string& sShown : {x.Name1, x.InvoiceId, x.Date, x.Amount})
            EXPECT_NE(sText.find(sShown), std::string::npos) << sShown << "\n" << sText;
        // Every payee IBAN of the invoice.
        static const std::regex kIBAN("(?:IBANID|PayeeFinancialAccount>\\s*(?:<!--[^>]*-->\\s*)?<cbc:ID)>([A-Z0-9 ]+)<");
        // The regex matches a CII IBANID or a UBL PayeeFinancialAccount followed by cbc:ID,
        // allowing one comment between them. Each captured IBAN, blanks included, must appear as
        // written, and every suite file must hold at least one.
        int nIBANs = 0;
        for (std::sregex_iterator it(sXML.begin(), sXML.end(), kIBAN), end; it != end; ++it, ++nIBANs)
            EXPECT_NE(sText.find((*it)[1].str()), std::string::npos) << (*it)[1].str();
        EXPECT_GT(nIBANs, 0);
        // qpdf prints the bytes of the embedded E-Rechnung.xml, and they must equal the source
        // file.
        const SToolResult attachment = RunTool("qpdf --show-attachment=E-Rechnung.xml '" + sPdf + "'");
        EXPECT_TRUE(attachment.sOutput == sXML) << "the embedded invoice differs";
    }
    // 32 XML files are expected, matching the oracle test's count without its corpus file.
    EXPECT_EQ(nFiles, 32);
}

// The attachments an invoice references: counted by the references holding a mime code, read with
// their extension, file name and Base64 text; a reference whose binary element is missing is an error.
TEST(CErechnungToPDFTest, ListsAndReadsAttachments)
{
    // Four references: a PDF and a PNG with mime code and Base64 text, one with no binary element,
    // and a CSV whose element is named Attachment. The three holding a mime code are counted, in
    // document order.
    const std::string sRefs =
        "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>A</ram:IssuerAssignedID>"
        "<ram:AttachmentBinaryObject mimeCode=\"application/pdf\" filename=\"Anhang.pdf\">JVBERi0x</ram:AttachmentBinaryObject>"
        "</ram:AdditionalReferencedDocument>"
        "<ram:AdditionalReferencedDocument><ram:IssuerAssignedID>ohne Inhalt</ram:IssuerAssignedID>"
        "</ram:AdditionalReferencedDocument>"
        "<ram:AdditionalReferencedDocument><ram:AttachmentBinaryObject mimeCode=\"image/png\" "
        "filename=\"Bild.png\">iVBORw0K</ram:AttachmentBinaryObject></ram:AdditionalReferencedDocument>"
        "<ram:AdditionalReferencedDocument><ram:Attachment mimeCode=\"text/csv\" filename=\"Liste.csv\">YQ==</ram:Attachment>"
        "</ram:AdditionalReferencedDocument>";
    std::string sXML = kCII;
    // The references go inside the trade transaction, before the header agreement.
    sXML.insert(sXML.find("<ram:ApplicableHeaderTradeAgreement>"), sRefs);
    CTempDir dir;
    WriteFile(dir.Path("t.txt"), "x");
    CeAPDFWriterText writer;
    ASSERT_TRUE(writer.Open(nullptr));
    CErechnungToPDF renderer;
    // Before Open there is no invoice, so the count is 0.
    EXPECT_EQ(renderer.CountAttachments(), 0);
    ASSERT_TRUE(renderer.Open(&writer, dir.Path("t.txt").c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                              static_cast<int>(sXML.size())))
        << renderer.sLastError();
    ASSERT_EQ(renderer.CountAttachments(), 3);
    // Value-initialised, so every pointer starts as null.
    AttachmentData data{};
    ASSERT_TRUE(renderer.GetAttachment(0, &data)) << renderer.sLastError();
    EXPECT_STREQ(data.pExtension, ".pdf");
    EXPECT_STREQ(data.pFilename, "Anhang.pdf");
    EXPECT_STREQ(data.pBase64, "JVBERi0x");
    ASSERT_TRUE(renderer.GetAttachment(1, &data)) << renderer.sLastError();
    EXPECT_STREQ(data.pExtension, ".png");
    EXPECT_STREQ(data.pFilename, "Bild.png");
    EXPECT_STREQ(data.pBase64, "iVBORw0K");
    // Index 2 is the CSV reference. It counts because of its mime code, but it has no
    // AttachmentBinaryObject, so reading fails with error 4.
    EXPECT_FALSE(renderer.GetAttachment(2, &data));
    EXPECT_EQ(renderer.nLastError(), 4u);
    EXPECT_STREQ(renderer.sLastError(), "Kein Eintrag f\xC3\xBCr die Base64-Daten gefunden");
    // Index 3 lies past the three counted references.
    EXPECT_FALSE(renderer.GetAttachment(3, &data));
    EXPECT_STREQ(renderer.sLastError(), "Element AdditionalReferencedDocument nicht gefunden");
}

// The reader position over the invoice: start and end tags in document order, a missing element an
// error, and a new Open starting over on the new invoice (never on the buffer it replaced).
TEST(CErechnungToPDFTest, GoesToPrefixedElements)
{
    CTempDir dir;
    WriteFile(dir.Path("t.txt"), "x");
    CeAPDFWriterText writer;
    ASSERT_TRUE(writer.Open(nullptr));
    CErechnungToPDF renderer;
    // Before any Open there is nothing to search.
    EXPECT_FALSE(renderer.GoToXMLElement("ID", false, false));
    const auto open = [&](const std::string& sXML) {
        return renderer.Open(&writer, dir.Path("t.txt").c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                             static_cast<int>(sXML.size()));
    };
    ASSERT_TRUE(open(kCII)) << renderer.sLastError();
    // Behind the first item's end tag its note-less line is passed: the next note is the second's.
    ASSERT_TRUE(renderer.GoToXMLElement("IncludedSupplyChainTradeLineItem", false, true));
    ASSERT_TRUE(renderer.GoToXMLElement("IncludedNote", false, false));
    ASSERT_TRUE(renderer.GoToXMLElement("GrandTotalAmount", false, false));
    // GrandTotalAmount lies behind both items and the search only goes forward, so no
    // LineTotalAmount follows and error 7 is set.
    EXPECT_FALSE(renderer.GoToXMLElement("LineTotalAmount", false, false));
    EXPECT_EQ(renderer.nLastError(), 7u);
    EXPECT_STREQ(renderer.sLastError(), "Element LineTotalAmount nicht gefunden");

    // <kein/> is no e-invoice, so Open fails and the position inside kCII must not be reused.
    EXPECT_FALSE(open("<kein/>"));
    EXPECT_FALSE(renderer.GoToXMLElement("ID", false, false));
    ASSERT_TRUE(open(kUBLInvoiceToRender)) << renderer.sLastError();
    EXPECT_TRUE(renderer.GoToXMLElement("RegistrationName", false, false));
    // The UBL invoice holds no element of that name.
    EXPECT_FALSE(renderer.GoToXMLElement("GrandTotalAmount", false, false));
}

// A hybrid e-invoice PDF of the test suite: its embedded invoice is found among the PDF's streams
// and lists the one attachment the suite case carries (UBL as well as CII).
TEST(CErechnungToPDFTest, AttachmentsOfAnEInvoicePDF)
{
    // One case in both syntaxes. Each is rendered with the shipped template, the invoice is
    // recovered from the PDF's streams, and then it is reopened.
    for (const char* pCase : {"02.05a-INVOICE_uncefact.xml", "02.05a-INVOICE_ubl.xml"})
    {
        SCOPED_TRACE(pCase);
        const std::string sSource = kXRechnungSuiteDir + "/" + pCase;
        // GTEST_SKIP ends the whole test, so the UBL case is skipped too when the CII file is
        // missing.
        if (!std::filesystem::exists(sSource))
            GTEST_SKIP() << "test data missing: " << sSource;
        const std::string sXML = ReadWholeFile(sSource);
        CTempDir dir;
        const std::string sPdf = dir.Path("out.pdf");
        {
            CeAPDFWriterText writer;
            ASSERT_TRUE(writer.Open(sPdf.c_str()));
            CErechnungToPDF renderer;
            ASSERT_TRUE(renderer.Open(&writer, kTemplate.c_str(), reinterpret_cast<const unsigned char*>(sXML.data()),
                                      static_cast<int>(sXML.size())));
            ASSERT_TRUE(renderer.Parse(false));
            ASSERT_TRUE(writer.ClosePDF(false));
        }
        std::string sEmbedded;
        const std::string sFile = ReadWholeFile(sPdf);
        // Each stream is handed to the callback with CXMLExtractor::kMaxInflated as the limit. A
        // zero type skips the stream. The first recognised one is copied, returning true takes it,
        // and the walk must end as eTaken.
        ASSERT_EQ(WalkPDFStreams(sFile, CXMLExtractor::kMaxInflated,
                                 [&](std::string_view s, size_t) {
                                     CXMLExtractor types;
                                     if (types.GetType(s.data(), static_cast<int>(s.size())) == 0)
                                         return false;
                                     sEmbedded = s;
                                     return true;
                                 }),
                  enStreamWalk::eTaken);
        // This renderer only reads: Parse is never called, so its writer stays unused.
        CeAPDFWriterText unused;
        ASSERT_TRUE(unused.Open(nullptr));
        CErechnungToPDF reader;
        ASSERT_TRUE(reader.Open(&unused, kTemplate.c_str(), reinterpret_cast<const unsigned char*>(sEmbedded.data()),
                                static_cast<int>(sEmbedded.size())));
        ASSERT_EQ(reader.CountAttachments(), 1);
        AttachmentData data{};
        ASSERT_TRUE(reader.GetAttachment(0, &data)) << reader.sLastError();
        EXPECT_STREQ(data.pExtension, ".pdf");
        EXPECT_STREQ(data.pFilename, "01_15_Anhang_01.pdf");
        EXPECT_EQ(std::string(data.pBase64).substr(0, 8), "JVBERi0x"); // "%PDF-1" in Base64
        // The Base64 text is taken unchanged from the source invoice.
        EXPECT_NE(sXML.find(data.pBase64), std::string::npos);
    }
}
