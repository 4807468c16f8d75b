// printf-style formatting in the C locale, whatever locale the host process runs under, so numbers in
// files, traces and JSON read the same on every device. Thread-safe.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

// Same contract as vsnprintf: writes at most nSize bytes including the terminator and returns the
// length the full text would have, or a negative value on a formatting error.
int VFormatC(char* pBuffer, size_t nSize, const char* szFormat, va_list args)
    __attribute__((format(printf, 3, 0)));
int FormatC(char* pBuffer, size_t nSize, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));

// The whole formatted text; empty on a formatting error.
std::string sVFormatC(const char* szFormat, va_list args) __attribute__((format(printf, 1, 0)));
std::string sFormatC(const char* szFormat, ...) __attribute__((format(printf, 1, 2)));
