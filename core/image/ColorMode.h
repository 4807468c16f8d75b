// The colour record of a page: which colour mode its edited version shows, contrast, brightness
// and how many quarter turns its cut image is turned. Passed by pointer across the flat interface
// and mirrored in the page-file header (PageFileFormat.h). A plain value type.
#pragma once

#include <cstdint>

// Colour modes of a page (int16 in records and page files).
enum enColorMode : int32_t {
  eColorModeAuto = 0,
  eColorModeGray = 1,
  eColorModeBlackWhite = 2,  // stored as G4 TIFF data
  eColorModeOriginal = 3,
  eColorModeText = 4,
  eColorModeAuto2 = 5,
  eColorModeNativePDF = 6,    // the page file holds a native PDF document, no image
  eColorModeNativeOther = 7,  // the page file holds another native document, no image
  eColorModeIllustration = 8,
  eColorModePhoto = 9,
};

struct ColorMode {
  int16_t nColorMode = eColorModeOriginal;
  uint16_t nContrast = 100;    // 100 = unchanged
  uint16_t nBrightness = 100;  // 100 = unchanged
  int8_t nDirection = 0;       // quarter turns clockwise, 0..3
};

// Kind of a page's content: 0 scanned page, 1 native PDF, 2 other native document.
enum enDocumentType : int32_t {
  eDocumentTypeScan = 0,
  eDocumentTypePDF = 1,
  eDocumentTypeOther = 2,
};
