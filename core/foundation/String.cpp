/*
 * Implements CString, a byte string in a malloc buffer holding m_nSize bytes and a NUL terminator,
 * with m_nAllocSize counting that terminator too. Most growth goes through Reserve, which traces
 * and then throws std::bad_alloc. Assign and Append first copy a source that lies inside the
 * string's own buffer, because realloc may move that buffer before the copy reads it. The
 * conversions build their output in a separate CString, reserved ahead from a counting pass or
 * from the input length, and hand its buffer over with MoveDataTo. The case helpers treat bytes
 * below 0x80 as ASCII and step over longer sequences by their lead byte.
 */
#include "core/foundation/String.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <stdexcept>

#include "core/foundation/CaseRule.h"
#include "core/foundation/TextUtils.h"

namespace {

// UTF-8 forms of the cp1252 bytes 80–9F. The five without a character (81, 8D, 8F, 90, 9D) keep the
// code point of the same number, as Latin-1 does.
constexpr const char* kCp1252High[32] = {
    "\xE2\x82\xAC", "\xC2\x81",     "\xE2\x80\x9A", "\xC6\x92",     "\xE2\x80\x9E", "\xE2\x80\xA6",
    "\xE2\x80\xA0", "\xE2\x80\xA1", "\xCB\x86",     "\xE2\x80\xB0", "\xC5\xA0",     "\xE2\x80\xB9",
    "\xC5\x92",     "\xC2\x8D",     "\xC5\xBD",     "\xC2\x8F",     "\xC2\x90",     "\xE2\x80\x98",
    "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\xA2", "\xE2\x80\x93", "\xE2\x80\x94",
    "\xCB\x9C",     "\xE2\x84\xA2", "\xC5\xA1",     "\xE2\x80\xBA", "\xC5\x93",     "\xC2\x9D",
    "\xC5\xBE",     "\xC5\xB8"};

// Three-byte UTF-8 characters that have a cp1252 byte of their own.
struct SThreeByte {
  // b1 and b2 are the second and third byte after the lead byte 0xE2 checked in SetUTF8Value;
  // nCp1252 is the single byte that replaces the sequence.
  uint8_t b1, b2, nCp1252;
};
constexpr SThreeByte kThreeByte[] = {{0x80, 0x93, 0x96}, {0x80, 0x94, 0x97}, {0x80, 0x9E, 0x84},
                                     {0x80, 0xA2, 0x95}, {0x80, 0xA6, 0x85}, {0x82, 0xAC, 0x80}};

// Escape letter of a JSON-escaped byte, or 0 when the byte is copied as it is.
char JsonEscape(char c) {
  // Covers only these eight bytes; other control bytes are copied unchanged.
  switch (c) {
    case '\b': return 'b';
    case '\f': return 'f';
    case '\n': return 'n';
    case '\r': return 'r';
    case '\t': return 't';
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    default: return 0;
  }
}

// Whether p points into the nSize bytes at pBuffer (std::less orders unrelated pointers safely).
bool IsInside(const char* p, const char* pBuffer, uint32_t nSize) {
  std::less<const char*> before;
  // Half-open range: pBuffer + nSize itself counts as outside.
  return pBuffer != nullptr && !before(p, pBuffer) && before(p, pBuffer + nSize);
}

char LowerASCII(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

// Gives a default string an allocated empty buffer instead of a null pointer.
CString::CString() { Assign("", 0); }

CString::CString(const char* szText) { SetValue(szText); }

CString::CString(const char* pBytes, uint32_t nCount) {
  Reserve(nCount, "CString::Alloc");
  if (nCount) std::memcpy(m_pData, pBytes, nCount);
  m_nSize = nCount;
  m_pData[m_nSize] = '\0';
}

CString::CString(const CString& other) {
  if (other.m_pData == nullptr)
    Assign("", 0);
  else
    Assign(other.m_pData, other.m_nSize);
}

// Leaves other with a null buffer, which the copy constructor, assignment and Free all handle.
CString::CString(CString&& other) noexcept
    : m_pData(other.m_pData), m_nSize(other.m_nSize), m_nAllocSize(other.m_nAllocSize) {
  other.m_pData = nullptr;
  other.m_nSize = 0;
  other.m_nAllocSize = 0;
}

CString::~CString() { Free(); }

CString& CString::operator=(const char* szText) {
  SetValue(szText);
  return *this;
}

CString& CString::operator=(const CString& other) {
  if (this != &other) {
    if (other.m_pData == nullptr)
      Assign("", 0);
    else
      Assign(other.m_pData, other.m_nSize);
  }
  return *this;
}

void CString::Free() {
  std::free(m_pData);
  m_pData = nullptr;
  m_nSize = 0;
  m_nAllocSize = 0;
}

// Keeps the buffer when it already has room for nLength bytes plus the terminator. Otherwise it
// reallocates to exactly nLength + 1, keeping the content. Example: nLength 10 on an 11-byte
// buffer reallocates to 11, since 10 < 11 already fits.
void CString::Reserve(uint32_t nLength, const char* szWho) {
  if (nLength < m_nAllocSize && m_pData != nullptr) return;
  // nLength + 1 would wrap to 0, so this length is refused before realloc.
  if (nLength == UINT32_MAX) {
    Tracer().Write(3, "%s %u failed", szWho, nLength);
    throw std::bad_alloc();
  }
  char* pNew = static_cast<char*>(std::realloc(m_pData, nLength + 1));
  if (pNew == nullptr) {
    Tracer().Write(3, "%s %u failed", szWho, nLength + 1);
    throw std::bad_alloc();
  }
  // A freshly allocated buffer gets a terminator so it reads as empty until it is filled.
  if (m_pData == nullptr) pNew[0] = '\0';
  m_pData = pNew;
  m_nAllocSize = nLength + 1;
}

void CString::Assign(const char* pBytes, uint32_t nCount) {
  // Example: SetValue(c_str() + 2) would read from the old block after realloc moved it; the
  // temporary copy lies outside, so the recursive call takes the direct path.
  if (IsInside(pBytes, m_pData, m_nAllocSize)) {
    // Source inside our own buffer (e.g. SetValue(c_str() + n)): copy first.
    CString copy(pBytes, nCount);
    Assign(copy.m_pData, nCount);
    return;
  }
  Reserve(nCount, "CString::Alloc");
  if (nCount) std::memcpy(m_pData, pBytes, nCount);
  m_nSize = nCount;
  m_pData[m_nSize] = '\0';
}

// Drops the content, then gives a zeroed buffer of n + 1 bytes with length 0; it returns true or
// throws.
bool CString::Alloc(uint32_t n) {
  Free();
  Reserve(n, "CString::Alloc");
  std::memset(m_pData, 0, n + 1);
  m_nSize = 0;
  return true;
}

// A null text counts as empty. A length that cannot fit in 32 bits throws after tracing.
void CString::SetValue(const char* szText) {
  if (szText == nullptr) szText = "";
  size_t nLen = std::strlen(szText);
  if (nLen >= UINT32_MAX) {
    Tracer().Write(3, "CString::Alloc %zu failed", nLen);
    throw std::bad_alloc();
  }
  Assign(szText, static_cast<uint32_t>(nLen));
}

void CString::Append(const char* szText) {
  if (szText == nullptr || *szText == '\0') return;
  Append(szText, static_cast<uint32_t>(std::min<size_t>(std::strlen(szText), UINT32_MAX - 1)));
}

// Copies at most nCount bytes and stops early at a NUL, so the length can never include an
// embedded terminator. An empty or missing string just takes the bytes over through Assign.
void CString::Append(const char* pBytes, uint32_t nCount) {
  if (pBytes == nullptr || nCount == 0) return;
  uint32_t n = 0;
  while (n < nCount && pBytes[n] != '\0') ++n;
  if (m_pData == nullptr || m_nSize == 0) {
    Assign(pBytes, n);
    return;
  }
  // Summed in 64 bits; the total must stay below UINT32_MAX so that the terminator still fits.
  if (static_cast<uint64_t>(m_nSize) + n >= UINT32_MAX) {
    Tracer().Write(1, "CString::Append realloc failed. m_nSize:%u, m_nAllocSize:%u", m_nSize, m_nAllocSize);
    throw std::runtime_error("CString::Append realloc failed");
  }
  if (IsInside(pBytes, m_pData, m_nAllocSize)) {
    CString copy(pBytes, n);
    Append(copy.m_pData, n);
    return;
  }
  // Grows to exactly the needed size, so each growing Append reallocates again.
  if (m_nSize + n + 1 > m_nAllocSize) {
    char* pNew = static_cast<char*>(std::realloc(m_pData, m_nSize + n + 1));
    if (pNew == nullptr) {
      Tracer().Write(1, "CString::Append realloc failed. m_nSize:%u, m_nAllocSize:%u", m_nSize, m_nAllocSize);
      throw std::runtime_error("CString::Append realloc failed");
    }
    m_pData = pNew;
    m_nAllocSize = m_nSize + n + 1;
  }
  std::memcpy(m_pData + m_nSize, pBytes, n);
  m_nSize += n;
  m_pData[m_nSize] = '\0';
}

// Only shortens; an n at or past the current length changes nothing.
void CString::Left(uint32_t n) {
  if (m_pData != nullptr && n < m_nSize) {
    m_nSize = n;
    m_pData[n] = '\0';
  }
}

bool CString::SetAt(uint32_t nIndex, char c) {
  if (nIndex >= m_nSize) {
    Tracer().Write(3, "CString::SetAt nIndex:%u >= m_nSize", nIndex);
    return false;
  }
  m_pData[nIndex] = c;
  return true;
}

// Recomputes the length up to the first NUL within the allocation, after code wrote into the
// buffer directly.
void CString::Resize() {
  if (m_pData == nullptr) return;
  m_nSize = static_cast<uint32_t>(strnlen(m_pData, m_nAllocSize ? m_nAllocSize - 1 : 0));
  m_pData[m_nSize] = '\0';
}

void CString::MoveDataTo(CString& other) {
  other.Free();
  other.m_pData = m_pData;
  other.m_nSize = m_nSize;
  other.m_nAllocSize = m_nAllocSize;
  m_pData = nullptr;
  m_nSize = 0;
  m_nAllocSize = 0;
}

char* CString::ExternData() const {
  if (m_pData == nullptr) return nullptr;
  char* p = static_cast<char*>(ExternDataAlloc(m_nSize + 1));
  if (p) std::memcpy(p, m_pData, m_nSize + 1);
  return p;
}

void CString::Replace(char a, char b) {
  if (a == '\0') return;
  for (uint32_t i = 0; i < m_nSize; ++i)
    if (m_pData[i] == a) m_pData[i] = b;
  Resize();  // replacing by NUL shortens the text
}

// Compacts in place. Example: removing '-' from "a-b-c" leaves "abc" and returns true; returns
// false when nothing matched.
bool CString::RemoveChar(char c) {
  if (m_pData == nullptr || c == '\0') return false;
  uint32_t nOut = 0;
  for (uint32_t i = 0; i < m_nSize; ++i)
    if (m_pData[i] != c) m_pData[nOut++] = m_pData[i];
  bool bRemoved = nOut != m_nSize;
  m_nSize = nOut;
  m_pData[m_nSize] = '\0';
  return bRemoved;
}

void CString::Trim() {
  if (m_pData == nullptr) return;
  ::Trim(m_pData);
  Resize();
}

// Removes at most one byte, and only when the last byte is in szSet.
bool CString::TrimRight(const char* szSet) {
  if (m_nSize == 0 || szSet == nullptr || std::strchr(szSet, m_pData[m_nSize - 1]) == nullptr) return false;
  m_pData[--m_nSize] = '\0';
  return true;
}

// Drops the last UTF-8 character when it is in szSet, together with any spaces directly before it.
// Example: "ab ;" with set ";" becomes "ab".
bool CString::TrimRightUTF8(const char* szSet) {
  if (m_nSize == 0 || szSet == nullptr) return false;
  const char* pLast = LastCharUTF8(m_pData);
  if (pLast == nullptr || strChrUTF8(szSet, pLast, nullptr) == nullptr) return false;
  m_nSize = static_cast<uint32_t>(pLast - m_pData);
  while (m_nSize > 0 && m_pData[m_nSize - 1] == ' ') --m_nSize;
  m_pData[m_nSize] = '\0';
  return true;
}

// Uses the length that strChrUTF8 reports as the number of leading bytes to drop, then skips the
// spaces that follow, and moves the rest to the front.
bool CString::TrimLeftUTF8(const char* szSet) {
  if (m_nSize == 0 || szSet == nullptr) return false;
  int nLen = 0;
  if (strChrUTF8(szSet, m_pData, &nLen) == nullptr) return false;
  uint32_t nStart = static_cast<uint32_t>(nLen);
  while (nStart < m_nSize && m_pData[nStart] == ' ') ++nStart;
  std::memmove(m_pData, m_pData + nStart, m_nSize - nStart);
  m_nSize -= nStart;
  m_pData[m_nSize] = '\0';
  return true;
}

void CString::ToUpper() { ::ToUpper(m_pData); }

// Only ASCII letters are lowered directly. After the kLatin1Lead byte, a second byte from 0x80 to
// 0x9E is raised by 0x20. Other lead bytes are skipped by their sequence length, and a NUL inside
// a sequence ends the walk.
void CString::ToLower() {
  if (m_pData == nullptr) return;
  auto* p = reinterpret_cast<uint8_t*>(m_pData);
  while (*p) {
    if (*p < 0x80) {
      *p = static_cast<uint8_t>(LowerASCII(static_cast<char>(*p)));
      ++p;
    } else if (*p == kLatin1Lead) {
      if (p[1] == 0) return;
      if (p[1] >= 0x80 && p[1] <= 0x9E) p[1] = static_cast<uint8_t>(p[1] + 0x20);
      p += 2;
    } else {
      size_t nLen = CaseSequenceLength(*p);
      for (size_t i = 1; i < nLen; ++i)
        if (p[i] == 0) return;
      p += nLen;
    }
  }
}

void CString::ToUpper(const char* szText) {
  SetValue(szText);
  ToUpper();
}

// Single-byte text: ASCII goes through UpperASCII, and bytes from 0xE0 up lose 0x20 (0xE4 becomes
// 0xC4); bytes from 0x80 to 0xDF stay unchanged.
void CString::ToUpperANSI() {
  for (uint32_t i = 0; i < m_nSize; ++i) {
    auto c = static_cast<uint8_t>(m_pData[i]);
    if (c < 0x80)
      m_pData[i] = UpperASCII(m_pData[i]);
    else if (c >= 0xE0)
      m_pData[i] = static_cast<char>(c - 0x20);
  }
}

// Compares szText, in any case, with this string, which must already hold the upper form. ASCII in
// szText is uppercased before the comparison. After kLatin1Lead, a second byte from 0xA0 to 0xBF
// must match the stored byte plus 0x20. Other sequences must match exactly. Both strings must end
// together.
bool CString::IsEqualUpper(const char* szText) const {
  if (m_pData == nullptr || szText == nullptr) return false;
  const auto* v = reinterpret_cast<const uint8_t*>(m_pData);
  const auto* t = reinterpret_cast<const uint8_t*>(szText);
  while (*t && *v) {
    if (*t < 0x80) {
      if (static_cast<uint8_t>(UpperASCII(static_cast<char>(*t))) != *v) return false;
      ++t, ++v;
      continue;
    }
    if (*t != *v) return false;
    if (*t == kLatin1Lead) {
      if (t[1] == 0 || v[1] == 0) return false;
      if (t[1] >= 0xA0 && t[1] <= 0xBF ? t[1] != v[1] + 0x20 : t[1] != v[1]) return false;
      t += 2, v += 2;
      continue;
    }
    size_t nLen = CaseSequenceLength(*t);
    for (size_t i = 1; i < nLen; ++i)
      if (t[i] == 0 || t[i] != v[i]) return false;
    t += nLen, v += nLen;
  }
  return *t == 0 && *v == 0;
}

// Reads from a copy, so szText may point into this string. A first pass counts the output bytes in
// 64 bits, and a second fills a result reserved to that size. Example: byte 0xE9 becomes 0xC3 0xA9
// (0xE9 - 0x40), and 0xA5 becomes 0xC2 0xA5.
void CString::ConvertToUTF8(const char* szText) {
  CString source(szText ? szText : (m_pData ? m_pData : ""));
  uint64_t nOut64 = 0;
  for (uint32_t i = 0; i < source.m_nSize; ++i) {
    auto c = static_cast<uint8_t>(source.m_pData[i]);
    nOut64 += c < 0x80 ? 1 : (c < 0xA0 ? std::strlen(kCp1252High[c - 0x80]) : 2);
  }
  CString result;
  uint32_t nOut = static_cast<uint32_t>(std::min<uint64_t>(nOut64, UINT32_MAX));
  result.Reserve(nOut, "CString::ConvertToUTF8 malloc");
  char* p = result.m_pData;
  for (uint32_t i = 0; i < source.m_nSize; ++i) {
    auto c = static_cast<uint8_t>(source.m_pData[i]);
    if (c < 0x80) {
      *p++ = static_cast<char>(c);
    } else if (c < 0xA0) {
      for (const char* q = kCp1252High[c - 0x80]; *q; ++q) *p++ = *q;
    } else if (c < 0xC0) {
      *p++ = '\xC2';
      *p++ = static_cast<char>(c);
    } else {
      *p++ = '\xC3';
      *p++ = static_cast<char>(c - 0x40);
    }
  }
  result.m_nSize = nOut;
  result.m_pData[nOut] = '\0';
  result.MoveDataTo(*this);
}

// Reverse of ConvertToUTF8. One byte is produced per sequence of one, two or three bytes, so the
// input length is enough room. Example: 0xC3 0xA9 gives 0xA9 + 0x40 = 0xE9. At the first sequence
// it cannot map, it keeps what was converted so far and returns false.
bool CString::SetUTF8Value(const char* szText) {
  if (szText == nullptr) szText = "";
  size_t nLen = std::strlen(szText);
  CString result;
  result.Reserve(static_cast<uint32_t>(std::min<size_t>(nLen, UINT32_MAX - 1)), "CString::Alloc");
  const auto* p = reinterpret_cast<const uint8_t*>(szText);
  char* out = result.m_pData;
  bool bOk = true;
  while (*p) {
    if (*p < 0x80) {
      *out++ = static_cast<char>(*p++);
    } else if ((*p == 0xC2 || *p == 0xC3) && p[1] != 0) {
      *out++ = static_cast<char>(*p == 0xC2 ? p[1] : static_cast<uint8_t>(p[1] + 0x40));
      p += 2;
    } else if (*p == 0xE2 && p[1] != 0 && p[2] != 0) {
      const SThreeByte* pMatch = nullptr;
      for (const SThreeByte& e : kThreeByte)
        if (e.b1 == p[1] && e.b2 == p[2]) pMatch = &e;
      if (pMatch == nullptr) {
        bOk = false;
        break;
      }
      *out++ = static_cast<char>(pMatch->nCp1252);
      p += 3;
    } else {
      bOk = false;
      break;
    }
  }
  result.m_nSize = static_cast<uint32_t>(out - result.m_pData);
  result.m_pData[result.m_nSize] = '\0';
  result.MoveDataTo(*this);
  return bOk;
}

// Each listed byte grows by one backslash, so the output size is the input length plus the number
// of escapes. Example: a"b (3 bytes) becomes a\"b (4 bytes). Like ConvertToUTF8, it reads from a
// copy, so szText may point into this string.
void CString::ConvertToJsonEscaped(const char* szText) {
  CString source(szText ? szText : (m_pData ? m_pData : ""));
  uint64_t nOut64 = source.m_nSize;
  for (uint32_t i = 0; i < source.m_nSize; ++i)
    if (JsonEscape(source.m_pData[i])) ++nOut64;
  uint32_t nOut = static_cast<uint32_t>(std::min<uint64_t>(nOut64, UINT32_MAX));
  CString result;
  result.Reserve(nOut, "CString::ConvertToJsonEscaped malloc");
  char* p = result.m_pData;
  for (uint32_t i = 0; i < source.m_nSize; ++i) {
    char c = source.m_pData[i];
    if (char e = JsonEscape(c)) {
      *p++ = '\\';
      *p++ = e;
    } else {
      *p++ = c;
    }
  }
  result.m_nSize = nOut;
  result.m_pData[nOut] = '\0';
  result.MoveDataTo(*this);
}
