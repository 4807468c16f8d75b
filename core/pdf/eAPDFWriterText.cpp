/*
 * Lays out running text as PDF text operators, one content stream per page, and hands the pages to
 * the base writer when the file is closed. AddText turns UTF-8 into Windows-1252 and holds each
 * text back until the next call, a NewLine, a rule or the page's end, so that WriteLastText knows
 * where the following text starts and can wrap the held one into the room before it. The position
 * lives in m_dX and m_dY, while m_dLowestY records the lowest baseline that any wrapped text
 * reached, so NewLine continues below it. Operators collect in m_sPage, and a page that runs past
 * the bottom margin is moved to m_FinishedPages. Open starts the first page; ClosePDF ends the
 * last one and writes them all.
 */
#include "core/pdf/eAPDFWriterText.h"

#include <algorithm>
#include <cstdarg>

#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"
#include "core/pdf/PDFPageGeometry.h"
#include "core/pdf/PDFSyntax.h"

namespace {

constexpr int kPageFormatA4Portrait = 1;
constexpr uint32_t kWriteBufferSize = 10485760;

// Advance widths (points at size 10) of Windows-1252 codes 32 to 255: Arial/Helvetica metrics.
constexpr double kCharWidth[224] = {
    2.77832, 2.77832, 3.5498,  5.56152, 5.56152, 8.8916,  6.66992, 1.90918, 3.33008, 3.33008, 3.8916,  5.83984,
    2.77832, 3.33008, 2.77832, 2.77832, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152,
    5.56152, 5.56152, 2.77832, 2.77832, 5.83984, 5.83984, 5.83984, 5.56152, 10.1514, 6.66992, 6.66992, 7.22168,
    7.22168, 6.66992, 6.1084,  7.77832, 7.22168, 2.77832, 5,       6.66992, 5.56152, 8.33008, 7.22168, 7.77832,
    6.66992, 7.77832, 7.22168, 6.66992, 6.1084,  7.22168, 6.66992, 9.43848, 6.66992, 6.66992, 6.1084,  2.77832,
    2.77832, 2.77832, 4.69238, 5.56152, 3.33008, 5.56152, 5.56152, 5,       5.56152, 5.56152, 2.77832, 5.56152,
    5.56152, 2.22168, 2.22168, 5,       2.22168, 8.33008, 5.56152, 5.56152, 5.56152, 5.56152, 3.33008, 5,
    2.77832, 5.56152, 5,       7.22168, 5,       5,       5,       3.33984, 2.59766, 3.33984, 5.83984, 7.5,
    7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,
    7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,
    7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     7.5,     2.77832, 3.33008, 5.56152, 5.56152,
    5.56152, 5.56152, 2.59766, 5.56152, 3.33008, 7.36816, 3.70117, 5.56152, 5.83984, 3.33008, 7.36816, 5.52246,
    3.99902, 5.48828, 3.33008, 3.33008, 3.33008, 5.76172, 5.37109, 3.33008, 3.33008, 3.33008, 3.65234, 5.56152,
    8.33984, 8.33984, 8.33984, 6.1084,  6.66992, 6.66992, 6.66992, 6.66992, 6.66992, 6.66992, 10,      7.22168,
    6.66992, 6.66992, 6.66992, 6.66992, 2.77832, 2.77832, 2.77832, 2.77832, 7.22168, 7.22168, 7.77832, 7.77832,
    7.77832, 7.77832, 7.77832, 5.83984, 7.77832, 7.22168, 7.22168, 7.22168, 7.22168, 6.66992, 6.66992, 6.1084,
    5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 8.8916,  5,       5.56152, 5.56152, 5.56152, 5.56152,
    2.77832, 2.77832, 2.77832, 2.77832, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.56152, 5.48828,
    6.1084,  5.56152, 5.56152, 5.56152, 5.56152, 5,       5.56152, 5,
};

// Bytes below 32 count as 10 points; all others index the table at c - 32, so a blank (32) gives
// index 0, 2.77832, the same value as kBlankWidth.
double CharWidth(unsigned char c)
{
    return c < 32 ? 10 : kCharWidth[c - 32];
}

// Windows-1252 codes 0x80 to 0x9F and the characters they stand for (0 where the code is unused).
constexpr char32_t kHighCodes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Below 0x80 and from 0xA0 to 0xFF the code point is already the byte. Otherwise a match at table
// index i gives byte 0x80 + i. Code points 0x80 to 0x9F themselves, and anything above 0xFF that
// is not in the table, become '?'.
char Windows1252(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return static_cast<char>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighCodes[i] == c && c != 0)
            return static_cast<char>(0x80 + i);
    return '?';
}

} // namespace

