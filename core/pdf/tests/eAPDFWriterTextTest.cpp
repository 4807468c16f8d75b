#include <gtest/gtest.h>

#include <string>

#include "core/pdf/eAPDFWriterText.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

const std::string kHead = "BT\r\n/F1 10.000 Tf\r\n1.000 0.000 0.000 1.000 10.000 821.920 Tm\r\n";

std::string Tm(const char* pX, const char* pY)
{
    return std::string("1.000 0.000 0.000 1.000 ") + pX + " " + pY + " Tm\r\n";
}

size_t Count(const std::string& s, const std::string& sWhat)
{
    size_t n = 0;
    for (size_t i = s.find(sWhat); i != std::string::npos; i = s.find(sWhat, i + sWhat.size()))
        ++n;
    return n;
}

struct CTextWriterTest : ::testing::Test
{
    void SetUp() override { ASSERT_TRUE(writer.Open(nullptr)); }
    const std::string& Page() const { return writer.TEST_PageContent(); }
    CeAPDFWriterText writer;
};

} // namespace

TEST_F(CTextWriterTest, PlacesTextsByTabs)
{
    struct Case
    {
        const char* pWhat;
        std::vector<std::pair<const char*, int>> texts;
        std::string sExpected; // the page after the texts and one line break
    };
    const Case cases[] = {
        {"first text on a fresh page", {{"Hallo", 0}}, kHead + Tm("10.000", "821.920") + "(Hallo) Tj\r\n"},
        {"two texts one blank apart",
         {{"A", 0}, {"B", 0}},
         kHead + Tm("10.000", "821.920") + "(A) Tj\r\n" + Tm("19.448", "821.920") + "(B) Tj\r\n"},
        {"right-aligned at -100 ends at the usable width",
         {{"Summe", -100}},
         kHead + Tm("540.867", "821.920") + "(Summe) Tj\r\n"},
        {"tab 50 starts at half the usable width", {{"x", 50}}, kHead + Tm("287.660", "821.920") + "(x) Tj\r\n"},
        // Widths of the Windows-1252 bytes: one byte for the two-byte UTF-8 of a-umlaut.
        {"measured in Windows-1252",
         {{"\xC3\xA4", 0}, {"b", 0}},
         kHead + Tm("10.000", "821.920") + "(\xE4) Tj\r\n" + Tm("18.340", "821.920") + "(b) Tj\r\n"},
        {"a character without Windows-1252 form is a question mark",
         {{"a\xE2\x86\x92" "b \xE2\x82\xAC", 0}},
         kHead + Tm("10.000", "821.920") + "(a?b \x80) Tj\r\n"},
        {"an empty text shows nothing", {{"", 0}, {"A", 0}}, kHead + Tm("10.000", "821.920") + "(A) Tj\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        CeAPDFWriterText w;
        ASSERT_TRUE(w.Open(nullptr));
        for (const auto& [pText, nTab] : c.texts)
            w.AddText(pText, nTab);
        w.NewLine();
        EXPECT_EQ(w.TEST_PageContent(), c.sExpected + Tm("10.000", "809.920"));
    }
}

TEST_F(CTextWriterTest, WrapsLongTexts)
{
    // 200 characters of width 5 at line start: 115 fit into 575.32 points; no blank, so the cut
    // falls before the character that overflows.
    writer.AddText(std::string(200, 'x').c_str(), 0);
    writer.NewLine();
    EXPECT_EQ(Page(), kHead + Tm("10.000", "821.920") + "(" + std::string(115, 'x') + ") Tj\r\n" +
                          Tm("10.000", "809.920") + "(" + std::string(85, 'x') + ") Tj\r\n" + Tm("10.000", "797.920"));
}

TEST_F(CTextWriterTest, WrapsAtBlanksAndBeforeTheNextTab)
{
    // "Menge" at 20 % leaves 115.064 - 10 - 2.77832 points for the first column.
    writer.AddText("aaaa bbbb cccc dddd eeee ffff gggg hhhh", 0);
    writer.AddText("Menge", 20);
    writer.NewLine();
    EXPECT_EQ(Page(), kHead + Tm("10.000", "821.920") + "(aaaa bbbb cccc dddd) Tj\r\n" + Tm("10.000", "809.920") +
                          "(eeee ffff gggg hhhh) Tj\r\n" + Tm("115.064", "821.920") + "(Menge) Tj\r\n" +
                          Tm("10.000", "797.920"));
}

// A text without tab that follows another one and does not fit starts on the next line, not over
// the start of its own line; the text after it goes on behind its end.
TEST_F(CTextWriterTest, MidLineTextWrapsOntoTheNextLine)
{
    writer.AddText("Kunde:", 0);
    writer.AddText(std::string(120, 'x').c_str(), 0);
    writer.AddText("Ende", 0);
    writer.NewLine();
    EXPECT_EQ(Page(), kHead + Tm("10.000", "821.920") + "(Kunde:) Tj\r\n" + Tm("10.000", "809.920") + "(" +
                          std::string(115, 'x') + ") Tj\r\n" + Tm("10.000", "797.920") + "(xxxxx) Tj\r\n" +
                          Tm("37.778", "797.920") + "(Ende) Tj\r\n" + Tm("10.000", "785.920"));
}

TEST_F(CTextWriterTest, LongTextsWrapWithoutLimitAndOntoNewPages)
{
    // 3,000 bytes: far more than one line, and nothing is cut.
    writer.AddText(std::string(3000, 'x').c_str(), 0);
    writer.NewLine();
    EXPECT_EQ(Count(Page(), "x"), 3000u);

    // 66 line breaks leave the line at 29.92: three wrapped lines reach below the bottom margin,
    // so the third goes to the top of a new page.
    CeAPDFWriterText w;
    ASSERT_TRUE(w.Open(nullptr));
    for (int i = 0; i < 66; ++i)
        w.NewLine();
    w.AddText(std::string(300, 'x').c_str(), 0);
    w.NewLine();
    EXPECT_EQ(w.TEST_FinishedPages(), 1u);
    EXPECT_EQ(w.TEST_PageContent(),
              kHead + Tm("10.000", "821.920") + "(" + std::string(70, 'x') + ") Tj\r\n" + Tm("10.000", "809.920"));
}

TEST_F(CTextWriterTest, NewPageBelowTheBottomMargin)
{
    for (int i = 0; i < 67; ++i)
        writer.NewLine();
    EXPECT_EQ(writer.TEST_FinishedPages(), 0u);
    EXPECT_NE(Page().find(Tm("10.000", "17.920")), std::string::npos);
    writer.NewLine(); // 821.92 - 68 * 12 = 5.92
    EXPECT_EQ(writer.TEST_FinishedPages(), 1u);
    EXPECT_EQ(Page(), kHead + Tm("10.000", "821.920"));
}

TEST_F(CTextWriterTest, HorizontalRule)
{
    writer.DrawHorizontalLine(0, 100);
    writer.DrawHorizontalLine(50, 80);
    EXPECT_EQ(Page(), kHead + "ET\r\n0 G\r\n1 w\r\n10.000 828.920 m\r\n575.320 828.920 l\r\nS\r\nBT\r\n" +
                          "ET\r\n0 G\r\n1 w\r\n297.660 831.920 m\r\n460.256 831.920 l\r\nS\r\nBT\r\n");
}

// The written file: valid, text extractable, the embedded invoice unchanged.
TEST(CTextWriterFileTest, WritesPagesAndTheInvoice)
{
    CTempDir dir;
    const std::string sPath = dir.Path("text.pdf");
    std::string sXML = "<?xml version=\"1.0\"?><Invoice>";
    sXML += std::string(2 << 20, ' ') + "\xC3\xA4</Invoice>"; // larger than the writer's XML buffer
    CeAPDFWriterText writer;
    ASSERT_TRUE(writer.Open(sPath.c_str()));
    writer.AddZUGFeRD_XML(reinterpret_cast<const unsigned char*>(sXML.data()), static_cast<int>(sXML.size()));
    for (int i = 0; i < 100; ++i)
    {
        writer.AddText(("Zeile " + std::to_string(i)).c_str(), 0);
        writer.AddText("Gr\xC3\xBC\xC3\x9F\x65", -100);
        writer.NewLine();
    }
    ASSERT_TRUE(writer.ClosePDF(false)) << writer.sLastError();

    const SToolResult check = RunTool("qpdf --check '" + sPath + "'");
    EXPECT_EQ(check.nExit, 0) << check.sOutput;
    EXPECT_NE(RunTool("qpdf --show-npages '" + sPath + "'").sOutput.find("2"), std::string::npos);
    const SToolResult text = RunTool("pdftotext -layout '" + sPath + "' -");
    EXPECT_NE(text.sOutput.find("Zeile 99"), std::string::npos) << text.sOutput;
    EXPECT_NE(text.sOutput.find("Gr\xC3\xBC\xC3\x9F\x65"), std::string::npos);
    const SToolResult attachment = RunTool("qpdf --show-attachment=E-Rechnung.xml '" + sPath + "'");
    EXPECT_EQ(attachment.nExit, 0) << attachment.sOutput.substr(0, 200);
    EXPECT_TRUE(attachment.sOutput == sXML) << attachment.sOutput.size() << " bytes";
}
