#include "core/store/ReadableFilename.h"

#include <cstring>

#include "core/foundation/Tracer.h"

namespace {

constexpr char kValidFilenameChar[] = ".() -";
// Second bytes of ä ö ü Ä Ö Ü ß after the lead 0xC3.
constexpr unsigned char kValidUmlaute[] = {0xA4, 0xB6, 0xBC, 0x84, 0x96, 0x9C, 0x9F};
constexpr char kUnknownPart[] = "unkonwn";

bool IsKeptByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
           (c != '\0' && std::strchr(kValidFilenameChar, c) != nullptr);
}

bool IsUmlaut(unsigned char c) {
    for (unsigned char u : kValidUmlaute)
        if (u == c) return true;
    return false;
}

// Appends the subject; returns the cleaned text, in which every character is one byte or a kept
// two-byte umlaut.
std::string CleanSubject(const char* szSubject) {
    std::string s;
    const auto* p = reinterpret_cast<const unsigned char*>(szSubject ? szSubject : "");
    for (; *p; ++p) {
        if (IsKeptByte(*p)) {
            s.push_back(static_cast<char>(*p));
        } else if (*p == 0xC3 && p[1] != 0) {
            if (IsUmlaut(p[1])) {
                s.push_back(static_cast<char>(p[0]));
                s.push_back(static_cast<char>(p[1]));
            } else {
                Tracer().Write(41, "GetReadableDocFilename invalid C3 char:%X", p[1]);
                s.push_back('_');
            }
            ++p;
        } else {
            s.push_back('_');
        }
    }
    return s;
}

bool OnlyDotsAndBlanks(const std::string& s) { return s.find_first_not_of(". ") == std::string::npos; }

}  // namespace

std::string ReadableFilename(const char* szDate, const char* szSubject, size_t nMaxLen) {
    if (nMaxLen == 0) return "";
    std::string sName;
    if (szDate && *szDate) {
        sName = szDate;
        sName += ' ';
    }
    sName += CleanSubject(szSubject);
    if (sName.size() >= nMaxLen) {
        size_t nCut = nMaxLen - 1;
        // The only multi-byte characters left are umlauts: never keep the lead without its pair.
        if (nCut > 0 && static_cast<unsigned char>(sName[nCut - 1]) == 0xC3) --nCut;
        sName.resize(nCut);
    }
    if (OnlyDotsAndBlanks(sName)) sName = std::string(kUnknownPart).substr(0, nMaxLen - 1);
    return sName;
}
