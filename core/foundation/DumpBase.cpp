/*
 * Builds semicolon-separated text dumps of integer arrays and C strings for the trace, and writes
 * CDumpBase's one-line object headers at the object-dump trace level. Each helper formats one
 * element at a time into a small stack buffer and appends it to a CString. The header methods pass
 * every text through Safe, so the tracer never receives a null %s.
 */
#include "core/foundation/DumpBase.h"

#include <cstring>
#include <type_traits>

#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"

namespace {

const char* Safe(const char* sz) { return sz ? sz : ""; }

template <class T>
CString JoinSigned(const T* pValues, uint32_t nCount) {
  // A null pointer and a zero count both give "EMPTY", so a missing array and an empty one read
  // alike.
  if (nCount == 0 || pValues == nullptr) return CString("EMPTY");
  CString result;
  // 16 bytes hold the longest value, "-2147483648;", plus its terminator.
  char szValue[16];
  for (uint32_t i = 0; i < nCount; ++i) {
    // Each value is read through the signed type of the same width, so a uint32_t of 0xFFFFFFFF
    // prints as "-1;".
    FormatC(szValue, sizeof(szValue), "%d;", static_cast<int>(static_cast<std::make_signed_t<T>>(pValues[i])));
    result.Append(szValue);
  }
  return result;
}

}  // namespace

CString HelperIntArrayCountToString(const uint32_t* pValues, uint32_t nCount) { return JoinSigned(pValues, nCount); }

CString HelperIntArraySizeOfToString(const uint32_t* pValues, uint32_t nSizeInBytes) {
  // Bytes beyond a multiple of four are dropped: 10 bytes give 2 values, and fewer than 4 bytes
  // give "EMPTY".
  return JoinSigned(pValues, nSizeInBytes / 4);
}

// Word values are shown as their unsigned number: a u16 is always positive as %d.
CString HelperWordArrayCountToString(const uint16_t* pValues, uint32_t nCount) {
  if (nCount == 0 || pValues == nullptr) return CString("EMPTY");
  CString result;
  char szValue[16];
  for (uint32_t i = 0; i < nCount; ++i) {
    FormatC(szValue, sizeof(szValue), "%d;", static_cast<int>(pValues[i]));
    result.Append(szValue);
  }
  return result;
}

CString HelperStringByteArray(const char* szText) {
  if (szText == nullptr) return CString("EMPTY");
  size_t nLen = std::strlen(szText);
  CString result(sFormatC("Len:%zu ", nLen).c_str());
  char szByte[8];
  for (size_t i = 0; i < nLen; ++i) {
    // The cast to uint8_t stops bytes above 0x7F from sign-extending, so each byte is exactly two
    // digits; "ab" gives "Len:2 61;62; ab".
    FormatC(szByte, sizeof(szByte), "%02X;", static_cast<uint8_t>(szText[i]));
    result.Append(szByte);
  }
  result.Append(" ");
  result.Append(szText);
  return result;
}

void CDumpBase::DumpHeaderAnz(const char* szObject, const char* szText, int nCount) const {
  Tracer().Write(kTraceLevelObjectDump, "Object:%s %s Anz: %d", Safe(szObject), Safe(szText), nCount);
}

void CDumpBase::DumpHeader(const char* szObject, int nNumber, const char* szText) const {
  Tracer().Write(kTraceLevelObjectDump, "Object:%s %d %s", Safe(szObject), nNumber, Safe(szText));
}

void CDumpBase::DumpHeader(const char* szObject, const char* szText, const char* szValue) const {
  Tracer().Write(kTraceLevelObjectDump, "Object:%s %s value: %s", Safe(szObject), Safe(szText), Safe(szValue));
}
