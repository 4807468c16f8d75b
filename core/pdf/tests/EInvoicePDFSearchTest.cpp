#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pdf/XMLExtractor.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

bool Search(CXMLExtractor& x, const std::string& sPDF)
{
    std::vector<char> copy(sPDF.begin(), sPDF.end()); // no NUL behind the bytes
    return x.ReadZUGFeRD(copy.data(), static_cast<int>(copy.size()));
}

std::string Deflated(const std::string& s)
{
    uLongf n = compressBound(static_cast<uLong>(s.size()));
    std::string sOut(n, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(sOut.data()), &n, reinterpret_cast<const Bytef*>(s.data()),
                        static_cast<uLong>(s.size()), Z_BEST_SPEED),
              Z_OK);
    sOut.resize(n);
    return sOut;
}

std::string StreamObject(int nObject, const std::string& sDict, const std::string& sData)
{
    return std::to_string(nObject) + " 0 obj\r\n<<" + sDict + " /Length " + std::to_string(sData.size()) +
           ">>\r\nstream\r\n" + sData + "\r\nendstream\r\nendobj\r\n";
}

const char* kEmbeddedCIIInvoice =
    "<rsm:CrossIndustryInvoice xmlns:rsm=\"x\"><rsm:ExchangedDocumentContext>"
    "<ram:GuidelineSpecifiedDocumentContextParameter/></rsm:ExchangedDocumentContext>"
    "<rsm:ExchangedDocument><ram:ID>PDF-1</ram:ID></rsm:ExchangedDocument></rsm:CrossIndustryInvoice>";

} // namespace

TEST(CEInvoicePDFSearchTest, FindsTheAttachmentOfAHybridInvoice)
{
    const std::string sPdf = kEInvoiceCorpusDir + "/valid-zugferd-validPdfA3b.pdf";
    if (!std::filesystem::exists(sPdf))
        GTEST_SKIP() << "test data missing: " << sPdf;
    const SToolResult attachment = RunTool("qpdf --show-attachment=factur-x.xml '" + sPdf + "'");
    ASSERT_EQ(attachment.nExit, 0) << attachment.sOutput;
    CXMLExtractor direct;
    direct.GetType(attachment.sOutput.data(), static_cast<int>(attachment.sOutput.size()));
    ASSERT_TRUE(direct.ExtractText(attachment.sOutput.data(), static_cast<int>(attachment.sOutput.size())));

    CXMLExtractor found;
    ASSERT_TRUE(Search(found, ReadWholeFile(sPdf))) << found.sLastError();
    EXPECT_FALSE(found.InvoiceId.empty());
    EXPECT_EQ(AnalyzeDataJson(found), AnalyzeDataJson(direct));
}

TEST(CEInvoicePDFSearchTest, BrokenPDFsHoldNoInvoice)
{
    if (!std::filesystem::is_directory(kEInvoiceCorpusDir))
        GTEST_SKIP() << "test data missing: " << kEInvoiceCorpusDir;
    for (const char* pName : {"invalid-isEncrypted.pdf", "invalid-multipageTest-noXmp-noAttachments-oneCompressedObjectStream.pdf",
                              "invalid-noAttachments.pdf", "invalid-notPdf.pdf"})
    {
        CXMLExtractor x;
        EXPECT_FALSE(Search(x, ReadWholeFile(kEInvoiceCorpusDir + "/" + pName))) << pName;
        EXPECT_EQ(x.nLastError(), 4u) << pName;
    }
}

// A small deflated stream that would inflate beyond the limit is refused without inflating it
// all; the search goes on with the next stream.
TEST(CEInvoicePDFSearchTest, DeflateBombFailsCleanly)
{
    const std::string sBomb = Deflated(std::string(CXMLExtractor::kMaxInflated + 1, ' '));
    ASSERT_LT(sBomb.size(), 400000u); // a few hundred KiB
    const std::string sHead = "%PDF-1.6\r\n";
    const std::string sBombObject = StreamObject(1, "/Filter /FlateDecode", sBomb);

    CXMLExtractor x;
    EXPECT_FALSE(Search(x, sHead + sBombObject));
    EXPECT_EQ(x.nLastError(), 3u);

    CXMLExtractor y;
    EXPECT_TRUE(Search(y, sHead + sBombObject + StreamObject(2, "/Filter /FlateDecode", Deflated(kEmbeddedCIIInvoice))))
        << y.sLastError();
    EXPECT_EQ(y.InvoiceId, "PDF-1");

    // A stream that merely ends where the buffer ends, or a lone keyword, does not read past it.
    CXMLExtractor z;
    EXPECT_FALSE(Search(z, sHead + "1 0 obj <</Filter /FlateDecode>>\r\nstream\r\n" + sBomb.substr(0, 500)));
    EXPECT_FALSE(Search(z, "stream"));
    EXPECT_FALSE(Search(z, "xstreamendstream"));
}

