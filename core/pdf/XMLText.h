// Text replacement and entity decoding for XML values read without a parser. Pure, any thread.
#pragma once

#include <string>

// A copy of pText with every occurrence of pWhat (left to right, not overlapping, the search going
// on behind each replacement) replaced by pWith. An empty or null pWhat replaces nothing.
std::string Replace(const char* pText, const char* pWhat, const char* pWith);

// Decodes the five predefined XML entities; "&amp;" last, so "&amp;lt;" becomes "&lt;". Numeric
// character references stay as they are.
std::string Escape(const char* pText);
