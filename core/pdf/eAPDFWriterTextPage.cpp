// The text pages of CeAPDFWriterText, written through the base writer's objects.
#include "core/pdf/eAPDFWriter.h"

bool CeAPDFWriter::AddTextPage(std::string_view sContent, double dWidth, double dHeight)
{
    m_bTextLayer = true; // the head then carries the font
    std::string sMediaBox = "/MediaBox [0 0 ";
    AppendPDFNumber(sMediaBox, dWidth);
    sMediaBox += ' ';
    AppendPDFNumber(sMediaBox, dHeight);
    sMediaBox += "] /Parent ";
    if (!WriteStatblock(true) || !AddObject("Page") || !Put("/Contents ") || !AddReferenz(nCurrentObject() + 1) ||
        !Put(sMediaBox) || !AddReferenz(2) ||
        !PutFormat("/Resources <</Font <</F1 %d 0 R >> /ProcSet [/PDF /Text] ", m_nFontObject) || !Put(">> >>") ||
        !AddObject(""))
        return false;
    m_AktStream.assign(sContent);
    if (!AddAktStream())
        return false;
    ++m_nPagesWritten;
    return true;
}
