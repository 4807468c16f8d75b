/*
 * Implements the address text helpers. CString does the conversions between UTF-8 and upper-case
 * Windows-1252. The offset and count functions walk UTF-8 bytes by recognising continuation bytes,
 * and the trim and append helpers edit a CString in place.
 */
#include "core/analysis/AddressText.h"

#include <cstring>

// The street set is the name set without '.', and the keyword-rest set is the name set plus ':'.
const char kNameTrimSet[] = "/',;\xE2\x80\xA2\xC2\xB7.-\xE2\x80\x93\xE2\x80\x94\xC2\xBB\xC2\xAB`|*";
const char kStreetTrimSet[] = "/',;\xE2\x80\xA2\xC2\xB7-\xE2\x80\x93\xE2\x80\x94\xC2\xBB\xC2\xAB`|*";
const char kKeywordRestTrimSet[] = "/',;\xE2\x80\xA2\xC2\xB7.-\xE2\x80\x93\xE2\x80\x94\xC2\xBB\xC2\xAB`|*:";

std::string sUpper1252(const char* szUTF8) {
    CString s;
    s.SetUTF8Value(szUTF8 ? szUTF8 : "");
    s.ToUpperANSI();
    return s.c_str();
}

std::string sUTF8From1252(const char* sz1252) {
    CString s;
    s.ConvertToUTF8(sz1252 ? sz1252 : "");
    return s.c_str();
}

namespace {

// Continuation bytes have the form 10xxxxxx and ASCII and lead bytes do not, so counting the other
// bytes counts characters.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

size_t CharOffsetUTF8(const char* szUTF8, size_t nChars) {
    size_t i = 0;
    // Each round passes one lead byte and its continuation bytes. In "Aüb" (4 bytes), character 2
    // starts at byte 3.
    for (size_t n = 0; szUTF8[i] && n < nChars; ++n) {
        ++i;
        while (szUTF8[i] && IsContinuation(static_cast<unsigned char>(szUTF8[i])))
            ++i;
    }
    return i;
}

size_t CharCountUTF8(const char* szUTF8) {
    size_t n = 0;
    for (const char* s = szUTF8; *s; ++s)
        if (!IsContinuation(static_cast<unsigned char>(*s)))
            ++n;
    return n;
}

void TrimRightSet(CString& sText, const char* szSet) {
    sText.Trim();
    while (!sText.IsEmpty() && sText.TrimRightUTF8(szSet)) {
    }
}

void TrimLeftSet(CString& sText, const char* szSet) {
    sText.Trim();
    while (!sText.IsEmpty() && sText.TrimLeftUTF8(szSet)) {
    }
}

void AppendWord(CString& sText, const char* szWord) {
    if (!szWord || !*szWord)
        return;
    if (!sText.IsEmpty())
        sText.Append(" ");
    sText.Append(szWord);
}
