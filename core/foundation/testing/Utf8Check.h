// Test and fuzz oracle: whether a text is a sequence of well-formed UTF-8 byte sequences (lead
// byte and its continuation bytes; overlong forms are not looked for). Header only.
#pragma once

inline bool IsValidUTF8(const char* s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        int n = *p < 0x80 ? 0 : (*p & 0xE0) == 0xC0 ? 1 : (*p & 0xF0) == 0xE0 ? 2 : (*p & 0xF8) == 0xF0 ? 3 : -1;
        if (n < 0)
            return false;
        ++p;
        for (; n > 0; --n, ++p)
            if ((*p & 0xC0) != 0x80)
                return false;
    }
    return true;
}
