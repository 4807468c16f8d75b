// CeAPDFWriterText: running text laid out on A4 pages in Helvetica metrics with the writer's font
// /F1 (Arial, WinAnsi): texts at tab positions, line breaks, wrapping at the right margin or the
// next text's tab, new pages at the bottom margin, horizontal rules; an e-invoice XML can be
// embedded as "E-Rechnung.xml". Pages are kept in memory (only the bytes they use) and written by
// ClosePDF, because the page tree needs the page count first. One writer per file and thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/pdf/eAPDFWriter.h"

class CeAPDFWriterText : public CeAPDFWriter
{
public:
    explicit CeAPDFWriterText(CEnv* pEnv = nullptr);

    // Opens the file at pPath (a null or empty path builds the PDF in this object's memory) and
    // starts the first page. Failure: the base writer's error.
    bool Open(const char* pPath);

    // Writes the text added before and keeps this one (UTF-8) for the next call, which decides
    // its room. nTab 0: after the previous text (one blank between); n > 0: starting at n % of the
    // usable width; n < 0: ending at -n % of it. Characters without a Windows-1252 form are
    // written as '?'. Always true.
    bool AddText(const char* pText, int nTab);
    // Starts the next line below the lowest line written (a new page below the bottom margin).
    bool NewLine();
    // A black 1-point rule from nFromPercent to nToPercent of the usable width above the line.
    bool DrawHorizontalLine(int nFromPercent, int nToPercent);
    // Width in points at font size 10 of Windows-1252 bytes.
    static double StringWidth(std::string_view sBytes);

    // The e-invoice to embed as "E-Rechnung.xml"; the bytes must stay valid until ClosePDF.
    void AddZUGFeRD_XML(const unsigned char* pXML, int nSize);

    // Ends the last page, writes all pages and closes the file (see CeAPDFWriter::ClosePDF).
    bool ClosePDF(bool bRetryRename) override;

    // The UTF-8 text in Windows-1252 bytes, '?' for a character without a form there.
    static std::string sWindows1252(std::string_view sUTF8);

    static constexpr double kBlankWidth = 2.77832;

    const std::string& TEST_PageContent() const { return m_sPage; }
    size_t TEST_FinishedPages() const { return m_FinishedPages.size(); }

protected:
    bool BuildXMLData() override;

private:
    void OpenTextPage();
    void CloseTextPage();
    void FinishPage();
    void WriteLastText(int nNextTab, const std::string* pNextText);
    // Moves the wrapped lines' y one line down, onto a new page below the bottom margin.
    double NextLineY(double dLineY);
    void WriteTextAt(double dX, double dY, std::string_view sBytes);
    void AppendFormat(const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
    double TabStart(int nTab, const std::string& sText) const;

    std::string m_sPending; // Windows-1252
    int m_nPendingTab = 0;
    double m_dFontSize = 10;
    int m_nMargin = 10;
    double m_dPageHeight = 0;
    double m_dPageWidth = 0;
    double m_dUsableWidth = 0;
    double m_dX = 0;
    bool m_bLineStart = true;
    double m_dY = 0;
    double m_dLowestY = 0;
    std::string m_sPage; // content stream of the page being laid out
    std::vector<std::string> m_FinishedPages;
    const unsigned char* m_pXML = nullptr;
    int m_nXMLSize = 0;
};
