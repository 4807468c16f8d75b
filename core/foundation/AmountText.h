// Display texts of amounts. Free functions, reentrant.
//
// Both write into the caller's buffer and return it. An amount whose text does not fit the
// buffer gives an empty text rather than a cut number (20 bytes hold every amount below
// 10^16).
#pragma once

#include <cstddef>

// Amount in currency units with two decimals and a decimal comma: 1234.5 -> "1234,50".
char* sBetrag(double dAmount, char* pBuffer, size_t nSize);
// Amount in cents shown in units with two decimals and a decimal point: 123456 -> "1234.56".
char* sDotBetrag(double dCents, char* pBuffer, size_t nSize);

template <size_t N>
char* sBetrag(double dAmount, char (&buffer)[N]) {
  return sBetrag(dAmount, buffer, N);
}
template <size_t N>
char* sDotBetrag(double dCents, char (&buffer)[N]) {
  return sDotBetrag(dCents, buffer, N);
}
