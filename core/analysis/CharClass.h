// Byte classes of the page readers, by ASCII alone (std::isdigit would follow the locale and take
// no negative char).
#pragma once

#include <cstring>

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether c is one of the bytes of szSet (never the terminating NUL).
inline bool IsIn(char c, const char* szSet) { return c != '\0' && std::strchr(szSet, c) != nullptr; }
