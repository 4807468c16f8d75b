// Small pieces of PDF syntax shared by the writers: numbers that never carry a locale's decimal
// comma, literal strings, names, text strings and date stamps. Pure, any thread.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

// Appends a number with three decimals and a point ("12.500").
void AppendPDFNumber(std::string& sOut, double dValue);

// A literal string "(...)" of the bytes as they stand, with '(', ')', '\' and CR escaped.
std::string sPDFLiteral(std::string_view sBytes);

// A name "/..." for any byte text: bytes outside the printable ASCII range and the delimiters are
// written as #xx, so localised key names stay valid names.
std::string sPDFName(std::string_view sBytes);

// Decodes the UTF-8 character at i and moves i behind it; malformed input gives U+FFFD.
char32_t DecodeUTF8(std::string_view sUTF8, size_t& i);

// The bytes of a PDF text string for UTF-8 text: ASCII stays as it is (a subset of every PDF text
// encoding); anything else becomes UTF-16BE with its byte order mark, so that every character
// survives and document information matches the metadata. Invalid UTF-8 turns into U+FFFD.
std::string sPDFTextStringBytes(std::string_view sUTF8);

// The bytes of UTF-8 text in the single-byte PDF text encoding (PDFDocEncoding): ASCII, Latin-1
// and the typographic characters it has; any other character becomes '?'.
std::string sPDFDocEncodingBytes(std::string_view sUTF8);

// The creation stamps of a file: "D:YYYYMMDDHHmmSS+hh'mm'" and "YYYY-MM-DDTHH:mm:SS+hh:mm" for
// the same instant. nUtcOffsetSeconds is local time minus UTC; the sign is '+' only when local
// time is ahead of UTC.
struct SPDFDates
{
    std::string sPDF;
    std::string sISO;
};
SPDFDates MakePDFDates(const std::tm& local, long nUtcOffsetSeconds);

// The XML text of a value: '&', '<', '>' and '"' as entities.
std::string sXMLEscaped(std::string_view sText);
