// Dump texts of arrays and byte texts for the trace file, and CDumpBase, the base of classes that dump
// their contents at level 33333 (seen only at the highest trace levels). Reentrant.
#pragma once

#include <cstdint>

#include "core/foundation/String.h"

inline constexpr int kTraceLevelObjectDump = 33333;

// "%d;" per value (signed decimal), "EMPTY" for no values.
CString HelperIntArrayCountToString(const uint32_t* pValues, uint32_t nCount);
// The same with count = nSizeInBytes / 4.
CString HelperIntArraySizeOfToString(const uint32_t* pValues, uint32_t nSizeInBytes);
CString HelperWordArrayCountToString(const uint16_t* pValues, uint32_t nCount);
// "Len:%d ", then "%02X;" per byte, a blank and the text; "EMPTY" for null.
CString HelperStringByteArray(const char* szText);

class CDumpBase {
 public:
  CDumpBase() = default;
  virtual ~CDumpBase() = default;

  // "Object:%s %s Anz: %d"
  void DumpHeaderAnz(const char* szObject, const char* szText, int nCount) const;
  // "Object:%s %d %s"
  void DumpHeader(const char* szObject, int nNumber, const char* szText) const;
  // "Object:%s %s value: %s"
  void DumpHeader(const char* szObject, const char* szText, const char* szValue) const;
};
