#include "core/pdf/TextLayerMetrics.h"

namespace {

constexpr int kFirstCode = 32;

// Top of each glyph above the baseline for codes 32..254.
constexpr int anTop[] = {
    0, 95, 95, 95, 103, 96, 96, 95, 95, 95, 95, 78, 12, 40, 12, 95,
    95, 95, 95, 95, 94, 94, 95, 94, 95, 95, 69, 69, 79, 67, 79, 96,
    96, 95, 95, 96, 95, 95, 95, 96, 95, 95, 95, 95, 95, 95, 95, 96,
    95, 96, 95, 96, 95, 95, 95, 95, 95, 95, 95, 95, 95, 95, 97, -18,
    95, 70, 95, 70, 95, 70, 96, 70, 95, 95, 95, 95, 95, 70, 70, 70,
    70, 70, 70, 70, 93, 69, 69, 69, 69, 69, 69, 96, 95, 96, 57, 84,
    96, 84, 12, 96, 12, 12, 95, 95, 95, 96, 119, 65, 96, 84, 119, 84,
    84, 95, 95, 96, 96, 63, 41, 41, 95, 95, 96, 65, 70, 84, 96, 113,
    0, 69, 95, 96, 78, 95, 95, 96, 95, 96, 96, 65, 67, 40, 96, 110,
    96, 80, 96, 96, 94, 69, 95, 53, 0, 96, 96, 65, 96, 96, 96, 69,
    119, 119, 119, 115, 113, 115, 95, 96, 119, 119, 119, 113, 119, 119, 119, 113,
    95, 115, 119, 119, 119, 115, 113, 75, 97, 119, 119, 119, 113, 119, 95, 96,
    96, 96, 96, 92, 90, 103, 70, 70, 96, 96, 96, 90, 96, 96, 96, 90,
    95, 92, 96, 96, 96, 92, 90, 73, 74, 96, 96, 96, 90, 96, 95,
};

// Bottom of each glyph relative to the baseline (negative below it) for codes 32..255.
constexpr int anBaselineAbstand[] = {
    -1, 0, 61, 0, -13, -1, -1, 61, -26, -26, 55, 15, -20, 29, 0, 0,
    -1, 0, 0, -1, 0, -1, -1, 0, -1, -1, 0, -20, 16, 27, 16, 0,
    -28, 0, 0, -1, 0, 0, 0, -1, 0, 0, -1, 0, 0, 0, 0, -1,
    0, -7, 0, -1, 0, -1, 0, 0, 0, 0, 0, -26, 0, -26, 46, -26,
    77, -1, -1, -1, -1, -1, 0, -27, 0, 0, -27, 0, 0, 0, 0, -1,
    -26, -26, 0, -1, -1, -1, 0, 0, 0, -27, 0, -27, -30, -27, 33, 0,
    -1, 0, -20, -27, -20, 0, -22, -22, 77, -1, -1, 5, -1, 0, 0, 0,
    0, 63, 63, 64, 64, 30, 30, 30, 81, 41, -1, 5, -1, 0, 0, 0,
    -1, -26, -26, -1, 18, 0, -30, -27, 83, -1, 47, 5, 28, 29, -1, 102,
    60, 0, 47, 47, 76, -26, -27, 41, -28, 47, 47, 5, -3, -4, -3, -27,
    0, 0, 0, 0, 0, 0, 0, -28, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, -1, -1, -1, -1, -1, 19, -6, -1, -1, -1, -1, 0, 0, -1,
    -1, -1, -1, -1, -1, -1, -1, -28, -1, -1, -1, -1, 0, 0, 0, 0,
    -1, 0, -1, -1, -1, -1, -1, 24, -5, -1, -1, -1, -1, -27, -26, 0,
};

static_assert(sizeof(anTop) / sizeof(anTop[0]) == 223);
static_assert(sizeof(anBaselineAbstand) / sizeof(anBaselineAbstand[0]) == 224);

// The tables hold hundredths of the font size; 8400 rather than 7200 (= 72 pt * 100) makes the
// invisible glyphs a little taller than the box so that selections cover the printed word.
constexpr double kHeightScale = 8400.0;

} // namespace

bool TextLayerFontSize(int nHeightPx, int nDpi, const unsigned char* pText, size_t nLen, double& dSize)
{
    int nTop = -1000;
    int nBottom = 1000;
    bool bMeasured = false;
    for (size_t i = 0; i < nLen; ++i)
    {
        const int nCode = pText[i];
        if (nCode < kFirstCode)
            continue;
        const int nIndex = nCode - kFirstCode;
        // Code 255 has no top entry; it does not raise the word's top.
        const int nGlyphTop = nIndex < static_cast<int>(sizeof(anTop) / sizeof(anTop[0])) ? anTop[nIndex] : 0;
        if (nGlyphTop > nTop)
            nTop = nGlyphTop;
        if (anBaselineAbstand[nIndex] < nBottom)
            nBottom = anBaselineAbstand[nIndex];
        bMeasured = true;
    }
    // A blank alone spans 0 - (-1); a glyph set with no extent cannot give a size.
    if (!bMeasured || nTop - nBottom <= 0 || nDpi <= 0)
        return false;
    dSize = nHeightPx * kHeightScale / nDpi / (nTop - nBottom);
    return true;
}
