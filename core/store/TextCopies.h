// Copies of texts that the store's parts make alike: upper-cased by the core's case rule (the keys of
// lists, tags and templates are compared upper-case), trimmed, and handed to the host in its own memory.
#pragma once

#include <cstring>
#include <string>

#include "core/foundation/TextUtils.h"

inline std::string sUpper(std::string s) {
    ToUpper(s.data());
    s.resize(std::strlen(s.c_str()));
    return s;
}

// A null text is empty.
inline std::string sUpper(const char* sz) { return sUpper(std::string(sz ? sz : "")); }

// The text without leading and trailing blanks.
inline std::string sTrimmedBlanks(const std::string& s) {
    const size_t nFirst = s.find_first_not_of(' ');
    if (nFirst == std::string::npos) return {};
    return s.substr(nFirst, s.find_last_not_of(' ') - nFirst + 1);
}

// A null text is empty.
inline std::string sTrimmedBlanks(const char* sz) { return sTrimmedBlanks(std::string(sz ? sz : "")); }

// A copy the host frees with ExternDataFree; null when memory runs out.
inline char* ExternCopy(const std::string& s) {
    auto* p = static_cast<char*>(ExternDataAlloc(s.size() + 1));
    if (p) std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}
