// The readable name of a stored document for exports and the public documents folder: an
// optional date text and a blank, then the subject with every byte that is not a letter, digit,
// one of ".() -" or a German umlaut or ß replaced by "_", cut to fit the buffer.
#pragma once

#include <cstddef>
#include <string>

// szDate may be null (no date). The result plus its NUL fits nMaxLen; it never holds a path
// separator, is never empty, "." or ".." or only dots and blanks ("unkonwn" then), and is cut
// only between characters.
std::string ReadableFilename(const char* szDate, const char* szSubject, size_t nMaxLen);