CeAPDFWriterText::CeAPDFWriterText(CEnv* pEnv)
    : CeAPDFWriter(pEnv)
{
    SetClassName("CeAPDFWriterText");
}

std::string CeAPDFWriterText::sWindows1252(std::string_view sUTF8)
{
    std::string sOut;
    sOut.reserve(sUTF8.size());
    // The loop has no increment of its own and depends on DecodeUTF8 moving i past each sequence;
    // every sequence yields one output byte.
    for (size_t i = 0; i < sUTF8.size();)
        sOut += Windows1252(DecodeUTF8(sUTF8, i));
    return sOut;
}

double CeAPDFWriterText::StringWidth(std::string_view sBytes)
{
    double dWidth = 0;
    for (char c : sBytes)
        dWidth += CharWidth(static_cast<unsigned char>(c));
    return dWidth;
}

bool CeAPDFWriterText::Open(const char* pPath)
{
    // Only when the base writer opened the file is the first page set up; on failure the text
    // state is left untouched.
    if (!CeAPDFWriter::Open(1, pPath, false, kWriteBufferSize, 0, false, "", 0, 0))
        return false;
    OpenTextPage();
    return true;
}

void CeAPDFWriterText::AppendFormat(const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    m_sPage += sVFormatC(pFormat, args);
    va_end(args);
}

void CeAPDFWriterText::OpenTextPage()
{
    // Any held text is dropped here, so a page that is ending must be flushed before this call
    // (CloseTextPage does that).
    m_nPendingTab = 0;
    m_sPending.clear();
    m_dFontSize = 10;
    m_nMargin = 10;
    m_dX = m_nMargin;
    m_bLineStart = true;
    GetMediaBox(kPageFormatA4Portrait, m_dPageWidth, m_dPageHeight);
    m_dUsableWidth = m_dPageWidth - 2 * m_nMargin;
    // The first baseline sits one font size plus the margin below the top: at size 10 and margin
    // 10 it is the page height minus 20. m_dLowestY starts there as well.
    m_dY = m_dLowestY = m_dPageHeight - (m_dFontSize + m_nMargin);
    m_sPage.clear();
    AppendFormat("BT\r\n/F1 %.3f Tf\r\n", m_dFontSize);
    AppendFormat("%.3f %.3f %.3f %.3f %.3f %.3f Tm\r\n", 1.0, 0.0, 0.0, 1.0, static_cast<double>(m_nMargin), m_dY);
}

void CeAPDFWriterText::CloseTextPage()
{
    // A null next text with tab 0 gives the held text the whole room up to the right margin.
    WriteLastText(0, nullptr);
    m_sPage += "ET";
    FinishPage();
}

void CeAPDFWriterText::FinishPage()
{
    m_sPage.shrink_to_fit(); // a finished page keeps only the bytes it uses
    m_FinishedPages.push_back(std::move(m_sPage));
    m_sPage.clear();
}

bool CeAPDFWriterText::AddText(const char* pText, int nTab)
{
    const std::string sText = sWindows1252(pText != nullptr ? pText : "");
    WriteLastText(nTab, &sText);
    m_sPending = sText;
    m_nPendingTab = nTab;
    return true;
}

bool CeAPDFWriterText::NewLine()
{
    // The held text is written first, so that m_dLowestY includes any lines it wrapped onto.
    WriteLastText(0, nullptr);
    m_dX = m_nMargin;
    // One line is 1.2 × the font size. With m_dY 500, m_dLowestY 476 and size 10, the next line is
    // at 464.
    m_dY = std::min(m_dLowestY, m_dY) - 1.2 * m_dFontSize;
    if (m_dY < m_nMargin)
    {
        CloseTextPage();
        // The new page puts m_dY at its top line, and the Tm below then positions the text there.
        OpenTextPage();
    }
    m_dLowestY = std::min(m_dLowestY, m_dY);
    AppendFormat("%.3f %.3f %.3f %.3f %.3f %.3f Tm\r\n", 1.0, 0.0, 0.0, 1.0, m_dX, m_dY);
    m_bLineStart = true;
    return true;
}

