// The metrics a PDF font dictionary needs of a TrueType font: glyph advances per character, the
// bounding box, ascent, descent and cap height, in 1/1000 of the font size. Reads the font's
// head, hhea, hmtx, OS/2 and cmap (format 4) tables; every offset is checked. Pure, any thread.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct STrueTypeMetrics
{
    int nBBox[4] = {};
    int nAscent = 0;
    int nDescent = 0;
    int nCapHeight = 0;
    // Advance of each code point below 0x10000 the cmap maps; 0 for unmapped.
    std::vector<uint16_t> advances;
    int nMissingWidth = 0; // advance of glyph 0

    // The advance of a Unicode character (the missing width when the font lacks it).
    int nWidth(char32_t c) const;
};

// False for data that is not a TrueType font with the tables above.
bool ReadTrueTypeMetrics(std::span<const unsigned char> font, STrueTypeMetrics& metrics);
