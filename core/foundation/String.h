// CString: the core's owned, NUL-terminated byte string (cp1252 inside the core, UTF-8 at the host
// border) with the conversions between the two. Not thread-safe: one thread uses an object at a time.
// Out of memory is reported by exception (std::bad_alloc, or std::runtime_error from Append) after a
// trace line; every other failure is a false result.
#pragma once

#include <cstdint>
#include <cstring>
#include <new>

#include "core/foundation/Tracer.h"

class CString {
 public:
  // The value is never null after construction (an empty value is one NUL byte).
  CString();
  CString(const char* szText);  // null gives an empty value
  CString(const char* pBytes, uint32_t nCount);
  CString(const CString& other);
  CString(CString&& other) noexcept;
  ~CString();

  CString& operator=(const char* szText);
  CString& operator=(const CString& other);

  const char* c_str() const { return m_pData; }
  operator const char*() const { return m_pData; }
  // For in-place edits of at most GetLength() bytes; call Resize() after shortening with a NUL.
  char* GetBuffer() { return m_pData; }
  uint32_t GetLength() const { return m_nSize; }
  uint32_t GetAllocSize() const { return m_nAllocSize; }
  bool IsEmpty() const { return m_nSize == 0; }

  // Frees the bytes; the value is null until a value is set again.
  void Free();
  // Frees the value and allocates n + 1 zeroed bytes (length 0); true.
  bool Alloc(uint32_t n);
  // Replaces the value; null gives an empty value. Reallocates only when the allocation is too small.
  void SetValue(const char* szText);
  // Appends; an empty or null text changes nothing.
  void Append(const char* szText);
  // Appends the first nCount bytes; a NUL among them ends the copy.
  void Append(const char* pBytes, uint32_t nCount);
  // Cuts to n bytes when n is below the length.
  void Left(uint32_t n);
  // Sets one byte below the length; false (and a level-3 trace) otherwise.
  bool SetAt(uint32_t nIndex, char c);
  // Recomputes the length from the terminator.
  void Resize();
  // Hands the value to other (which must hold none) and becomes null.
  void MoveDataTo(CString& other);
  // A copy of the value for the host, freed with ExternDataFree; null when the value is null.
  char* ExternData() const;

  // Replaces every byte a by b; the byte 0 is never replaced.
  void Replace(char a, char b);
  // Removes every byte c; true when one was removed.
  bool RemoveChar(char c);
  // Removes leading and trailing blanks (0x20 only).
  void Trim();
  // Removes the last byte when it is one of szSet's bytes; true when removed.
  bool TrimRight(const char* szSet);
  // Removes the last UTF-8 character when szSet contains it, then trailing blanks; true when removed.
  bool TrimRightUTF8(const char* szSet);
  // Removes the first UTF-8 character when szSet contains it, then the blanks after it.
  bool TrimLeftUTF8(const char* szSet);

  // Case of UTF-8 text: ASCII letters and the two-byte Latin-1 letters; other characters stay.
  void ToUpper();
  void ToLower();
  void ToUpper(const char* szText);
  // Single-byte text: ASCII letters, and the bytes E0–FF lowered by 0x20.
  void ToUpperANSI();
  // Whether this (already upper-case) value equals szText upper-cased.
  bool IsEqualUpper(const char* szText) const;

  // Sets the value to the cp1252 text converted to UTF-8; null converts the own value.
  void ConvertToUTF8(const char* szText = nullptr);
  // Sets the value to the UTF-8 text converted to cp1252; false (keeping the part converted so far)
  // when a character has no single-byte form or a sequence is cut short.
  bool SetUTF8Value(const char* szText);
  // Sets the value to the text with JSON backslash escapes; null converts the own value.
  void ConvertToJsonEscaped(const char* szText = nullptr);

  // Byte form: u32 length (little-endian), then the bytes without terminator. TSerializer is a
  // CErrorHandler with bool Write(const void*, uint32_t), bool Read(void*, n) (false with its error
  // set) and uint64_t nBytesLeft(); a template, so strings do not depend on the serializer's library.
  template <class TSerializer>
  bool Save(TSerializer& serializer) const;
  // A length beyond the bytes left is error 7 (on the serializer) before anything is allocated.
  template <class TSerializer>
  bool Load(TSerializer& serializer);

 private:
  // Makes room for nLength bytes plus terminator; throws after a trace when memory runs out.
  void Reserve(uint32_t nLength, const char* szWho);
  void Assign(const char* pBytes, uint32_t nCount);

  char* m_pData = nullptr;
  uint32_t m_nSize = 0;
  uint32_t m_nAllocSize = 0;
};

// The bytes JSON writes escaped and, at the same index, the letter written behind the backslash.
inline constexpr char JsonCharToEscaped[] = {'\b', '\f', '\n', '\r', '\t', '"', '\\', '/'};
inline constexpr char JsonCharEscaped[] = {'b', 'f', 'n', 'r', 't', '"', '\\', '/'};
// The escape letter of a byte (JsonCharEscaped for a byte of JsonCharToEscaped), or 0.
char JsonEscapeLetter(char c);

namespace string_detail {
inline void StoreLE32(uint32_t n, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(n >> (8 * i));
}
inline uint32_t LoadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
}  // namespace string_detail

template <class TSerializer>
bool CString::Save(TSerializer& serializer) const {
  uint8_t len[4];
  string_detail::StoreLE32(m_nSize, len);
  if (!serializer.Write(len, 4)) return false;
  return m_nSize == 0 || serializer.Write(m_pData, m_nSize);
}

template <class TSerializer>
bool CString::Load(TSerializer& serializer) {
  uint8_t len[4] = {};
  if (!serializer.Read(len, 4)) return false;
  uint32_t nLength = string_detail::LoadLE32(len);
  uint64_t nLeft = serializer.nBytesLeft();
  if (nLength > nLeft || nLength == UINT32_MAX)
    return serializer.SetLastError(7, "CString::Load Len:%u > %llu left", nLength, static_cast<unsigned long long>(nLeft));
  try {
    Reserve(nLength, "CString::Alloc");
  } catch (const std::bad_alloc&) {
    return serializer.SetLastError(10, "CString::Load malloc failed Len:%u", nLength);
  }
  if (nLength > 0 && !serializer.Read(m_pData, nLength)) {
    SetValue("");
    return false;
  }
  m_nSize = nLength;
  m_pData[m_nSize] = '\0';
  return true;
}