bool CeAPDFWriterText::DrawHorizontalLine(int nFromPercent, int nToPercent)
{
    WriteLastText(0, nullptr);
    // The path operators for the rule are written outside the text object, which is reopened after
    // the stroke.
    m_sPage += "ET\r\n";
    m_bLineStart = true;
    // The rule is drawn 0.7 × the size above the current baseline; after the 0.4 step down, m_dY
    // ends 0.3 × the size higher than before.
    m_dY += 0.7 * m_dFontSize;
    AppendFormat("0 G\r\n1 w\r\n%.3f %.3f m\r\n%.3f %.3f l\r\nS\r\n", m_dUsableWidth * nFromPercent / 100 + m_nMargin,
                 m_dY, m_dUsableWidth * nToPercent / 100, m_dY);
    m_dY -= 0.4 * m_dFontSize;
    m_sPage += "BT\r\n";
    return true;
}

double CeAPDFWriterText::TabStart(int nTab, const std::string& sText) const
{
    // A positive tab is a left edge at nTab % of the usable width. A negative tab is a right edge,
    // so the text's width is subtracted: with a usable width of 500, tab -80 and a text 40 wide,
    // the start is 400 - 40 = 360.
    if (nTab > 0)
        return m_dUsableWidth * nTab / 100;
    return m_dUsableWidth * (-nTab) / 100 - StringWidth(sText);
}

double CeAPDFWriterText::NextLineY(double dLineY)
{
    // Every line below the first also moves m_dLowestY down, so that NewLine starts below the
    // wrapped block.
    const double dNext = dLineY - 1.2 * m_dFontSize;
    if (dNext >= m_nMargin)
    {
        m_dLowestY = std::min(m_dLowestY, dNext);
        return dNext;
    }
    // The wrapped text goes on at the top of a new page.
    m_sPage += "ET";
    // Only "ET" is added and the held text is not flushed, because WriteLastText is laying that
    // text out at this moment. OpenTextPage resets m_dX and the page's top line, which the caller
    // then uses.
    FinishPage();
    OpenTextPage();
    m_dY = m_dLowestY;
    return m_dY;
}

void CeAPDFWriterText::WriteTextAt(double dX, double dY, std::string_view sBytes)
{
    // Each piece gets an absolute text matrix, so no relative moves need tracking; sPDFLiteral
    // makes the bytes into the string operand for Tj.
    AppendFormat("%.3f %.3f %.3f %.3f %.3f %.3f Tm\r\n", 1.0, 0.0, 0.0, 1.0, dX, dY);
    m_sPage += sPDFLiteral(sBytes);
    m_sPage += " Tj\r\n";
}