// The payment data of a hybrid invoice file as a result text: the records are cleared, the bank is
// always a list of objects, the date is year-month-day and the address lengths are recorded.
TEST(CEInvoicePDFSearchTest, AnalyzePDFGivesThePaymentData)
{
    const std::string sInvoice = std::string(kEmbeddedCIIInvoice).insert(
        std::string(kEmbeddedCIIInvoice).find("</rsm:CrossIndustryInvoice>"),
        "<rsm:SupplyChainTradeTransaction><ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty>"
        "<ram:Name>M&#252;ller &amp; S&#246;hne</ram:Name><ram:PostalTradeAddress><ram:PostcodeCode>10115</ram:PostcodeCode>"
        "</ram:PostalTradeAddress></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>"
        "<ram:ApplicableHeaderTradeSettlement><ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
        "<ram:GrandTotalAmount>119.00</ram:GrandTotalAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>"
        "</ram:ApplicableHeaderTradeSettlement></rsm:SupplyChainTradeTransaction>");
    CTempDir dir;
    const std::string sPath = dir.Path("hybrid.pdf");
    {
        std::ofstream(sPath, std::ios::binary)
            << "%PDF-1.6\r\n" << StreamObject(1, "/Filter /FlateDecode", Deflated(sInvoice)) << "%%EOF\r\n";
    }
    ReturnDataRow row;
    std::memset(&row, 0xAB, sizeof row);
    ReturnAdressRow address;
    std::memset(&address, 0xAB, sizeof address);
    ReturnAnalyzeData analysis;
    std::memset(&analysis, 0xAB, sizeof analysis);
    CXMLExtractor x;
    const char* pJson = x.AnalyzePDF(sPath.c_str(), &row, &address, &analysis);
    ASSERT_NE(pJson, nullptr) << x.sLastError();
    EXPECT_STREQ(pJson, "{\n\"Address\":\n{\n\"Name1\": \"M&#252;ller & S&#246;hne\",\n\"Name2\": \"\",\n\"Name3\": \"\",\n"
                        "\"Zipcode\": \"10115\",\n\"City\": \"\",\n\"Street\": \"\",\n\"Phone\": \"\",\n"
                        "\"CustomerId\": \"\",\n\"Bank\": []\n},\n\"Date\": \"\",\n\"Amount\": \"119.00\",\n"
                        "\"InvoiceId\": \"PDF-1\",\n\"Reference\": \"\"\n}");
    EXPECT_EQ(row.AccessKey, 0u);
    EXPECT_EQ(analysis.nPage, 0u);
    EXPECT_EQ(address.nLen[0], x.Name1.size());
    EXPECT_EQ(address.nLen[4], 5u);
    EXPECT_EQ(address.nLen[5], 0u);
}

TEST(CEInvoicePDFSearchTest, AnalyzePDFRefusesFilesWithoutAnInvoice)
{
    CTempDir dir;
    const std::string sPlain = dir.Path("plain.pdf");
    std::ofstream(sPlain, std::ios::binary) << "%PDF-1.6\r\n" << StreamObject(1, "", "BT (Hallo) Tj ET") << "%%EOF";
    CXMLExtractor x;
    ReturnAdressRow address{};
    address.AccessKey = 7;
    EXPECT_EQ(x.AnalyzePDF(sPlain.c_str(), nullptr, &address, nullptr), nullptr);
    EXPECT_EQ(x.nLastError(), 7u);
    EXPECT_EQ(std::string(x.sLastError()), "Kein XML gefunden: " + sPlain);
    EXPECT_EQ(address.AccessKey, 7); // a failure leaves the records as they were
    EXPECT_EQ(x.AnalyzePDF(dir.Path("missing.pdf").c_str(), nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(x.nLastError(), 7u);
}
