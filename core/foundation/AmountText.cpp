#include "core/foundation/AmountText.h"

#include "core/foundation/Format.h"

namespace {

// "%.2f" in the C locale, then the decimal point replaced by the wanted character.
char* FormatTwoDecimals(double dValue, char* pBuffer, size_t nSize, char chDecimal) {
  if (pBuffer == nullptr || nSize == 0) return pBuffer;
  int nLen = FormatC(pBuffer, nSize, "%.2f", dValue);
  if (nLen < 0 || static_cast<size_t>(nLen) >= nSize) {
    pBuffer[0] = 0;
    return pBuffer;
  }
  if (nLen >= 3 && pBuffer[nLen - 3] == '.') pBuffer[nLen - 3] = chDecimal;
  return pBuffer;
}

}  // namespace

char* sBetrag(double dAmount, char* pBuffer, size_t nSize) { return FormatTwoDecimals(dAmount, pBuffer, nSize, ','); }

char* sDotBetrag(double dCents, char* pBuffer, size_t nSize) {
  return FormatTwoDecimals(dCents / 100.0, pBuffer, nSize, '.');
}
