/*
 * Checks that CeBonPDF::OptimizeAndStorePDF rewrites a receipt PDF in place so that its media box
 * height and the start line of its text fit the lines actually drawn. ReceiptPdf wraps a content
 * stream from Lines into a one-page PDF with a correct cross-reference table, and Fit hands that
 * buffer over. The tests then check the rewritten numbers, that the length and nearly all bytes
 * stay the same, and that qpdf still accepts the file. The refusal cases check each error text and
 * that the buffer is left as it was.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/pdf/eBonPDF.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

// A one-page receipt PDF with a correct cross-reference table around the given content stream.
std::string ReceiptPdf(const std::string& sMediaBox, const std::string& sContent)
{
    std::vector<size_t> offsets;
    std::string s = "%PDF-1.4\n";
    // Object numbers count up from 1 in call order, so the references 2 0 R to 5 0 R below depend
    // on this exact sequence of calls.
    auto object = [&](const std::string& sBody) {
        offsets.push_back(s.size());
        s += std::to_string(offsets.size()) + " 0 obj\n" + sBody + "\nendobj\n";
    };
    object("<< /Type /Catalog /Pages 2 0 R >>");
    object("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    // The media box stands on a line of its own, so a test can look for the rewritten box followed
    // by a line feed.
    object("<< /Type /Page /Parent 2 0 R\n" + sMediaBox + "\n/Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>");
    object("<< /Length " + std::to_string(sContent.size()) + " >>\nstream\n" + sContent + "\nendstream");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    const size_t nXref = s.size();
    s += "xref\n0 6\n0000000000 65535 f \n";
    for (size_t nOffset : offsets)
    {
        // Each xref entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, n and the
        // line end. The 21st byte holds the NUL that snprintf writes.
        char line[21];
        std::snprintf(line, sizeof(line), "%010zu 00000 n \n", nOffset);
        s += line;
    }
    s += "trailer\n<< /Size 6 /Root 1 0 R >>\nstartxref\n" + std::to_string(nXref) + "\n%%EOF\n";
    return s;
}

// One BT block with a 12-point leading: a first line at y 4980 near the top of the 5000-point box,
// then one T* line for each nTStar. pEnd is the line ending, so cases can vary CR LF and blanks
// before it.
std::string Lines(int nTStar, const char* pEnd = "\n")
{
    std::string s = std::string("BT") + pEnd + "/F1 10 Tf" + pEnd + "12 TL" + pEnd + "10 4980.0000 Td" + pEnd + "(1) Tj" + pEnd;
    for (int i = 0; i < nTStar; ++i)
        s += std::string("T*") + pEnd + "(x) Tj" + pEnd;
    return s + "ET";
}

bool Fit(std::string& s, CeBonPDF& bon)
{
    return bon.OptimizeAndStorePDF(reinterpret_cast<unsigned char*>(s.data()), static_cast<int>(s.size()));
}

} // namespace

TEST(CeBonPDFTest, FitsHeightToTheLines)
{
    struct Case
    {
        const char* pWhat;
        std::string sPdf;
        const char* pMediaBox;
        const char* pTd;
    };
    // The expected numbers follow Td = 20 + 12 × the number of T*, and box height = Td + 20. For
    // example, nine T* give 20 + 108 = 128 and 148. Each new number takes the width of the old
    // one: 5000.000000000 and 148.0000000000 are both 14 characters.
    const Case cases[] = {
        {"nine further lines", ReceiptPdf("/MediaBox [ 0 0 200 5000.000000000 ]", Lines(9)),
         "/MediaBox [ 0 0 200 148.0000000000 ]", "10 128.00000 Td"},
        {"one line", ReceiptPdf("/MediaBox [ 0 0 200 5000.000000000 ]", Lines(0)), "/MediaBox [ 0 0 200 40.00000000000 ]",
         "10 20.000000 Td"},
        {"any case of the media box, CR LF lines", ReceiptPdf("/mediabox [ 0 0 200 5000.000000000 ]", Lines(2, "\r\n")),
         "/MediaBox [ 0 0 200 64.00000000000 ]", "10 44.000000 Td"},
        {"blanks after Td", ReceiptPdf("/MediaBox [ 0 0 200 5000.000000000 ]", Lines(1, "  \n")),
         "/MediaBox [ 0 0 200 52.00000000000 ]", "10 32.000000 Td"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        std::string s = c.sPdf;
        CeBonPDF bon;
        ASSERT_TRUE(Fit(s, bon)) << bon.sLastError();
        ASSERT_EQ(s.size(), c.sPdf.size());
        // Searching with the line feed checks that the new number fills its field up to the line
        // end, with no digit of the old one left behind.
        EXPECT_NE(s.find(std::string(c.pMediaBox) + "\n"), std::string::npos) << s;
        EXPECT_NE(s.find(c.pTd), std::string::npos) << s;
        // Nothing else changed, so the cross-reference offsets stay right.
        size_t nDiff = 0;
        for (size_t i = 0; i < s.size(); ++i)
            nDiff += s[i] != c.sPdf[i];
        // Only the two rewritten numbers, and the letter case of the box name, may differ.
        EXPECT_LE(nDiff, 40u);
        CTempDir dir;
        const std::string sPath = dir.Path("bon.pdf");
        FILE* f = std::fopen(sPath.c_str(), "wb");
        std::fwrite(s.data(), 1, s.size(), f);
        std::fclose(f);
        // qpdf --check exits with 0 only when it reports no errors, and its check covers the
        // cross-reference offsets.
        const SToolResult check = RunTool("qpdf --check '" + sPath + "'");
        EXPECT_EQ(check.nExit, 0) << check.sOutput;
    }
}

// Every refusal leaves the buffer as it was.
TEST(CeBonPDFTest, RefusesAndLeavesTheBufferUnchanged)
{
    const std::string kBox = "/MediaBox [ 0 0 200 5000.000000000 ]";
    struct Case
    {
        std::string sPdf;
        const char* pError;
    };
    // The media box name is found in any letter case, but Td only in its exact case. With TL 12
    // and one T*, the start line needs 20 + 12 = 32. With TL 120, the box needs 20 + 120 + 20 =
    // 160.
    const Case cases[] = {
        {ReceiptPdf("/Box [ 0 0 200 500 ]", Lines(1)), "/MEDIABOX nicht gefunden"},
        {kBox + "\n12 TL\n10 480 Td\nET", "BT not found"},
        {kBox + "\nBT\n10 480 Td\nET", "TL not found"},
        {kBox + "\nBT\n12 TL\n10 480 td\nET", "Td not found"},
        {kBox + "\nBT\n12 TL\n10 480 Td\nT*\n", "CountLine ET not found"},
        // The media box has room, the start line not: neither changes.
        {kBox + "\nBT\n12 TL\n10 48 Td\nT*\nET", "Td zu kurz f\xC3\xBCr die Position 32"},
        {"/MediaBox [ 0 0 200 500 ]\nBT\n120 TL\n10 4980.0000 Td\nT*\nET", "MediaBox zu kurz f\xC3\xBCr die H\xC3\xB6he 160"},
        {kBox + "\nBT\n-12 TL\n10 4980.0000 Td\nET", "TL -12 ung\xC3\xBCltig"},
    };
    for (const Case& c : cases)
    {
        std::string s = c.sPdf;
        CeBonPDF bon;
        EXPECT_FALSE(Fit(s, bon)) << c.pError;
        EXPECT_STREQ(bon.sLastError(), c.pError);
        EXPECT_EQ(s, c.sPdf);
    }
    CeBonPDF bon;
    unsigned char byte = 'x';
    // A zero length and a null buffer are refused as well.
    EXPECT_FALSE(bon.OptimizeAndStorePDF(&byte, 0));
    EXPECT_FALSE(bon.OptimizeAndStorePDF(nullptr, 10));
}

// Leading times lines beyond 32 bits.
TEST(CeBonPDFTest, HeightIn64Bits)
{
    // 3 × 2,000,000,000 = 6,000,000,000 is past the 32-bit range. The 17-character fields leave
    // room for 6000000040.000000 and 6000000020.000000.
    std::string s = "/MediaBox [ 0 0 200 5000.000000000000 ]\nBT\n2000000000 TL\n10 4980.000000000000 Td\nT*\nT*\nT*\nET";
    CeBonPDF bon;
    ASSERT_TRUE(Fit(s, bon)) << bon.sLastError();
    EXPECT_NE(s.find("/MediaBox [ 0 0 200 6000000040.000000 ]"), std::string::npos) << s;
    EXPECT_NE(s.find("10 6000000020.000000 Td"), std::string::npos) << s;
}
