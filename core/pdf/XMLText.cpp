/*
 * Builds new strings by literal substring replacement; the entity decoder chains five
 * replacements, each applied to the previous result.
 */
#include "core/pdf/XMLText.h"

#include <cstring>

std::string Replace(const char* pText, const char* pWhat, const char* pWith)
{
    if (pText == nullptr)
        return {};
    std::string sOut(pText);
    if (pWhat == nullptr || *pWhat == '\0')
        return sOut;
    const size_t nWhat = std::strlen(pWhat);
    const std::string sWith = pWith != nullptr ? pWith : "";
    for (size_t nPos = sOut.find(pWhat); nPos != std::string::npos; nPos = sOut.find(pWhat, nPos))
    {
        sOut.replace(nPos, nWhat, sWith);
        // Skipping the inserted text keeps it from being searched again: Replace("aa", "a", "aa")
        // ends with "aaaa".
        nPos += sWith.size();
    }
    return sOut;
}

std::string Escape(const char* pText)
{
    std::string s = Replace(pText, "&quot;", "\"");
    s = Replace(s.c_str(), "&apos;", "'");
    s = Replace(s.c_str(), "&lt;", "<");
    s = Replace(s.c_str(), "&gt;", ">");
    return Replace(s.c_str(), "&amp;", "&");
}
