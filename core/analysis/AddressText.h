// Text helpers of the address analysis. Address texts are UTF-8; keyword tests run on upper-case
// Windows-1252 copies, in which every character is one byte. A position found in such a copy is a
// character count: CharOffsetUTF8 turns it into the byte offset in the UTF-8 text, so that cuts and
// replacements never split a UTF-8 sequence. Stateless; any thread may call.
#pragma once

#include <cstddef>
#include <string>

#include "core/foundation/String.h"

// The UTF-8 text as upper-case Windows-1252 (the conversion stops at a character without a
// single-byte form).
std::string sUpper1252(const char* szUTF8);
// The Windows-1252 text as UTF-8.
std::string sUTF8From1252(const char* sz1252);
// Byte offset of character nChars of the UTF-8 text; the text's length when it has fewer.
size_t CharOffsetUTF8(const char* szUTF8, size_t nChars);
// Number of UTF-8 characters.
size_t CharCountUTF8(const char* szUTF8);

// Trim sets of the address texts (UTF-8).
extern const char kNameTrimSet[];
extern const char kStreetTrimSet[];
extern const char kKeywordRestTrimSet[];
// Removes characters of the set from the end (then trailing blanks) until none is left to remove.
void TrimRightSet(CString& sText, const char* szSet);
// The same from the start.
void TrimLeftSet(CString& sText, const char* szSet);
// Appends the word, one blank apart from text already there.
void AppendWord(CString& sText, const char* szWord);
