/*
 * Pins down the byte-level PDF syntax helpers: literal strings, names, text strings in ASCII,
 * UTF-16 and single-byte form, date stamps with their UTC offset, and locale-independent numbers.
 * It also covers the XML text helpers and the XMP metadata packet built from document values.
 * Expected outputs are literal byte strings, so any change in escaping or encoding fails at the
 * exact case that changed.
 */
#include <gtest/gtest.h>

#include <clocale>

#include "core/pdf/PDFAMetadata.h"
#include "core/pdf/PDFSyntax.h"
#include "core/pdf/XMLText.h"

TEST(PDFSyntaxTest, LiteralStringsEscapeBracketsAndBackslash)
{
    // Each bracket and backslash gets a backslash in front, and a carriage return becomes the two
    // characters \r.
    EXPECT_EQ(sPDFLiteral("a(b)c\\"), "(a\\(b\\)c\\\\)");
    EXPECT_EQ(sPDFLiteral("x\ry"), "(x\\ry)");
}

TEST(PDFSyntaxTest, NamesEscapeEverythingOutsidePrintableAscii)
{
    // Each byte outside printable ASCII becomes '#' plus two upper-case hex digits, and so do
    // space, '/' and '#'. The UTF-8 bytes of a letter are escaped one by one, not as a single
    // character.
    EXPECT_EQ(sPDFName("Title"), "/Title");
    EXPECT_EQ(sPDFName("Schlagw\xC3\xB6rter"), "/Schlagw#C3#B6rter");
    EXPECT_EQ(sPDFName("Tax relevant/#"), "/Tax#20relevant#2F#23");
}

TEST(PDFSyntaxTest, TextStringsKeepAsciiAndEncodeTheRestAsUtf16)
{
    EXPECT_EQ(sPDFTextStringBytes("Invoice 7"), "Invoice 7");
    // Any non-ASCII character switches the whole string to UTF-16BE behind the FE FF mark. The
    // euro sign becomes 20 AC, and the ASCII '5' is widened to 00 35.
    EXPECT_EQ(sPDFTextStringBytes("\xE2\x82\xAC" "5"), std::string("\xFE\xFF\x20\xAC\x00\x35", 6));
    // A character beyond the basic plane becomes a surrogate pair; a broken sequence U+FFFD.
    EXPECT_EQ(sPDFTextStringBytes("\xF0\x9F\x93\x84"), std::string("\xFE\xFF\xD8\x3D\xDC\xC4", 6));
    EXPECT_EQ(sPDFTextStringBytes("\xC3"), std::string("\xFE\xFF\xFF\xFD", 4));
}

TEST(PDFSyntaxTest, SingleByteTextStringsKeepWhatTheEncodingHas)
{
    // Latin-1 letters stay, euro and en dash take their codes, the rest becomes '?'.
    EXPECT_EQ(sPDFDocEncodingBytes("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC" "5 \xE2\x80\x93 \xCE\xA9"),
              "Gr\xFC\xDF" "e \xA0" "5 \x85 ?");
}

TEST(PDFSyntaxTest, DatesCarryTheUtcOffset)
{
    // tm_mon counts from zero, so 2 is March. The offset comes from the second argument, in
    // seconds ahead of UTC.
    std::tm local{};
    local.tm_year = 2024 - 1900;
    local.tm_mon = 2;
    local.tm_mday = 3;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    struct Case
    {
        long nOffset;
        const char* pPDF;
        const char* pISO;
    };
    const Case cases[] = {
        {3600, "D:20240303140509+01'00'", "2024-03-03T14:05:09+01:00"},
        {-5 * 3600, "D:20240303140509-05'00'", "2024-03-03T14:05:09-05:00"},
        {0, "D:20240303140509-00'00'", "2024-03-03T14:05:09-00:00"},
        {5 * 3600 + 1800, "D:20240303140509+05'30'", "2024-03-03T14:05:09+05:30"},
    };
    // A zero offset is written with a minus sign in both forms. The 5 * 3600 + 1800 case shows the
    // minutes are kept: +05'30' and +05:30.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.nOffset);
        const SPDFDates dates = MakePDFDates(local, c.nOffset);
        EXPECT_EQ(dates.sPDF, c.pPDF);
        EXPECT_EQ(dates.sISO, c.pISO);
    }
}

TEST(PDFSyntaxTest, NumbersUseAPointUnderAnyLocale)
{
    // A decimal-comma locale, where one is installed, must not reach the output.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    std::string s;
    // Each number gets three decimals and nothing between it and the next, so 841.4567 and 0
    // append as 841.457 and 0.000 back to back.
    AppendPDFNumber(s, 841.4567);
    AppendPDFNumber(s, 0);
    // The locale is reset before the check, so later tests run under "C" even if this one fails.
    // If the decimal-comma locale is not installed, setlocale fails and the test runs under the
    // current locale.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(s, "841.4570.000");
}

TEST(XMLTextTest, ReplaceAndEntityDecoding)
{
    // Replace does not rescan what it inserts, so replacing X with XY terminates; an empty search
    // text leaves the input as it is.
    EXPECT_EQ(Replace("aXbXX", "X", "XY"), "aXYbXYXY");
    EXPECT_EQ(Replace("abc", "", "z"), "abc");
    // Escape decodes the five named entities in a single pass: &amp;lt; becomes &lt; rather than
    // <, and numeric references stay as written.
    EXPECT_EQ(Escape("Tom &amp; Jerry &lt;3 &quot;x&quot; &apos;y&apos; &gt;"), "Tom & Jerry <3 \"x\" 'y' >");
    EXPECT_EQ(Escape("&amp;lt;"), "&lt;");
    EXPECT_EQ(Escape("&#228;"), "&#228;");
}

TEST(PDFAMetadataTest, PacketEscapesValuesAndLeavesEmptyOnesOut)
{
    SXMPValues values;
    values.sTitle = "R&D <Bericht> f\xC3\xBCr \"M\xC3\xBCller\"";
    values.sCreator = "Tarquell";
    values.sProducer = "Velunora\xC2\xAE Version 6.0";
    values.sCreateDate = "2024-03-03T14:05:09+01:00";
    values.nPart = 3;
    // The packet must escape &, <, > and " in values but keep UTF-8 letters, and write part 3 with
    // conformance B. Elements whose values are empty are left out, and the 19-byte xpacket end
    // marker must come last.
    const std::string sPacket = BuildXMPPacket(values);
    EXPECT_NE(sPacket.find("<rdf:li xml:lang=\"x-default\">R&amp;D &lt;Bericht&gt; f\xC3\xBCr &quot;M\xC3\xBCller&quot;</rdf:li>"),
              std::string::npos);
    EXPECT_NE(sPacket.find("<pdfaid:part>3</pdfaid:part><pdfaid:conformance>B</pdfaid:conformance>"), std::string::npos);
    EXPECT_EQ(sPacket.find("pdf:Keywords"), std::string::npos);
    EXPECT_EQ(sPacket.find("xmp:ModifyDate"), std::string::npos);
    EXPECT_EQ(sPacket.rfind("<?xpacket end=\"r\"?>"), sPacket.size() - 19);
}
