// Glyph heights of the text layer's font (Arial metrics, hundredths of the font size) and the
// font size that makes a word as tall as its box on the page image. Pure, any thread.
#pragma once

#include <cstddef>

// Font size for a word of nHeightPx pixels at nDpi, from its single-byte (cp1252) text: the box
// spans the highest glyph top to the lowest glyph bottom of the word. Returns false when the text
// has no character from the blank upwards (nothing to measure; the word is then not written).
// A height of 0 gives size 0.
bool TextLayerFontSize(int nHeightPx, int nDpi, const unsigned char* pText, size_t nLen, double& dSize);
