/*
 * Splits a recognised text at each blank, spreads the box's width over its characters in tenths of
 * a pixel, and passes each word with its share to fnAdd; a text without blanks goes through whole.
 */
#include "core/interface/RecognisedText.h"

#include <string>

bool AddRecognisedText(const char* szText, int nLeft, int nTop, int nRight, int nBottom, const AddWordFunction& fnAdd) {
  const uint16_t nLeft16 = static_cast<uint16_t>(nLeft);
  const uint16_t nTop16 = static_cast<uint16_t>(nTop);
  const uint16_t nRight16 = static_cast<uint16_t>(nRight);
  const uint16_t nBottom16 = static_cast<uint16_t>(nBottom);
  const char* szWhole = szText ? szText : "";
  if (std::strchr(szWhole, ' ') == nullptr) return fnAdd(szWhole, nLeft16, nTop16, nRight16, nBottom16);

  const int64_t nLength = static_cast<int64_t>(std::strlen(szWhole));
  // Example: a box from 100 to 200 with "ab cd" (5 chars) gives 100*10/5 = 200 tenths per char.
  // "ab" then spans 100 to 140, and the next word starts at 100+200*3/10 = 160 and ends at 200.
  const int64_t nTenthsPerChar = (static_cast<int64_t>(nRight16) - nLeft16) * 10 / nLength;
  int64_t nX = nLeft16;
  bool bAll = true;
  const char* pStart = szWhole;
  for (;;) {
    const char* pBlank = std::strchr(pStart, ' ');
    const size_t nPart = pBlank ? static_cast<size_t>(pBlank - pStart) : std::strlen(pStart);
    const std::string sWord(pStart, nPart);
    const int64_t n = static_cast<int64_t>(nPart);
    const int64_t nWordRight = nX + nTenthsPerChar * n / 10;
    // Every word is added even after a failure: bAll stands on the right, so fnAdd is never
    // short-circuited.
    bAll = fnAdd(sWord.c_str(), static_cast<uint16_t>(nX), nTop16, static_cast<uint16_t>(nWordRight), nBottom16) && bAll;
    nX += nTenthsPerChar * (n + 1) / 10;
    if (pBlank == nullptr) break;
    pStart = pBlank + 1;
  }
  return bAll;
}
