/*
 * Formats values into PDF and XMP syntax: fixed-point numbers, literal strings, names, text
 * strings as ASCII or UTF-16BE with a byte order mark, PDFDocEncoding, dates and XML-escaped text.
 * Every UTF-8 input goes through NextCodePoint, which turns malformed sequences into U+FFFD
 * instead of failing. The functions keep no state.
 */
#include "core/pdf/PDFSyntax.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>

void AppendPDFNumber(std::string& sOut, double dValue)
{
    char buffer[64];
    // Three decimals in fixed notation, independent of locale: 1.5 becomes "1.500".
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), dValue, std::chars_format::fixed, 3);
    sOut.append(buffer, result.ptr);
}

std::string sPDFLiteral(std::string_view sBytes)
{
    std::string sOut;
    sOut.reserve(sBytes.size() + 2);
    sOut += '(';
    for (char c : sBytes)
    {
        // Parentheses and backslash get a backslash so that the string's end and escapes stay
        // unambiguous.
        if (c == '(' || c == ')' || c == '\\')
            sOut += '\\';
        else if (c == '\r')
        {
            // A raw CR would be read back as a line feed.
            sOut += "\\r";
            continue;
        }
        sOut += c;
    }
    sOut += ')';
    return sOut;
}

std::string sPDFName(std::string_view sBytes)
{
    static constexpr std::string_view kDelimiters = "()<>[]{}/%#";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string sOut = "/";
    for (char c : sBytes)
    {
        const unsigned char b = static_cast<unsigned char>(c);
        // Bytes outside 0x21..0x7E and delimiters are written as #XX, so a space becomes "#20" and
        // '#' becomes "#23".
        if (b < 0x21 || b > 0x7E || kDelimiters.find(c) != std::string_view::npos)
        {
            sOut += '#';
            sOut += kHex[b >> 4];
            sOut += kHex[b & 0xF];
        }
        else
            sOut += c;
    }
    return sOut;
}

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at i (advancing i); malformed input gives U+FFFD.
char32_t NextCodePoint(std::string_view s, size_t& i)
{
    const unsigned char b = static_cast<unsigned char>(s[i++]);
    if (b < 0x80)
        return b;
    int nMore = 0;
    char32_t cp = 0;
    if ((b & 0xE0) == 0xC0)
    {
        nMore = 1;
        cp = b & 0x1F;
    }
    else if ((b & 0xF0) == 0xE0)
    {
        nMore = 2;
        cp = b & 0x0F;
    }
    else if ((b & 0xF8) == 0xF0)
    {
        nMore = 3;
        cp = b & 0x07;
    }
    else
        return kReplacement;
    for (int k = 0; k < nMore; ++k)
    {
        // On a bad continuation byte, i stays on that byte, so it is decoded on its own next.
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80)
            return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms, surrogates and values above U+10FFFF are rejected. For example, C0 80
    // decodes to 0, which is below 0x80, so it becomes U+FFFD.
    if (cp < kMinimum[nMore] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return kReplacement;
    return cp;
}

void AppendUTF16BE(std::string& sOut, char32_t unit)
{
    sOut += static_cast<char>(unit >> 8);
    sOut += static_cast<char>(unit & 0xFF);
}

} // namespace

char32_t DecodeUTF8(std::string_view sUTF8, size_t& i)
{
    return NextCodePoint(sUTF8, i);
}

std::string sPDFTextStringBytes(std::string_view sUTF8)
{
    bool bAscii = true;
    for (char c : sUTF8)
        bAscii = bAscii && static_cast<unsigned char>(c) < 0x80;
    // Pure ASCII is returned unchanged; anything else becomes UTF-16BE with a byte order mark.
    if (bAscii)
        return std::string(sUTF8);

    std::string sOut = "\xFE\xFF";
    for (size_t i = 0; i < sUTF8.size();)
    {
        const char32_t cp = NextCodePoint(sUTF8, i);
        if (cp >= 0x10000)
        {
            // Characters above the BMP become a surrogate pair: U+1F600 gives v = 0xF600, then
            // 0xD83D and 0xDE00.
            const char32_t v = cp - 0x10000;
            AppendUTF16BE(sOut, 0xD800 + (v >> 10));
            AppendUTF16BE(sOut, 0xDC00 + (v & 0x3FF));
        }
        else
            AppendUTF16BE(sOut, cp);
    }
    return sOut;
}

std::string sPDFDocEncodingBytes(std::string_view sUTF8)
{
    // Characters of the range 0x80..0xA0, by their code in that encoding.
    static constexpr char32_t kSpecials[] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
        0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
        0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0xFFFD, 0x20AC,
    };
    std::string sOut;
    for (size_t i = 0; i < sUTF8.size();)
    {
        const char32_t cp = NextCodePoint(sUTF8, i);
        // These characters have the same code in PDFDocEncoding as in Unicode. The soft hyphen
        // 0xAD is excluded and ends up as '?'.
        if ((cp >= 0x20 && cp < 0x7F) || cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0xA1 && cp <= 0xFF && cp != 0xAD))
        {
            sOut += static_cast<char>(cp);
            continue;
        }
        char cCode = '?';
        // A match in the table gives 0x80 plus its index, so U+2022 becomes 0x80 and U+20AC
        // becomes 0xA0. The table's U+FFFD entry is never matched, and anything unmatched is
        // written as '?'.
        for (size_t k = 0; k < sizeof(kSpecials) / sizeof(kSpecials[0]); ++k)
            if (kSpecials[k] == cp && cp != 0xFFFD)
                cCode = static_cast<char>(0x80 + k);
        sOut += cCode;
    }
    return sOut;
}

SPDFDates MakePDFDates(const std::tm& local, long nUtcOffsetSeconds)
{
    const char cSign = nUtcOffsetSeconds > 0 ? '+' : '-';
    // Real offsets stay within a day; the bound keeps the stamp's width fixed.
    const int nMinutes = static_cast<int>(std::labs(nUtcOffsetSeconds) / 60 % (24 * 60));
    const int nHours = nMinutes / 60;
    const int nRest = nMinutes % 60;
    // The year is kept to four digits for the same fixed width.
    const int nYear = (local.tm_year + 1900) % 10000;
    char sPdf[64];
    char sIso[64];
    std::snprintf(sPdf, sizeof(sPdf), "D:%04d%02d%02d%02d%02d%02d%c%02d'%02d'", nYear, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, cSign, nHours, nRest);
    std::snprintf(sIso, sizeof(sIso), "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", nYear, local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, cSign, nHours, nRest);
    return {sPdf, sIso};
}

std::string sXMLEscaped(std::string_view sText)
{
    std::string sOut;
    sOut.reserve(sText.size());
    for (char c : sText)
    {
        // Only &, <, > and " are replaced; every other byte, including non-ASCII UTF-8, is copied
        // as is.
        switch (c)
        {
        case '&': sOut += "&amp;"; break;
        case '<': sOut += "&lt;"; break;
        case '>': sOut += "&gt;"; break;
        case '"': sOut += "&quot;"; break;
        default: sOut += c;
        }
    }
    return sOut;
}