void CeAPDFWriterText::WriteLastText(int nNextTab, const std::string* pNextText)
{
    // The held text is taken and cleared before layout. The NextLineY → OpenTextPage path clears
    // the pending fields again, and it must find nothing there to lose.
    const std::string sText = std::move(m_sPending);
    const int nTab = m_nPendingTab;
    m_sPending.clear();
    m_nPendingTab = 0;
    if (sText.empty())
        return; // nothing to show, and the line start stays as it is

    // 1. Where the text starts.
    if (nTab == 0 && !m_bLineStart)
        m_dX += kBlankWidth;
    else if (nTab != 0)
    {
        // A tab puts x at an absolute point and ignores the previous text's end.
        m_dX = TabStart(nTab, sText);
        if (nTab < 0)
            Tracer().Write(100, "%d %.2f %.2f %.2f %s", nTab, m_dX, m_dUsableWidth, StringWidth(sText), sText.c_str());
    }

    // 2. Its room: up to where the next text starts (measured like the tab that places it), else
    // to the right margin.
    const std::string sNext = pNextText != nullptr ? *pNextText : std::string();
    // With a tab, the next text starts at that tab and a blank is kept before it. For tab 60 over
    // a width of 500, a text at x 100 gets 300 - 100 - 2.77832 ≈ 197.2 points. Without a tab, the
    // room runs to the right margin.
    auto room = [&](double dFrom) {
        if (nNextTab != 0)
            return TabStart(nNextTab, sNext) - dFrom - kBlankWidth;
        return m_dPageWidth - dFrom - m_nMargin;
    };

    double dLineY = m_dY;
    std::string_view sRest = sText;
    if (StringWidth(sText) > room(m_dX))
    {
        // 3. Wrap. A text without tab that follows others on the line starts on the next line.
        double dLineX = m_dX;
        // A tabbed text keeps its x and wraps inside its column.
        if (nTab == 0)
        {
            if (!m_bLineStart)
                dLineY = NextLineY(std::min(m_dLowestY, m_dY));
            dLineX = m_nMargin;
        }
        // Only the first piece is limited by the next text; each later piece may run to the right
        // margin (see the reset after each piece).
        double dRoom = room(dLineX);
        bool bFirst = true;
        while (StringWidth(sRest) > dRoom)
        {
            double dSum = 0;
            size_t nLastBlank = std::string_view::npos;
            size_t nCut = 0;
            // The scan stops at the first byte whose width exceeds the room and remembers the last
            // blank before or at it.
            for (; nCut < sRest.size(); ++nCut)
            {
                if (sRest[nCut] == ' ')
                    nLastBlank = nCut;
                dSum += CharWidth(static_cast<unsigned char>(sRest[nCut]));
                if (dSum > dRoom)
                    break;
            }
            size_t nNext;
            // A break at a blank drops that blank from both lines. A blank at index 0 is not used,
            // because it would leave an empty piece. Otherwise the cut falls before the byte that
            // overflowed.
            if (nLastBlank != std::string_view::npos && nLastBlank > 0)
            {
                nNext = nLastBlank + 1;
                nCut = nLastBlank;
            }
            else
            {
                nCut = std::max<size_t>(nCut, 1); // at least one character per line
                nNext = nCut;
            }
            // The first piece uses the baseline chosen above, and each further piece goes one line
            // lower.
            if (!bFirst)
                dLineY = NextLineY(dLineY);
            WriteTextAt(dLineX, dLineY, sRest.substr(0, nCut));
            m_bLineStart = false;
            bFirst = false;
            sRest = sRest.substr(nNext);
            dRoom = m_dPageWidth - dLineX - m_nMargin;
        }
        // The tail that fits goes on one more line below the last piece.
        dLineY = NextLineY(dLineY);
        m_dX = dLineX;
        // Texts that follow without a tab go on after the wrapped text's end; a following text
        // at a tab stays on the first line, beside the wrapped one.
        if (nNextTab == 0)
            m_dY = dLineY;
    }

    // 4. The (remaining) text.
    WriteTextAt(m_dX, dLineY, sRest);
    // 5.
    m_dX += StringWidth(sRest);
    m_bLineStart = false;
}

void CeAPDFWriterText::AddZUGFeRD_XML(const unsigned char* pXML, int nSize)
{
    m_pXML = pXML;
    // A null pointer or a size that is not positive stores size 0. Only the pointer is kept, not a
    // copy of the bytes.
    m_nXMLSize = pXML != nullptr && nSize > 0 ? nSize : 0;
    nExchangeFormat = 100;
}

bool CeAPDFWriterText::BuildXMLData()
{
    // The base opened a buffer of its own size; the invoice may be larger.
    const uint32_t nSize = static_cast<uint32_t>(m_nXMLSize);
    // The stream is opened with one byte more than the invoice, so an empty invoice still gets a
    // one-byte buffer and writes nothing.
    if (!m_XMLStream.OpenWrite(nSize + 1))
        return SetLastError(m_XMLStream);
    return m_XMLStream.Write(m_pXML, nSize) || SetLastError(m_XMLStream);
}

bool CeAPDFWriterText::ClosePDF(bool bRetryRename)
{
    CloseTextPage();
    // The count is set from the list before any page is added.
    m_nPages = static_cast<int>(m_FinishedPages.size());
    bool bOk = true;
    for (std::string& sPage : m_FinishedPages)
    {
        // After the first failing page, no more pages are added, but every page's memory is still
        // released by the swap, which frees the capacity as well as the bytes. The base's ClosePDF
        // runs in either case.
        bOk = bOk && AddTextPage(sPage, m_dPageWidth, m_dPageHeight);
        std::string().swap(sPage);
    }
    m_FinishedPages.clear();
    return CeAPDFWriter::ClosePDF(bRetryRename) && bOk;
}
