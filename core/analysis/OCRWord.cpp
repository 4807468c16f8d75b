/*
 * Fills and keeps up one recognised word. SetData copies the text, then UpdateValues rebuilds the
 * upper-case copy and the digit, letter and non-digit counters, and SetGeometry takes the box,
 * base line and height from the page record. Append joins a following word into this one, and the
 * two overlap tests compare horizontal spans and base lines. MoveDataTo and Free hand the texts
 * over and release them, and sDump gives the one-line form that Dump logs.
 */
#include "core/analysis/OCRWord.h"

#include <cstdio>

#include "core/foundation/Logger.h"

namespace {

// Counts A to Z and the four listed single bytes of the upper-cased text toward nLetters.
bool IsCountedLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || c == 0xC4 || c == 0xD6 || c == 0xDC || c == 0xDF;
}

}  // namespace

void COCRWord::SetData(const char* szText, const OCRWord& record) {
    sText = szText;
    UpdateValues();
    SetGeometry(record);
}

void COCRWord::SetDataBaseeOnly(const char* szText, const OCRWord& record) {
    sText = szText;
    nDigits = nLetters = nNonDigits = 0;
    SetGeometry(record);
}

void COCRWord::SetGeometry(const OCRWord& record) {
    rect.left = record.nLeft;
    rect.right = record.nRight;
    rect.bottom = record.nBaseline;
    rect.top = record.nBaseline - record.nHeight;
    nBaseline = record.nBaseline;
    nHeight = record.nHeight;
}

void COCRWord::UpdateValues() {
    // A character without a single-byte form ends the upper-case text there; that is intended.
    sTextUpper.SetUTF8Value(sText.c_str());
    sTextUpper.ToUpperANSI();
    nDigits = nLetters = nNonDigits = 0;
    // Every byte that is not a digit counts in nNonDigits, letters included. Example: "A1-" gives
    // 1 digit, 2 non-digits and 1 letter.
    for (const char* s = sTextUpper.c_str(); *s; ++s) {
        unsigned char c = static_cast<unsigned char>(*s);
        if (c >= '0' && c <= '9') {
            ++nDigits;
        } else {
            ++nNonDigits;
            if (IsCountedLetter(c))
                ++nLetters;
        }
    }
}

void COCRWord::Append(const COCRWord& other) {
    sText.Append(other.sText.c_str());
    sTextUpper.Append(other.sTextUpper.c_str());
    nDigits += other.nDigits;
    nLetters += other.nLetters;
    nNonDigits += other.nNonDigits;
    // Only the right edge moves; the left edge stays this word's.
    rect.right = other.rect.right;
}

int COCRWord::overFlowCols(const COCRWord& other) const {
    bool bLeftInside = rect.left >= other.rect.left && rect.left <= other.rect.right;
    bool bRightInside = rect.right >= other.rect.left && rect.right <= other.rect.right;
    if (!bLeftInside && !bRightInside)
        return 0;
    int nDiff = nBaseline - other.nBaseline;
    return nDiff == 0 ? 1 : nDiff;
}

bool COCRWord::IsOverFlowCols(const COCRWord& other, bool bToTheRight) const {
    // Example: right edge 110 and the other's left edge 100 give 100 >= 100, so true.
    if (bToTheRight)
        return rect.right - 10 >= other.rect.left;
    return rect.left <= other.rect.right - 10;
}

void COCRWord::MoveDataTo(COCRWord& dst) {
    // Without this guard, Free would clear the texts that were just assigned to themselves.
    if (&dst == this)
        return;
    dst = *this;
    Free();
}

void COCRWord::Free() {
    sText.SetValue("");
    sTextUpper.SetValue("");
}

std::string COCRWord::sDump() const {
    // snprintf cuts longer output to 1023 bytes plus the terminator.
    char szBuffer[1024];
    std::snprintf(szBuffer, sizeof szBuffer, "%4d;%4d;%4d;%4d;%4d;%2d;%s", nBaseline, rect.left, rect.top,
                  rect.right, rect.bottom, nHeight, sText.c_str());
    return szBuffer;
}

void COCRWord::Dump(CLogger& logger) const { logger.WriteLog("COCRWord;%s", sDump().c_str()); }
