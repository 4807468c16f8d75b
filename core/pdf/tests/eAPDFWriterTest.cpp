/*
 * Tests CeAPDFWriter from start to finish. Each test builds synthetic scan pages, either JPEG or
 * G4 TIFF images with an optional word-box record, and feeds them through Open, one AddPage per
 * page and ClosePDF. It then checks the raw bytes or the output of qpdf, the poppler tools and a
 * Python PDF/A check script. The fixture keeps a temporary directory for the output files. The
 * environment tests instead give the writer a memory or fault-injecting environment, so its clock,
 * random bytes, syncs and renames are under test control. Once an AddPage fails, the later AddPage
 * and ClosePDF calls fail as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <regex>
#include <sstream>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/InstallationIdent.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/testing/FaultEnv.h"
#include "core/pdf/eAPDFWriter.h"
#include "core/pdf/tests/PDFTestSupport.h"

namespace {

// Used both as the encryption password and as the password the checking tools are run with. It
// contains a shell metacharacter, so every command line that uses it quotes it.
constexpr const char* kPassword = "Kl4r&Sicher";

// Arguments for one AddPage call. nDpi is passed as both the horizontal and the vertical
// resolution. An empty text vector means no text layer at all, which is not the same as a record
// holding zero words.
struct SPage
{
    std::vector<unsigned char> image;
    unsigned short nWidth;
    unsigned short nHeight;
    unsigned short nDpi;
    // Passed to the writer unchanged. ImagesDeclareTheColoursOfTheirData shows that a JPEG's own
    // component count wins over this value.
    unsigned short nBits;
    CeAPDFWriter::enCompressionType compression;
    std::vector<unsigned char> text;
};

// A writer that embeds the product XML, as a derived writer does with its own XML.
class CProductXMLWriter : public CeAPDFWriter
{
public:
    // A nonzero nExchangeFormat makes the writer attach an XML file, which the tests read back
    // with qpdf --show-attachment.
    CProductXMLWriter() { nExchangeFormat = 1; }
};

class CeAPDFWriterTest : public ::testing::Test
{
protected:
    // A 1240 x 1754 colour JPEG at 150 dpi, which is 1754 * 72 / 150 = 841.92 pt high. Without
    // words the text stays empty, so no text layer is written.
    SPage ColourPage(std::vector<STestWord> words = {})
    {
        return {MakeJPEG(1240, 1754, true), 1240, 1754, 150, 24, CeAPDFWriter::eCompressionJPEG,
                words.empty() ? std::vector<unsigned char>{} : MakePageText(words)};
    }
    // A 1-bit G4 TIFF of 1700 x 2200 px at 200 dpi, which is 1700 * 72 / 200 = 612 pt by 792 pt.
    SPage BlackWhitePage(std::vector<STestWord> words = {})
    {
        return {MakeG4Tiff(1700, 2200, m_dir.Path("")), 1700, 2200, 200, 1, CeAPDFWriter::eCompressionCCITTG4,
                words.empty() ? std::vector<unsigned char>{} : MakePageText(words)};
    }

    // Sizes are narrowed to unsigned as AddPage expects, and a null text pointer with length 0
    // stands for "no words".
    static bool Add(CeAPDFWriter& writer, const SPage& page)
    {
        return writer.AddPage(page.image.data(), static_cast<unsigned>(page.image.size()), page.nWidth, page.nHeight,
                              page.nDpi, page.nDpi, page.nBits, page.compression,
                              page.text.empty() ? nullptr : page.text.data(), static_cast<unsigned>(page.text.size()));
    }

    // Writes the pages and expects success.
    std::string Write(CeAPDFWriter& writer, const std::vector<SPage>& pages, const std::string& sName,
                      bool bPDFA = false, int nFormat = 0, const char* pPassword = "")
    {
        // Open arguments as the other tests use them: the page count, the path, the PDF/A flag, a
        // write buffer size (8192 gives many small writes), the page format (1 gives a fixed A4
        // media box), the branding-line flag, the password, and last the target size in KB (0
        // leaves sizes alone). EXPECT rather than ASSERT lets the calling test go on and report
        // later failures.
        const std::string sPath = m_dir.Path(sName);
        EXPECT_TRUE(writer.Open(static_cast<int>(pages.size()), sPath.c_str(), bPDFA, 1048576, nFormat, false,
                                pPassword, 1, 0))
            << writer.sLastError();
        for (const SPage& page : pages)
            EXPECT_TRUE(Add(writer, page)) << writer.sLastError();
        EXPECT_TRUE(writer.ClosePDF(true)) << writer.sLastError();
        return sPath;
    }

    // Needs both a zero exit code and the success sentence, because qpdf can exit 0 after printing
    // warnings. The path and the password are single-quoted because the shell would act on
    // characters such as &.
    static void ExpectQpdfClean(const std::string& sPath, const std::string& sPassword = "")
    {
        const std::string sOption = sPassword.empty() ? "" : " --password='" + sPassword + "'";
        const SToolResult check = RunTool("qpdf --check" + sOption + " '" + sPath + "'");
        EXPECT_EQ(check.nExit, 0) << check.sOutput;
        EXPECT_NE(check.sOutput.find("No syntax or stream encoding errors found"), std::string::npos) << check.sOutput;
    }

    // nPart is the PDF/A part to check against, 1 for plain files and 3 for files with an embedded
    // attachment. An exit code of 0 means the file passed.
    static SToolResult CheckPDFA(const std::string& sPath, int nPart)
    {
        return RunTool(std::string("/usr/bin/python3 ") + VELUNORA_TEST_SOURCE_DIR + "/pdfa_check.py '" + sPath +
                       "' " + std::to_string(nPart));
    }

    // Each test gets its own directory, so files named alike in different tests do not collide.
    CTempDir m_dir;
};

// Whether pdfinfo printed the line "<key>:" padded with blanks and then the value.
bool HasInfo(const SToolResult& info, const std::string& sKey, const std::string& sValue)
{
    // The leading newline lets the first line match "\n<key>:" too, and stops a key from matching
    // in the middle of a line. For "\nPages:     2\n", nKey is 0 and the blank skip starts at 0 +
    // 5 + 2 = 7, past the newline, the key and the colon. The value is then compared together with
    // its newline, so "2" does not match "20". A missing key leaves nKey at npos, and the function
    // returns false.
    const std::string sOutput = "\n" + info.sOutput;
    const size_t nKey = sOutput.find("\n" + sKey + ":");
    const size_t nStart = nKey == std::string::npos ? nKey : sOutput.find_first_not_of(' ', nKey + sKey.size() + 2);
    return nStart != std::string::npos && sOutput.compare(nStart, sValue.size() + 1, sValue + "\n") == 0;
}

// Returns the first word with exactly this text. The pointer points into the vector, so it stays
// valid only while the vector lives.
const SFoundWord* Find(const std::vector<SFoundWord>& words, const std::string& sText)
{
    for (const SFoundWord& word : words)
        if (word.sText == sText)
            return &word;
    return nullptr;
}

} // namespace

// Word boxes are given as text, left, top, right, bottom in pixels. The extractor reports y from
// the top of the page, so dYMax matches the box bottom: 240 * 72 / 150 = 115.2 pt. The y tolerance
// is wider than the x one because glyph height and box height need not agree exactly.
TEST_F(CeAPDFWriterTest, ScanPagesComeOutWithImagesAndWordsInPlace)
{
    // Page 1: colour JPEG at 150 dpi on its own size (1240 px = 595 pt); page 2: black and white.
    CeAPDFWriter writer;
    const std::string sPath = Write(writer,
                                    {ColourPage({{"Rechnung", 150, 200, 450, 240}, {"Summe:", 150, 900, 330, 930},
                                                 {"42,00", 600, 900, 750, 930}}),
                                     BlackWhitePage({{"Lieferschein", 200, 300, 700, 350}})},
                                    "scan.pdf");
    ExpectQpdfClean(sPath);

    const SToolResult info = RunTool("pdfinfo '" + sPath + "'");
    EXPECT_TRUE(HasInfo(info, "Pages", "2")) << info.sOutput;
    // The writer puts a fixed author name into the information dictionary even though no author
    // was set.
    EXPECT_TRUE(HasInfo(info, "Author", "Tarquell")) << info.sOutput;

    const SToolResult images = RunTool("pdfimages -list '" + sPath + "'");
    // pdfimages numbers pages from 1 and images from 0. Page 1 must hold an RGB JPEG with 3
    // components at 8 bits, and page 2 a 1-bit grey CCITT image.
    EXPECT_TRUE(std::regex_search(images.sOutput, std::regex(R"(\n\s+1\s+0 image\s+1240\s+1754\s+rgb\s+3\s+8\s+jpeg)")))
        << images.sOutput;
    EXPECT_TRUE(std::regex_search(images.sOutput, std::regex(R"(\n\s+2\s+1 image\s+1700\s+2200\s+gray\s+1\s+1\s+ccitt)")))
        << images.sOutput;

    // Words sit where they were on the image: 72 / 150 points per pixel on page 1.
    const std::vector<SFoundWord> words = ExtractWords(sPath);
    for (const auto& [sText, dLeft, dBottom] : std::vector<std::tuple<std::string, double, double>>{
             {"Rechnung", 150, 240}, {"Summe:", 150, 930}, {"42,00", 600, 930}})
    {
        SCOPED_TRACE(sText);
        const SFoundWord* pWord = Find(words, sText);
        ASSERT_NE(pWord, nullptr);
        EXPECT_NEAR(pWord->dXMin, dLeft * 72 / 150, 1.0);
        EXPECT_NEAR(pWord->dYMax, dBottom * 72 / 150, 4.0);
    }
    const SFoundWord* pWord = Find(words, "Lieferschein");
    ASSERT_NE(pWord, nullptr);
    EXPECT_NEAR(pWord->dXMin, 200 * 72.0 / 200, 1.0);

    const SToolResult fonts = RunTool("pdffonts '" + sPath + "'");
    // In pdffonts, the column after the encoding says whether the font is embedded. The text-layer
    // font is a non-embedded standard Type 1 font.
    EXPECT_TRUE(std::regex_search(fonts.sOutput, std::regex(R"(Arial\s+Type 1\s+WinAnsi\s+no)"))) << fonts.sOutput;
}

TEST_F(CeAPDFWriterTest, InvisibleWordsSpanTheirBoxesAndKeepTheirGaps)
{
    // Narrow printed words close together: drawn in the text font at the height of their boxes
    // they would run into the next word, and extraction would join them.
    CeAPDFWriter writer;
    const std::string sPath = Write(writer,
                                    {ColourPage({{"Lindenstra\xC3\x9F" "e", 150, 200, 420, 250},
                                                 {"12,", 432, 200, 478, 250}, {"Zimmer", 490, 200, 640, 250}})},
                                    "narrow.pdf");
    const std::vector<SFoundWord> words = ExtractWords(sPath);
    for (const auto& [sText, dLeft, dRight] : std::vector<std::tuple<std::string, double, double>>{
             {"Lindenstra\xC3\x9F" "e", 150, 420}, {"12,", 432, 478}, {"Zimmer", 490, 640}})
    {
        SCOPED_TRACE(sText);
        const SFoundWord* pWord = Find(words, sText);
        ASSERT_NE(pWord, nullptr);
        EXPECT_NEAR(pWord->dXMin, dLeft * 72 / 150, 1.0);
        EXPECT_NEAR(pWord->dXMax, dRight * 72 / 150, 1.0);
    }
    ExpectQpdfClean(sPath);
}

// Without PDF/A or a password the object numbers are fixed. Page objects sit at 3 and 6, so each
// page uses three numbers. The information dictionary is 9, /Size is 10, and no /ID is written.
TEST_F(CeAPDFWriterTest, TwoPagesWithoutTextHaveTheFixedObjectLayout)
{
    CeAPDFWriter writer;
    const std::string sPath = Write(writer, {ColourPage(), ColourPage()}, "layout.pdf");
    const std::string sFile = ReadWholeFile(sPath);
    EXPECT_EQ(sFile.rfind("%PDF-1.6\r\n1 0 obj\r\n<< /Type /Catalog /Pages 2 0 R>>", 0), 0u);
    EXPECT_NE(sFile.find("/Count 2 /Kids [3 0 R 6 0 R ]>>"), std::string::npos);
    EXPECT_NE(sFile.find("trailer\r\n<</Root 1 0 R /Info 9 0 R /Size 10>>"), std::string::npos);
    EXPECT_EQ(sFile.find("/ID"), std::string::npos);
    // The file ends exactly on %%EOF, with no line break after it.
    EXPECT_EQ(sFile.substr(sFile.size() - 5), "%%EOF");
    ExpectQpdfClean(sPath);
}

// Format 1 fixes the media box at 595.320 x 841.920 pt. The image spans the full width, and its
// height of 841.452 pt is centred with (841.920 - 841.452) / 2 = 0.234 pt above and below.
TEST_F(CeAPDFWriterTest, PlacesPagesOnTheChosenFormat)
{
    CeAPDFWriter writer;
    const std::string sPath = Write(writer, {ColourPage()}, "a4.pdf", false, 1);
    const std::string sFile = ReadWholeFile(sPath);
    EXPECT_NE(sFile.find("/MediaBox [0 0 595.320 841.920]"), std::string::npos);
    EXPECT_NE(sFile.find("q 595.320 0 0 841.452 0.000 0.234 cm /I5 Do Q\n"), std::string::npos);
}

// The password writer also attaches XML, so the attachment is covered by the encryption check too.
TEST_F(CeAPDFWriterTest, PasswordEncryptsEveryStringAndStream)
{
    CProductXMLWriter writer;
    writer.SetProperties(0, 0, "Vertraulich", "geheim", nullptr, nullptr, nullptr, nullptr, nullptr);
    const std::string sPath = Write(writer, {ColourPage({{"Kontostand", 100, 100, 400, 140}})}, "secret.pdf", true, 0,
                                    kPassword);
    const std::string sFile = ReadWholeFile(sPath);
    // Each of these texts would appear in plain form in an unencrypted file, whether in the
    // information strings, the text layer or the attached XML, so any hit means some string or
    // stream was left unencrypted.
    for (const char* pClear : {"Vertraulich", "Tarquell", "Kontostand", "VelunoraDocument", "E-Rechnung", "(Velunora"})
        EXPECT_EQ(sFile.find(pClear), std::string::npos) << pClear;
    // A file with a password claims no PDF/A.
    EXPECT_EQ(sFile.find("/Metadata"), std::string::npos);
    EXPECT_EQ(sFile.find("/OutputIntents"), std::string::npos);
    // Encrypted files carry a trailer /ID made of two 32-digit hexadecimal halves, followed by the
    // /Encrypt reference.
    EXPECT_TRUE(std::regex_search(sFile, std::regex(R"(/Size \d+ /ID \[<[0-9A-F]{32}><[0-9A-F]{32}>\] /Encrypt \d+ 0 R)")));

    // pdfinfo must fail both with no password and with a wrong one, and succeed only with the
    // right one.
    EXPECT_NE(RunTool("pdfinfo '" + sPath + "'").nExit, 0);
    EXPECT_NE(RunTool("pdfinfo -upw wrong '" + sPath + "'").nExit, 0);
    const SToolResult info = RunTool(std::string("pdfinfo -upw '") + kPassword + "' '" + sPath + "'");
    EXPECT_EQ(info.nExit, 0) << info.sOutput;
    EXPECT_TRUE(HasInfo(info, "Title", "Vertraulich")) << info.sOutput;
    EXPECT_NE(Find(ExtractWords(sPath, kPassword), "Kontostand"), nullptr);
    ExpectQpdfClean(sPath, kPassword);
    const SToolResult xml =
        RunTool(std::string("qpdf --password='") + kPassword + "' --show-attachment=Velunora.xml '" + sPath + "'");
    EXPECT_NE(xml.sOutput.find("<Title>Vertraulich</Title>"), std::string::npos) << xml.sOutput;
}

TEST_F(CeAPDFWriterTest, PDFAFileKeepsInformationAndMetadataEqual)
{
    CeAPDFWriter writer;
    // The title mixes multi-byte UTF-8 with characters that need escaping in PDF strings and XML,
    // namely parentheses, the ampersand and angle brackets. The information string and the
    // metadata must still agree after the round trip.
    const char* pTitle = "Pr\xC3\xBC" "fbericht \xE2\x82\xAC 5 \xE2\x80\x93 \xCE\xA9mega (R&D) <1>";
    // The second integer is the address key, as ProductXMLCarriesTheAddresses shows. The remaining
    // strings fill the document properties, and null leaves a property out.
    writer.SetProperties(3, 0, pTitle, "Steuer, 2024", "Rechnung", nullptr, "ja", "12,50", "03.07.2024");
    const std::string sPath = Write(writer, {ColourPage({{"Wort", 100, 100, 300, 140}}), BlackWhitePage()}, "pdfa.pdf", true);
    ExpectQpdfClean(sPath);
    const SToolResult check = CheckPDFA(sPath, 1);
    EXPECT_EQ(check.nExit, 0) << check.sOutput;
    const SToolResult info = RunTool("pdfinfo '" + sPath + "'");
    EXPECT_TRUE(HasInfo(info, "Title", pTitle)) << info.sOutput;
    // Localised keys are valid names even with non-ASCII letters.
    EXPECT_EQ(RunTool("qpdf --check '" + sPath + "'").sOutput.find("WARNING"), std::string::npos);
}

// With an attached XML file, the PDF/A claim must be part 3, since part 1 allows no embedded
// files.
TEST_F(CeAPDFWriterTest, EmbeddedXMLMakesThePDFAPartThree)
{
    CProductXMLWriter writer;
    writer.SetProperties(0, 0, "A & B", nullptr, nullptr, nullptr, nullptr, "9,99", nullptr);
    const std::string sPath = Write(writer, {ColourPage({{"Wort", 100, 100, 300, 140}})}, "embedded.pdf", true);
    ExpectQpdfClean(sPath);
    const SToolResult check = CheckPDFA(sPath, 3);
    EXPECT_EQ(check.nExit, 0) << check.sOutput;
    const SToolResult xml = RunTool("qpdf --show-attachment=Velunora.xml '" + sPath + "'");
    // XML escaping turns & into &amp;, and the writer ends each element line with CRLF.
    EXPECT_NE(xml.sOutput.find("<Title>A &amp; B</Title>\r\n"), std::string::npos) << xml.sOutput;
    EXPECT_NE(xml.sOutput.find("<Betrag>9,99</Betrag>"), std::string::npos);
}

// The product XML carries the document's address inside its root and the sender's behind it; an
// address the store does not have leaves its block out.
TEST_F(CeAPDFWriterTest, ProductXMLCarriesTheAddresses)
{
    // Installs a process-wide address source. Key 0 yields the sender, and key 9 returns false,
    // which stands for an address the store does not have.
    SetProductAddressSource([](unsigned int nKey, CXMLSerializer& target) {
        if (nKey == 9)
            return false;
        return target.WriteElement("Name1", nKey == 0 ? "Ich" : "Stadtwerke");
    });
    // Key 7 must give an address block inside the root element. Key 9 must give none, while the
    // sender block after the root stays in both cases.
    for (const unsigned nKey : {7u, 9u})
    {
        CProductXMLWriter writer;
        writer.SetProperties(0, nKey, "Strom", nullptr, nullptr, nullptr, nullptr, "1190", nullptr);
        const std::string sPath = Write(writer, {ColourPage()}, "address.pdf", false);
        const std::string sXML = RunTool("qpdf --show-attachment=Velunora.xml '" + sPath + "'").sOutput;
        const std::string sEnd = "<steuerPflichtig></steuerPflichtig>\r\n";
        EXPECT_NE(sXML.find(sEnd +
                            (nKey == 7 ? "<Adresse>\r\n<Name1>Stadtwerke</Name1>\r\n</Adresse>\r\n" : "") +
                            "</VelunoraDocument>\r\n<Sender>\r\n<Name1>Ich</Name1>\r\n</Sender>\r\n"),
                  std::string::npos)
            << nKey << ": " << sXML;
    }
    // The hook is global, so it is reset here to keep it from reaching later tests.
    SetProductAddressSource(nullptr);
}

// Three documents, each written with and without XML, give six files. All of them go to the same
// path, which each run overwrites.
TEST_F(CeAPDFWriterTest, EveryPDFAFilePassesTheChecks)
{
    // Words on the first page, only on a later page (the font then follows the pages) or none;
    // each without and with an embedded XML file.
    const SPage blank{MakeJPEG(400, 560, true), 400, 560, 72, 24, CeAPDFWriter::eCompressionJPEG, {}};
    SPage words = blank;
    words.text = MakePageText({{"Gesamtbetrag", 40, 40, 200, 60}});
    const std::vector<std::pair<const char*, std::vector<SPage>>> documents = {
        {"words first", {words, blank}}, {"words later", {blank, words}}, {"no words", {blank, blank}}};
    for (const auto& [pWhat, pages] : documents)
        for (const bool bXML : {false, true})
        {
            SCOPED_TRACE(std::string(pWhat) + (bXML ? " with XML" : ""));
            CeAPDFWriter plain;
            CProductXMLWriter withXML;
            // Both writers are built on every pass, but the conditional picks only one of them as
            // a CeAPDFWriter reference.
            const std::string sPath = Write(bXML ? withXML : plain, pages, "checked.pdf", true);
            ExpectQpdfClean(sPath);
            const SToolResult check = CheckPDFA(sPath, bXML ? 3 : 1);
            EXPECT_EQ(check.nExit, 0) << check.sOutput;
            const SToolResult fonts = RunTool("pdffonts '" + sPath + "'");
            EXPECT_EQ(fonts.nExit, 0) << fonts.sOutput;
            EXPECT_EQ(fonts.sOutput.find("Syntax"), std::string::npos) << fonts.sOutput;
            // The word must be found exactly when one of the two pages carries a text record.
            EXPECT_EQ(Find(ExtractWords(sPath), "Gesamtbetrag") != nullptr, pages[0].text.size() + pages[1].text.size() > 0);
        }
}

TEST_F(CeAPDFWriterTest, TextLayerFontCarriesArialWidths)
{
    CeAPDFWriter writer;
    const std::string sFile = ReadWholeFile(Write(writer, {ColourPage({{"Wort", 100, 100, 300, 140}})}, "widths.pdf"));
    std::smatch match;
    // With /FirstChar 32 and /LastChar 255 the array must hold 255 - 32 + 1 = 224 widths, and the
    // entry for a code sits at index code - 32. For example, 'A' (65) sits at index 33.
    ASSERT_TRUE(std::regex_search(sFile, match,
                                  std::regex(R"(/BaseFont /Arial /FirstChar 32 /LastChar 255 /Widths \[([0-9 ]+)\])")));
    std::istringstream widths(match[1].str());
    std::vector<int> anWidth{std::istream_iterator<int>(widths), std::istream_iterator<int>()};
    ASSERT_EQ(anWidth.size(), 224u);
    // Advances of Arial's published metrics: blank, A, W, i, the euro sign (0x80) and a umlaut.
    for (const auto& [nCode, nWidth] : std::vector<std::pair<int, int>>{
             {' ', 278}, {'A', 667}, {'W', 944}, {'i', 222}, {0x80, 556}, {0xE4, 556}})
        EXPECT_EQ(anWidth[static_cast<size_t>(nCode - 32)], nWidth) << nCode;
    // The text right after the width array must name WinAnsiEncoding and a descriptor object. The
    // leading "\n" in the search makes sure the object number found is not the tail of a longer
    // number.
    const std::string sDescriptor = match.suffix().str();
    ASSERT_TRUE(std::regex_search(sDescriptor, match, std::regex(R"(^ /Encoding /WinAnsiEncoding /FontDescriptor (\d+) 0 R)")));
    EXPECT_NE(sFile.find("\n" + match[1].str() + " 0 obj\r\n<< /Type /FontDescriptor /FontName /Arial "), std::string::npos);
}

TEST_F(CeAPDFWriterTest, TextLayerSkipsWhatItCannotPlace)
{
    // The records hold a zero-height box, an empty text, control characters, a character outside
    // the single-byte encoding, and a normal word last. The normal last word shows that skipped
    // entries do not stop the rest.
    std::vector<unsigned char> text = MakePageText({{"Null", 100, 100, 200, 100},
                                                    {"", 100, 200, 200, 240},
                                                    {"\x01\x02", 100, 300, 200, 340},
                                                    {"\xE6\x97\xA5", 100, 400, 200, 440},
                                                    {"Ende", 100, 500, 200, 540}});
    SPage page = ColourPage();
    page.text = text;
    SPage empty = ColourPage();
    // A record with zero words, unlike an empty vector, still makes the writer emit a text block.
    // Render mode 3 Tr keeps the text invisible.
    empty.text = MakePageText({});
    CeAPDFWriter writer;
    const std::string sPath = Write(writer, {page, empty}, "words.pdf");
    const std::string sFile = ReadWholeFile(sPath);
    // A zero-height word gets size 10; nothing printable is left out; an empty page keeps BT/ET.
    EXPECT_NE(sFile.find("/F1 10.000 Tf\r\n"), std::string::npos);
    EXPECT_NE(sFile.find("(Null) Tj"), std::string::npos);
    EXPECT_NE(sFile.find("(Ende) Tj"), std::string::npos);
    EXPECT_EQ(sFile.find("(\x01\x02) Tj"), std::string::npos);
    EXPECT_EQ(sFile.find("() Tj"), std::string::npos);
    EXPECT_NE(sFile.find("Do Q\nBT 3 Tr\r\nET"), std::string::npos);
    ExpectQpdfClean(sPath);
}

// The first page has no text, so the font is only created for page 2. It takes object 9, after the
// two pages' objects 3 to 8.
TEST_F(CeAPDFWriterTest, WordsOnALaterPageGetAFontWhenTheFirstHasNone)
{
    CeAPDFWriter writer;
    const std::string sPath = Write(writer, {ColourPage(), ColourPage({{"Zweite", 100, 100, 300, 140}})}, "late.pdf");
    ExpectQpdfClean(sPath);
    EXPECT_NE(Find(ExtractWords(sPath), "Zweite"), nullptr);
    const std::string sFile = ReadWholeFile(sPath);
    EXPECT_NE(sFile.find("/F1 9 0 R"), std::string::npos);
    EXPECT_NE(sFile.find("9 0 obj\r\n<< /Type /Font"), std::string::npos);
}

TEST_F(CeAPDFWriterTest, BadPagesAbortTheFile)
{
    const SPage good = ColourPage();
    // nError defaults to 7, the code every bad page here expects except the pixel-limit case.
    struct Case
    {
        const char* pWhat;
        SPage page;
        bool bPDFA;
        unsigned nError = 7;
    };
    SPage unknown = good;
    // A value outside the named compression types.
    unknown.compression = static_cast<CeAPDFWriter::enCompressionType>(5);
    SPage noDpi = good;
    noDpi.nDpi = 0;
    SPage damagedText = good;
    damagedText.text = MakePageText({{"Wort", 1, 1, 2, 2}});
    damagedText.text[0] = 200; // word count beyond the record
    SPage lzw = good;
    lzw.compression = CeAPDFWriter::eCompressionLZW;
    // The page keeps its G4 compression, so the writer first tries to read the bytes as a TIFF.
    SPage notTiff = BlackWhitePage();
    notTiff.image[0] = 'M';
    notTiff.image[1] = 'M'; // neither a little-endian TIFF nor an image the decoder reads
    SPage huge = BlackWhitePage(); // an old-format page whose JPEG claims 65000 x 65000 pixels
    huge.image = MakeJPEG(16, 16, true);
    // Looks for the JPEG SOF0 marker FF C0. After the marker come two length bytes and one
    // precision byte, then height and width as big-endian 16-bit values at n + 5 and n + 7. The
    // bound n + 9 keeps n + 8 inside the buffer.
    for (size_t n = 2; n + 9 < huge.image.size(); ++n)
        if (huge.image[n] == 0xFF && huge.image[n + 1] == 0xC0)
        {
            huge.image[n + 5] = huge.image[n + 7] = 0xFD;
            huge.image[n + 6] = huge.image[n + 8] = 0xE8;
            break;
        }
    const Case cases[] = {{"unknown format", unknown, false},
                          {"dpi 0", noDpi, false},
                          {"damaged text", damagedText, false},
                          {"LZW in PDF/A", lzw, true},
                          {"undecodable", notTiff, false},
                          {"beyond the pixel limit", huge, false, 3}};
    // Every case opens for two pages and adds a good page first. After the bad page, another good
    // page and the close must fail as well, so the failure sticks to the writer.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pWhat);
        CeAPDFWriter writer;
        const std::string sPath = m_dir.Path("bad.pdf");
        ASSERT_TRUE(writer.Open(2, sPath.c_str(), c.bPDFA, 1048576, 0, false, "", 1, 0));
        ASSERT_TRUE(Add(writer, good));
        EXPECT_FALSE(Add(writer, c.page));
        EXPECT_EQ(writer.nLastError(), c.nError) << writer.sLastError();
        EXPECT_FALSE(Add(writer, good));
        EXPECT_FALSE(writer.ClosePDF(true));
    }
    // A file opened for two pages but closed after one fails with code 8 and names both counts.
    CeAPDFWriter writer;
    unknown.image = good.image;
    ASSERT_TRUE(writer.Open(2, m_dir.Path("short.pdf").c_str(), false, 1048576, 0, false, "", 1, 0));
    ASSERT_TRUE(Add(writer, good));
    EXPECT_FALSE(writer.ClosePDF(true));
    EXPECT_EQ(writer.nLastError(), 8u);
    EXPECT_STREQ(writer.sLastError(), "ClosePDF 1 of 2 pages written");
}

TEST_F(CeAPDFWriterTest, TargetSizeShrinksJPEGPages)
{
    std::vector<SPage> pages;
    unsigned nNatural = 0;
    for (int i = 0; i < 3; ++i)
    {
        SPage page{MakeJPEG(800, 1100, true, true), 800, 1100, 100, 24, CeAPDFWriter::eCompressionJPEG, {}};
        nNatural += static_cast<unsigned>(page.image.size());
        pages.push_back(page);
    }
    // The target is a third of the natural size, so if the three pages total 300 KB the file must
    // end up at no more than 100 KB.
    const unsigned nTargetKB = nNatural / 1024 / 3;
    CeAPDFWriter writer;
    const std::string sPath = m_dir.Path("small.pdf");
    ASSERT_TRUE(writer.Open(3, sPath.c_str(), false, 1048576, 0, false, "", 1, nTargetKB));
    // Page numbers start at 1. Each page's size and geometry are announced before StartOptimize,
    // so the writer can plan the shrinking ahead.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(writer.AddPageSize(i + 1, static_cast<unsigned>(pages[static_cast<size_t>(i)].image.size()), 800, 1100,
                                       100, 100, 24, CeAPDFWriter::eCompressionJPEG));
    // A fourth page on a three-page file is refused with the same code as the short file.
    EXPECT_FALSE(writer.AddPageSize(4, 1, 1, 1, 1, 1, 24, CeAPDFWriter::eCompressionJPEG));
    EXPECT_EQ(writer.nLastError(), 8u);
    ASSERT_TRUE(writer.StartOptimize());
    for (const SPage& page : pages)
        ASSERT_TRUE(Add(writer, page)) << writer.sLastError();
    ASSERT_TRUE(writer.ClosePDF(true)) << writer.sLastError();
    const size_t nSize = ReadWholeFile(sPath).size();
    EXPECT_LE(nSize, nTargetKB * 1024);
    // The lower bound makes sure the pages are not shrunk far more than the target asks.
    EXPECT_GT(nSize, nTargetKB * 1024 / 2);
    ExpectQpdfClean(sPath);
}

TEST_F(CeAPDFWriterTest, BrandingLineUsesAnEmbeddedFont)
{
    CeAPDFWriter writer;
    const std::string sPath = m_dir.Path("branded.pdf");
    // The sixth argument turns on the branding line. Its font must be embedded, since PDF/A part 1
    // does not allow the non-embedded text-layer font for visible text.
    ASSERT_TRUE(writer.Open(2, sPath.c_str(), true, 1048576, 1, true, "", 1, 0));
    ASSERT_TRUE(Add(writer, ColourPage()));
    ASSERT_TRUE(Add(writer, ColourPage({{"Unsichtbar", 100, 100, 400, 140}})));
    ASSERT_TRUE(writer.ClosePDF(true)) << writer.sLastError();
    ExpectQpdfClean(sPath);
    const SToolResult check = CheckPDFA(sPath, 1);
    EXPECT_EQ(check.nExit, 0) << check.sOutput;
    const SToolResult fonts = RunTool("pdffonts '" + sPath + "'");
    EXPECT_TRUE(std::regex_search(fonts.sOutput, std::regex(R"(LiberationSans\s+TrueType\s+WinAnsi\s+yes)")))
        << fonts.sOutput;
    const SToolResult text = RunTool("pdftotext '" + sPath + "' -");
    // The line holds the localised "created with" text, so the test reads it from the same
    // resource instead of a fixed string.
    EXPECT_NE(text.sOutput.find(TextResourcen().sTextBase(CTextResourcen::eTextCreatedWith)), std::string::npos)
        << text.sOutput;
    EXPECT_NE(text.sOutput.find("Unsichtbar"), std::string::npos);
}

TEST(CeAPDFWriterEnvTest, SameClockAndRandomBytesGiveTheSameFile)
{
    const std::vector<unsigned char> jpeg = MakeJPEG(200, 300, true);
    const std::vector<unsigned char> text = MakePageText({{"Wort", 10, 10, 50, 30}});
    // Each call builds a fresh memory environment with the same clock and random bytes, and an
    // installation identity with fixed numbers. Equal inputs must therefore give byte-equal files.
    auto write = [&](const char* pPassword) {
        CMemEnv env;
        CInstallationIdent ident(&env);
        ident.TEST_SetNumbers(0x01020304, 0x0A0B0C0D);
        CeAPDFWriter writer(&env);
        writer.SetInstallationIdent(&ident);
        writer.SetProperties(7, 0, "Titel", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        EXPECT_TRUE(writer.Open(1, "/out.pdf", true, 65536, 0, false, pPassword, 1, 0));
        EXPECT_TRUE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 200, 300, 72, 72, 24,
                                   CeAPDFWriter::eCompressionJPEG, text.data(), static_cast<unsigned>(text.size())));
        EXPECT_TRUE(writer.ClosePDF(true)) << writer.sLastError();
        return env.sFileContent("/out.pdf");
    };
    const std::string sPlain = write("");
    EXPECT_EQ(sPlain, write(""));
    EXPECT_EQ(write(kPassword), write(kPassword));

    // The clock of the environment stamps the file; both halves of the identifier are equal.
    EXPECT_NE(sPlain.find("/CreationDate (D:20260102030405-00'00')"), std::string::npos);
    EXPECT_NE(sPlain.find("<xmp:CreateDate>2026-01-02T03:04:05-00:00</xmp:CreateDate>"), std::string::npos);
    // The \1 back-reference requires the second half of /ID to repeat the first.
    EXPECT_TRUE(std::regex_search(sPlain, std::regex(R"(/ID \[<([0-9A-F]{32})><\1>\])")));
    // The reader of stored documents finds both entries in the last 4096 bytes.
    const std::string sTail = sPlain.substr(sPlain.size() - 4096);
    EXPECT_NE(sTail.find("/Author (Tarquell)"), std::string::npos);
    // A separate identity set to the same numbers must produce the same key for 7, the first
    // integer passed to SetProperties above.
    CInstallationIdent ident;
    ident.TEST_SetNumbers(0x01020304, 0x0A0B0C0D);
    EXPECT_NE(sTail.find("/VelunoraUniqueKey (" + ident.GetUniqueKey(7) + ")"), std::string::npos);
}

// The memory clock stands still, so only the random bytes can tell the two files apart.
TEST(CeAPDFWriterEnvTest, FilesOfTheSameSecondHaveTheirOwnIdentity)
{
    const std::vector<unsigned char> jpeg = MakeJPEG(100, 100, true);
    CMemEnv env; // its clock stands still
    auto identity = [&](const char* pPath) {
        CeAPDFWriter writer(&env);
        EXPECT_TRUE(writer.Open(1, pPath, true, 65536, 0, false, "", 1, 0));
        EXPECT_TRUE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 100, 100, 72, 72, 24,
                                   CeAPDFWriter::eCompressionJPEG, nullptr, 0));
        EXPECT_TRUE(writer.ClosePDF(true)) << writer.sLastError();
        const std::string sFile = env.sFileContent(pPath);
        std::smatch id;
        std::smatch uuid;
        EXPECT_TRUE(std::regex_search(sFile, id, std::regex(R"(/ID \[<([0-9A-F]{32})>)")));
        // The regex requires a version-4 UUID, with 4 as the first digit of the third group and 8,
        // 9, A or B as the first digit of the fourth. InstanceID must repeat DocumentID.
        EXPECT_TRUE(std::regex_search(sFile, uuid, std::regex(R"(<xapMM:DocumentID>uuid:([0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-)"
                                                             R"([89AB][0-9A-F]{3}-[0-9A-F]{12})</xapMM:DocumentID>)")));
        EXPECT_NE(sFile.find("<xapMM:InstanceID>uuid:" + uuid[1].str() + "</xapMM:InstanceID>"), std::string::npos);
        return std::make_pair(id[1].str(), uuid[1].str());
    };
    const auto first = identity("/a.pdf");
    const auto second = identity("/b.pdf");
    EXPECT_NE(first.first, second.first);
    EXPECT_NE(first.second, second.second);
}

TEST(CeAPDFWriterEnvTest, WriteFailuresNeverLeaveAFileBehind)
{
    const std::vector<unsigned char> jpeg = MakeJPEG(400, 600, true, true);
    // Small write buffers make the file leave in many writes; each one fails once in turn.
    bool bWritten = false;
    int nFailingWrite = 1;
    // Fails write 1, then write 2, and so on. The first run that succeeds shows that n has gone
    // past the last write.
    for (; !bWritten && nFailingWrite < 1000; ++nFailingWrite)
    {
        SCOPED_TRACE(nFailingWrite);
        CFaultEnv env;
        env.FailNthWrite(nFailingWrite);
        CeAPDFWriter writer(&env);
        ASSERT_TRUE(writer.Open(2, "/out.pdf", true, 8192, 0, false, "", 1, 0));
        const bool bPages = writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 400, 600, 100, 100, 24,
                                           CeAPDFWriter::eCompressionJPEG, nullptr, 0) &&
                            writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 400, 600, 100, 100, 24,
                                           CeAPDFWriter::eCompressionJPEG, nullptr, 0);
        bWritten = writer.ClosePDF(true);
        if (!bWritten)
        {
            EXPECT_NE(writer.nLastError(), 0u);
            // The file is written as .TMP and then renamed, and on any failure neither name may
            // remain.
            EXPECT_FALSE(env.FileExists("/out.pdf"));
            EXPECT_FALSE(env.FileExists("/out.pdf.TMP"));
        }
        else
            EXPECT_TRUE(bPages);
    }
    EXPECT_TRUE(bWritten);
    // The loop also counts up after the successful run, so reaching 4 means the first success came
    // at write 3 or later.
    EXPECT_GT(nFailingWrite, 3); // several write positions were exercised

    for (int nKind = 0; nKind < 2; ++nKind)
    {
        CFaultEnv env;
        // Once with a failing sync and once with a failing rename, each time at the first call.
        if (nKind == 0)
            env.FailNthSync(1);
        else
            env.FailNthRename(1);
        CeAPDFWriter writer(&env);
        ASSERT_TRUE(writer.Open(1, "/out.pdf", false, 8192, 0, false, "", 1, 0));
        ASSERT_TRUE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 400, 600, 100, 100, 24,
                                   CeAPDFWriter::eCompressionJPEG, nullptr, 0));
        EXPECT_FALSE(writer.ClosePDF(true));
        // The cause follows the fixed text.
        EXPECT_EQ(std::string(writer.sLastError()).rfind(nKind == 0 ? "ClosePDF Close failed: Close Sync /out.pdf.TMP failed"
                                                                    : "ClosePDF Close failed: Close File /out.pdf.TMP",
                                                         0),
                  0u)
            << writer.sLastError();
        EXPECT_FALSE(env.FileExists("/out.pdf"));
        EXPECT_FALSE(env.FileExists("/out.pdf.TMP"));
    }
}

TEST_F(CeAPDFWriterTest, ImagesDeclareTheColoursOfTheirData)
{
    // A black-and-white page that is no TIFF becomes a colour JPEG of quality 100; a JPEG says
    // itself whether it is grey, whatever bit depth the caller passed.
    const std::vector<unsigned char> jpeg = MakeJPEG(300, 400, true);
    // Re-encoding the JPEG as PNG gives bytes that are not a TIFF but that the image decoder can
    // read.
    const cv::Mat picture = cv::imdecode(jpeg, cv::IMREAD_COLOR);
    std::vector<unsigned char> png;
    cv::imencode(".png", picture, png);
    const SPage notTiff{png, 300, 400, 100, 1, CeAPDFWriter::eCompressionCCITTG4, {}};
    const SPage greyAs24{MakeJPEG(300, 400, false), 300, 400, 100, 24, CeAPDFWriter::eCompressionJPEG, {}};
    const SPage greyAs8{MakeJPEG(300, 400, false), 300, 400, 100, 8, CeAPDFWriter::eCompressionJPEG, {}};
    CeAPDFWriter writer;
    const std::string sPath = Write(writer, {notTiff, greyAs24, greyAs8}, "colours.pdf", true);
    ExpectQpdfClean(sPath);
    const SToolResult images = RunTool("pdfimages -list '" + sPath + "'");
    EXPECT_TRUE(std::regex_search(images.sOutput, std::regex(R"(\n\s+1\s+0 image\s+300\s+400\s+rgb\s+3\s+8\s+jpeg)")))
        << images.sOutput;
    EXPECT_TRUE(std::regex_search(images.sOutput, std::regex(R"(\n\s+2\s+1 image\s+300\s+400\s+gray\s+1\s+8\s+jpeg)")))
        << images.sOutput;
    EXPECT_TRUE(std::regex_search(images.sOutput, std::regex(R"(\n\s+3\s+2 image\s+300\s+400\s+gray\s+1\s+8\s+jpeg)")))
        << images.sOutput;
    const SToolResult check = CheckPDFA(sPath, 1);
    EXPECT_EQ(check.nExit, 0) << check.sOutput;
}

TEST_F(CeAPDFWriterTest, CutPageTextRecordsFailCleanly)
{
    const std::vector<unsigned char> jpeg = MakeJPEG(100, 100, true);
    const std::vector<unsigned char> record = MakePageText({{"Eins", 1, 1, 20, 10}, {"Zwei", 30, 1, 50, 10}});
    // Every prefix from 1 byte up to one byte short of the full record must be refused with code
    // 7.
    for (size_t nCut = 1; nCut < record.size(); ++nCut)
    {
        SCOPED_TRACE(nCut);
        // A copy of exactly nCut bytes, so reading past it is caught by the sanitizers.
        const std::vector<unsigned char> cut(record.begin(), record.begin() + static_cast<long>(nCut));
        CeAPDFWriter writer;
        ASSERT_TRUE(writer.Open(1, m_dir.Path("cut.pdf").c_str(), false, 65536, 0, false, "", 1, 0));
        EXPECT_FALSE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 100, 100, 72, 72, 24,
                                    CeAPDFWriter::eCompressionJPEG, cut.data(), static_cast<unsigned>(nCut)));
        EXPECT_EQ(writer.nLastError(), 7u);
        EXPECT_FALSE(writer.ClosePDF(true));
    }
    // A word whose text offset lies behind the text block.
    std::vector<unsigned char> wrongOffset = record;
    // The overwritten byte is read as the first word's text offset, as the expected message shows:
    // 200 lies past the 10-byte text block.
    wrongOffset[4 + 12 + 6] = 200;
    CeAPDFWriter writer;
    ASSERT_TRUE(writer.Open(1, m_dir.Path("offset.pdf").c_str(), false, 65536, 0, false, "", 1, 0));
    EXPECT_FALSE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 100, 100, 72, 72, 24,
                                CeAPDFWriter::eCompressionJPEG, wrongOffset.data(),
                                static_cast<unsigned>(wrongOffset.size())));
    EXPECT_STREQ(writer.sLastError(), "AddPage word 1: text offset 200 outside 10 bytes");
}

// A null path makes the writer keep the PDF in memory, and pData with FileSize then gives the
// finished bytes after ClosePDF.
TEST(CeAPDFWriterEnvTest, WithoutAPathThePDFIsBuiltInMemory)
{
    const std::vector<unsigned char> jpeg = MakeJPEG(100, 100, false);
    CMemEnv env;
    CeAPDFWriter writer(&env);
    ASSERT_TRUE(writer.Open(1, nullptr, false, 1048576, 0, false, "", 1, 0));
    ASSERT_TRUE(writer.AddPage(jpeg.data(), static_cast<unsigned>(jpeg.size()), 100, 100, 72, 72, 8,
                               CeAPDFWriter::eCompressionJPEG, nullptr, 0));
    ASSERT_TRUE(writer.ClosePDF(true));
    const std::string sPDF(reinterpret_cast<const char*>(writer.pData()), writer.FileSize());
    EXPECT_EQ(sPDF.rfind("%PDF-1.6\r\n", 0), 0u);
    EXPECT_EQ(sPDF.substr(sPDF.size() - 5), "%%EOF");
}
