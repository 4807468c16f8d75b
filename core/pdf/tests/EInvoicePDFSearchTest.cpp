/*
 * Tests the search of CXMLExtractor::ReadZUGFeRD for an embedded e-invoice. A hybrid corpus PDF
 * must give the same analyzed data as the attachment extracted by qpdf and read directly. Broken
 * corpus PDFs must fail with error 4. A deflated stream that inflates past kMaxInflated fails with
 * error 3 and does not stop a later stream from being found, and cut-off streams or bare keywords
 * fail. Tests that need the corpus are skipped when it is absent.
 */
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/pdf/XMLExtractor.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

bool Search(CXMLExtractor& x, const std::string& sPDF)
{
    // The copy gives the reader exactly the PDF's bytes, with nothing after them.
    std::vector<char> copy(sPDF.begin(), sPDF.end()); // no NUL behind the bytes
    return x.ReadZUGFeRD(copy.data(), static_cast<int>(copy.size()));
}

std::string Deflated(const std::string& s)
{
    // compressBound is the largest size that compress2 can need; n then holds the size actually
    // written, and the string is cut to it.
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
    // Builds "N 0 obj\r\n<<dict /Length n>>\r\nstream\r\n…\r\nendstream\r\nendobj\r\n", with
    // /Length exactly the data's size.
    return std::to_string(nObject) + " 0 obj\r\n<<" + sDict + " /Length " + std::to_string(sData.size()) +
           ">>\r\nstream\r\n" + sData + "\r\nendstream\r\nendobj\r\n";
}

// A minimal invoice whose ID "PDF-1" is checked after the search gets past the oversized stream.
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
    // The attachment is read by the qpdf tool, so the comparison does not depend on the search
    // under test.
    const SToolResult attachment = RunTool("qpdf --show-attachment=factur-x.xml '" + sPdf + "'");
    ASSERT_EQ(attachment.nExit, 0) << attachment.sOutput;
    CXMLExtractor direct;
    direct.GetType(attachment.sOutput.data(), static_cast<int>(attachment.sOutput.size()));
    ASSERT_TRUE(direct.ExtractText(attachment.sOutput.data(), static_cast<int>(attachment.sOutput.size())));

    CXMLExtractor found;
    ASSERT_TRUE(Search(found, ReadWholeFile(sPdf))) << found.sLastError();
    EXPECT_FALSE(found.InvoiceId.empty());
    // The invoice found by the search must analyze the same as the one read directly.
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
    // One byte more than the limit, all blanks, deflates to a small stream, which the next line
    // bounds.
    const std::string sBomb = Deflated(std::string(CXMLExtractor::kMaxInflated + 1, ' '));
    ASSERT_LT(sBomb.size(), 400000u); // a few hundred KiB
    const std::string sHead = "%PDF-1.6\r\n";
    const std::string sBombObject = StreamObject(1, "/Filter /FlateDecode", sBomb);

    CXMLExtractor x;
    EXPECT_FALSE(Search(x, sHead + sBombObject));
    EXPECT_EQ(x.nLastError(), 3u);

    CXMLExtractor y;
    // The oversized first stream is skipped, and the second, valid one is found.
    EXPECT_TRUE(Search(y, sHead + sBombObject + StreamObject(2, "/Filter /FlateDecode", Deflated(kEmbeddedCIIInvoice))))
        << y.sLastError();
    EXPECT_EQ(y.InvoiceId, "PDF-1");

    // A stream that merely ends where the buffer ends, or a lone keyword, does not read past it.
    CXMLExtractor z;
    // The first 500 bytes of the oversized stream, with no endstream after them.
    EXPECT_FALSE(Search(z, sHead + "1 0 obj <</Filter /FlateDecode>>\r\nstream\r\n" + sBomb.substr(0, 500)));
    EXPECT_FALSE(Search(z, "stream"));
    EXPECT_FALSE(Search(z, "xstreamendstream"));
}
