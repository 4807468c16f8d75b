// COCRWord: one recognised word of a page with its text, upper-case text, box, base line,
// character height, character counters and the flag that marks it as used up by an analysis step.
// Made from the 12-byte OCRWord records of a page text by the page loader, which keeps the words
// in reading order. Plain class; one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "core/foundation/Rect.h"
#include "core/foundation/String.h"
#include "core/store/OCRTextePageFormat.h"

class CLogger;

class COCRWord {
public:
    int32_t nDigits = 0;     // "0" to "9" in sTextUpper
    int32_t nLetters = 0;    // "A" to "Z" and the bytes of Ä, Ö, Ü, ß in sTextUpper
    CRect rect;              // bottom = base line, top = base line - character height
    CString sText;           // as delivered by the page text (UTF-8)
    CString sTextUpper;      // sText as Windows-1252, upper-cased; keyword comparisons use it
    int32_t nReserved1 = 0;
    int32_t nReserved2 = 0;
    int32_t nBaseline = 0;
    int32_t nHeight = 0;     // character height
    int32_t nNonDigits = 0;  // bytes of sTextUpper that are not digits, letters included
    uint8_t bRemoved = 0;    // used up by an analysis step
    int32_t nReserved3 = 0;
    int32_t nReserved4 = 0;
    int32_t nReserved5 = 0;

    COCRWord() = default;
    COCRWord(const COCRWord& other) = default;
    COCRWord& operator=(const COCRWord& other) = default;

    // Takes sText as it stands (it may be a part of the record's text) and the record's geometry;
    // rebuilds the upper-case text and the counters.
    void SetData(const char* szText, const OCRWord& record);
    // Like SetData, but the upper-case text keeps its value and the three counters become 0.
    void SetDataBaseeOnly(const char* szText, const OCRWord& record);
    // Hands both texts to dst (this word's texts become empty) and copies every other field.
    void MoveDataTo(COCRWord& dst);
    // Rebuilds the upper-case text and the counters after sText was changed; geometry stays.
    void UpdateValues();
    // Joins other's texts behind this word's (no separator), sums the counters and takes other's
    // right edge; top, bottom, base line and height stay.
    void Append(const COCRWord& other);
    // 0 when neither edge of this word lies within other's horizontal span (bounds included);
    // otherwise this base line minus other's, with 1 in place of 0.
    int overFlowCols(const COCRWord& other) const;
    // With bToTheRight: this right edge - 10 >= other's left; else this left <= other's right - 10.
    bool IsOverFlowCols(const COCRWord& other, bool bToTheRight) const;
    // The line pitch expected for the character height: nHeight * 15 / 10.
    int nLineHeight() const { return nHeight * 15 / 10; }
    // Releases both texts; the numbers stay.
    void Free();
    // "%4d;%4d;%4d;%4d;%4d;%2d;%s": base line, box, height, text (at most 1023 bytes).
    std::string sDump() const;
    void Dump(CLogger& logger) const;

private:
    void SetGeometry(const OCRWord& record);
};

// A word record with a sort mark, the working record of the page loader's earlier reading-order
// builder: the eight fields of OCRWord in their order and widths, then the mark (0 unsorted).
struct COCRWord2 {
    uint16_t nBaseline;
    uint16_t nLeft;
    uint16_t nRight;
    uint16_t nTextOffset;
    uint8_t nTextLen;
    uint8_t nWordFlag;
    uint8_t nHeight;
    uint8_t nReserved;
    uint16_t nSortMark = 0;

    explicit COCRWord2(const OCRWord& record)
        : nBaseline(record.nBaseline), nLeft(record.nLeft), nRight(record.nRight), nTextOffset(record.nTextOffset),
          nTextLen(record.nTextLen), nWordFlag(record.nWordFlag), nHeight(record.nHeight),
          nReserved(record.nReserved) {}
};
