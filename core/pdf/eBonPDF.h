// CeBonPDF: fits the page height of a host's one-page receipt PDF to its text lines, in place.
// The PDF must have an uncompressed content stream with a "/MediaBox" line, then "BT", a line
// ending in "TL" (the leading), one ending in "Td" (the start), "T*" per further line and "ET".
// Every rewritten number is padded with zeros so that no byte moves and the cross-reference
// offsets stay valid. Nothing is allocated; one object per call.
#pragma once

#include <cstddef>
#include <string_view>

#include "core/foundation/ErrorHandler.h"

class CeBonPDF : public CErrorHandler
{
public:
    CeBonPDF() { SetClassName("CeBonPDF"); }

    // Sets the media box to 200 x (leading x "T*" lines + 40) points and the text start's y to
    // that height - 20. False, last error 7, with the buffer unchanged, when a marker is missing
    // ("/MEDIABOX nicht gefunden", "BT not found", "TL not found", "Td not found",
    // "CountLine ET not found"), the leading is negative, or a rewritten line has too few digits
    // for its new number.
    bool OptimizeAndStorePDF(unsigned char* pPdf, int nSize);

private:
    struct SLine
    {
        size_t nStart = 0;
        size_t nEnd = 0; // the LF, or the buffer's end
    };
    // The line after the current one that is not empty (CR alone counts as empty); false at the end.
    bool ReadLine(SLine& line) const;
    // The next line that begins with pText (without regard to case).
    bool ReadTo(const char* pText, SLine& line) const;
    bool ReadToExact(const char* pText, SLine& line) const;
    bool ReadToEnd(const char* pText, SLine& line) const;
    bool CountLine(SLine& line, long long& nCount) const;
    // The line without trailing blanks and CR.
    std::string_view sTrimmed(const SLine& line) const;

    std::string_view m_sPdf;
};
