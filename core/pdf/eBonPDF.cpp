/*
 * Finds the first line that begins with "/MediaBox" in any case, then walks from there to "BT",
 * the line ending in "TL", the line ending in "Td", and counts the "T*" lines up to "ET". Lines
 * are SLine offsets into m_sPdf, a view over the caller's bytes, and ReadLine steps to the next
 * line that is not empty. The height is the leading times the T* count, and both rewritten lines
 * are built and checked before either is copied over its old bytes.
 */
#include "core/pdf/eBonPDF.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/foundation/Format.h"

namespace {

constexpr char kMediaBox[] = "/MEDIABOX";
constexpr size_t kMediaBoxKept = 2; // " ]"
constexpr size_t kTdKept = 3;       // " Td"

bool StartsWithNoCase(std::string_view s, const char* pText)
{
    const size_t n = std::strlen(pText);
    return s.size() >= n && strncasecmp(s.data(), pText, n) == 0;
}

// The number text followed by zeros up to nRoom bytes; false when it does not fit.
bool Padded(const std::string& sNumber, size_t nRoom, std::string& sOut)
{
    if (sNumber.size() > nRoom)
        return false;
    // For "140." and a room of 12 this gives "140.00000000"; the zeros follow the point, so the
    // value stays the same.
    sOut = sNumber + std::string(nRoom - sNumber.size(), '0');
    return true;
}

} // namespace

std::string_view CeBonPDF::sTrimmed(const SLine& line) const
{
    std::string_view s = m_sPdf.substr(line.nStart, line.nEnd - line.nStart);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

bool CeBonPDF::ReadLine(SLine& line) const
{
    // The next line starts after the current line's LF; lines holding only blanks or CR are
    // skipped.
    size_t nStart = line.nEnd < m_sPdf.size() ? line.nEnd + 1 : m_sPdf.size();
    while (nStart < m_sPdf.size())
    {
        const size_t nLF = m_sPdf.find('\n', nStart);
        SLine next{nStart, nLF == std::string_view::npos ? m_sPdf.size() : nLF};
        if (!sTrimmed(next).empty())
        {
            line = next;
            return true;
        }
        nStart = next.nEnd + 1;
    }
    return false;
}

bool CeBonPDF::ReadTo(const char* pText, SLine& line) const
{
    while (ReadLine(line))
        if (StartsWithNoCase(sTrimmed(line), pText))
            return true;
    return false;
}

bool CeBonPDF::ReadToExact(const char* pText, SLine& line) const
{
    while (ReadLine(line))
    {
        const std::string_view s = sTrimmed(line);
        if (s.size() == std::strlen(pText) && StartsWithNoCase(s, pText))
            return true;
    }
    return false;
}

bool CeBonPDF::ReadToEnd(const char* pText, SLine& line) const
{
    // The match is case-sensitive and at the trimmed end, as in "12 TL".
    while (ReadLine(line))
        if (sTrimmed(line).ends_with(pText))
            return true;
    return false;
}

bool CeBonPDF::CountLine(SLine& line, long long& nCount) const
{
    nCount = 0;
    while (ReadLine(line))
    {
        const std::string_view s = sTrimmed(line);
        if (s == "ET")
            return true;
        // Only a line that is exactly "T*" counts. If no "ET" follows, the result is false.
        if (s == "T*")
            ++nCount;
    }
    return false;
}

bool CeBonPDF::OptimizeAndStorePDF(unsigned char* pPdf, int nSize)
{
    if (pPdf == nullptr || nSize < 1)
        return SetLastError(eInvalidData, "OptimizeAndStorePDF nSize:%d", nSize);
    m_sPdf = std::string_view(reinterpret_cast<const char*>(pPdf), static_cast<size_t>(nSize));

    // The media box line: at the start or after an LF.
    SLine mediaBox;
    bool bFound = false;
    for (size_t nStart = 0; nStart < m_sPdf.size() && !bFound;)
    {
        const size_t nLF = m_sPdf.find('\n', nStart);
        mediaBox = {nStart, nLF == std::string_view::npos ? m_sPdf.size() : nLF};
        // The case-insensitive prefix test also matches "/MediaBox".
        bFound = StartsWithNoCase(m_sPdf.substr(nStart), kMediaBox);
        nStart = mediaBox.nEnd + 1;
    }
    if (!bFound)
        return SetLastError(eInvalidData, "/MEDIABOX nicht gefunden");
    SLine line = mediaBox;
    if (!ReadToExact("BT", line))
        return SetLastError(eInvalidData, "BT not found");
    if (!ReadToEnd("TL", line))
        return SetLastError(eInvalidData, "TL not found");
    // atoll reads the leading integer: "12 TL" gives 12, and "12.5 TL" also gives 12.
    const long long nLeading = std::atoll(std::string(sTrimmed(line)).c_str());
    if (!ReadToEnd("Td", line))
        return SetLastError(eInvalidData, "Td not found");
    const SLine textStart = line;
    long long nLines = 0;
    if (!CountLine(line, nLines))
        return SetLastError(eInvalidData, "CountLine ET not found");
    if (nLeading < 0)
        return SetLastError(eInvalidData, "TL %lld ung\xFCltig", nLeading);

    const long long nHeight = nLeading * nLines; // both below 2^31: no overflow in 64 bits
    const std::string_view sMediaBox = sTrimmed(mediaBox);
    const std::string_view sTd = sTrimmed(textStart);
    // Only the integer part of the start's x is kept: "10.000 500.000 Td" gives 10.
    const long long nX = std::atoll(std::string(sTd).c_str());
    std::string sNewMediaBox;
    std::string sNewTd;
    // Check both lines before changing either.
    if (sMediaBox.size() < kMediaBoxKept ||
        !Padded(sFormatC("%s %lld.", "/MediaBox [ 0 0 200", nHeight + 40), sMediaBox.size() - kMediaBoxKept,
                sNewMediaBox))
        return SetLastError(eInvalidData, "MediaBox zu kurz f\xFCr die H\xF6he %lld", nHeight + 40);
    // For "10.000 500.000 Td" (17 bytes) with height 100, "10 120." gets 7 zeros in a room of 14,
    // and " Td" stays.
    if (sTd.size() < kTdKept || !Padded(sFormatC("%lld %lld.", nX, nHeight + 20), sTd.size() - kTdKept, sNewTd))
        return SetLastError(eInvalidData, "Td zu kurz f\xFCr die Position %lld", nHeight + 20);
    // Each copy covers only the new text's length, so the kept tail of the line and all other
    // bytes stay in place.
    std::memcpy(pPdf + mediaBox.nStart, sNewMediaBox.data(), sNewMediaBox.size());
    std::memcpy(pPdf + textStart.nStart, sNewTd.data(), sNewTd.size());
    return true;
}
