// Splits one recognised text into its words for the full-text feed: a text with blanks becomes one
// word per part (empty parts between two blanks included), each with a share of the box of
// (right - left) x 10 / length tenths of a pixel per character. Coordinates are taken as unsigned
// 16-bit values. True only when every word was added.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>

using AddWordFunction = std::function<bool(const char* szWord, uint16_t nLeft, uint16_t nTop, uint16_t nRight,
                                           uint16_t nBottom)>;

bool AddRecognisedText(const char* szText, int nLeft, int nTop, int nRight, int nBottom, const AddWordFunction& fnAdd);
