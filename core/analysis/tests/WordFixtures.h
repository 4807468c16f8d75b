// Words for the analysis tests, made the way the page loader makes them.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/analysis/OCRWord.h"

inline OCRWord MakeRecord(int nLeft, int nTop, int nRight, int nBottom) {
    OCRWord record{};
    record.nBaseline = static_cast<uint16_t>(nBottom);
    record.nLeft = static_cast<uint16_t>(nLeft);
    record.nRight = static_cast<uint16_t>(nRight);
    record.nWordFlag = kOCRWordFlag;
    record.nHeight = static_cast<uint8_t>(nBottom - nTop);
    return record;
}

inline COCRWord MakeWord(const char* szText, int nLeft, int nTop, int nRight, int nBottom) {
    COCRWord word;
    word.SetData(szText, MakeRecord(nLeft, nTop, nRight, nBottom));
    return word;
}
