/*
 * Null-tolerant C string helpers: blank trimming, in-place upper-casing, a truncating copy,
 * character-wise search and counting under a lead-byte length rule, ASCII case-insensitive
 * comparison, and malloc/free wrappers for data handed to the host. The UTF-8 search and counting
 * functions share CharLength, while ToUpper and the upper-case comparison share the Latin-1 lead
 * handling and CaseSequenceLength.
 */
#include "core/foundation/TextUtils.h"

#include <cstdlib>
#include <cstring>

#include "core/foundation/CaseRule.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"

namespace {

// Length of a character by the character-length rule; 0 for an invalid lead.
int CharLength(uint8_t nLead) {
  if (nLead < 0x80) return 1;
  // Leads C0 to CF count as two bytes and E0 to EF as three; D0 to DF, F0 and above, and the
  // continuation bytes 80 to BF all give 0.
  if (nLead >= 0xC0 && nLead <= 0xCF) return 2;
  if (nLead >= 0xE0 && nLead <= 0xEF) return 3;
  return 0;
}

}  // namespace

std::string sWithoutBlanks(const char* szText) {
  std::string s;
  for (const char* p = szText ? szText : ""; *p; ++p)
    if (*p != ' ') s += *p;
  return s;
}

void Trim(char* szText) {
  if (szText == nullptr) return;
  size_t nLen = std::strlen(szText);
  while (nLen > 0 && szText[nLen - 1] == ' ') --nLen;
  size_t nStart = 0;
  while (nStart < nLen && szText[nStart] == ' ') ++nStart;
  // Trailing blanks are cut first so the leading scan stops at nLen: "  ab " gives nLen 4 and
  // nStart 2; memmove is used because the ranges overlap.
  std::memmove(szText, szText + nStart, nLen - nStart);
  szText[nLen - nStart] = '\0';
}

void ToUpper(char* szText) {
  if (szText == nullptr) return;
  auto* p = reinterpret_cast<uint8_t*>(szText);
  while (*p) {
    if (*p < 0x80) {
      *p = static_cast<uint8_t>(UpperASCII(static_cast<char>(*p)));
      ++p;
    } else if (*p == kLatin1Lead) {
      // A lead followed by the terminator stops the loop instead of stepping past the end.
      if (p[1] == 0) return;
      // Second bytes A0 to BF move down by 0x20, so A4 becomes 84; other second bytes stay.
      if (p[1] >= 0xA0 && p[1] <= 0xBF) p[1] = static_cast<uint8_t>(p[1] - 0x20);
      p += 2;
    } else {
      size_t nLen = CaseSequenceLength(*p);
      for (size_t i = 1; i < nLen; ++i)
        if (p[i] == 0) return;
      p += nLen;
    }
  }
}

void strcpycut(char* szTarget, const char* szSource, size_t nSize) {
  if (szSource == nullptr || szTarget == nullptr || nSize == 0) return;
  std::strncpy(szTarget, szSource, nSize - 1);
  // strncpy leaves no terminator when the source is too long; with nSize 6, "pt-BR-x" becomes
  // "pt-BR".
  szTarget[nSize - 1] = '\0';
}

const char* strChrUTF8(const char* szText, const char* szChar, int* pnLength) {
  if (szText == nullptr || szChar == nullptr || *szChar == '\0') return nullptr;
  const char* p = szText;
  while ((p = std::strchr(p, szChar[0])) != nullptr) {
    int nLen = CharLength(static_cast<uint8_t>(*p));
    if (nLen == 0) {
      Tracer().Write(10, "strChrUTF8 ungueltiges Zeichen 0x%X", static_cast<uint8_t>(*p));
      return nullptr;
    }
    // strchr matched only the lead byte; the whole character length is compared, so a different
    // character with the same lead is skipped.
    if (std::strncmp(p, szChar, static_cast<size_t>(nLen)) == 0) {
      if (pnLength) *pnLength = nLen;
      return p;
    }
    // Go on behind this character, but never past the text's end.
    for (int i = 0; i < nLen && *p; ++i) ++p;
  }
  return nullptr;
}

const char* LastCharUTF8(const char* szText) {
  if (szText == nullptr || *szText == '\0') return nullptr;
  const char* pLast = szText;
  const char* p = szText;
  while (*p) {
    int nLen = CharLength(static_cast<uint8_t>(*p));
    if (nLen == 0) {
      Tracer().Write(10, "LastCharUTF8 ungueltiges Zeichen 0x%X", static_cast<uint8_t>(*p));
      // An invalid lead gives the text's start, not null.
      return szText;
    }
    pLast = p;
    for (int i = 0; i < nLen && *p; ++i) ++p;
  }
  return pLast;
}

uint32_t strlenUTF8(const char* szText) {
  if (szText == nullptr) return 0;
  uint32_t nCount = 0;
  for (const char* p = szText; *p; ++nCount) {
    int nLen = CharLength(static_cast<uint8_t>(*p));
    // An invalid lead counts as a one-byte character, so the loop always advances.
    if (nLen == 0) nLen = 1;
    for (int i = 0; i < nLen && *p; ++i) ++p;
  }
  return nCount;
}

int VelunoraStricmp(const char* szA, const char* szB) {
  // Null orders before any text and two nulls are equal: (null, "a") gives 0 - 1 = -1.
  if (szA == nullptr || szB == nullptr) return (szA != nullptr) - (szB != nullptr);
  for (;; ++szA, ++szB) {
    int nA = static_cast<uint8_t>(UpperASCII(*szA));
    int nB = static_cast<uint8_t>(UpperASCII(*szB));
    if (nA != nB || nA == 0) return nA - nB;
  }
}

bool VelunoraStringIsEqual(const char* szA, const char* szB) {
  if (szA == nullptr || szB == nullptr) return szA == szB;
  return VelunoraStricmp(szA, szB) == 0;
}

bool VelunoraBufferStringIsEqualSecondIsUpper(const char* pBuffer, const char* szKey, uint32_t nMinLength) {
  if (pBuffer == nullptr || szKey == nullptr) return pBuffer == szKey;
  // The buffer needs at least nMinLength bytes before any NUL; the loop then runs only to the
  // key's end, so szKey need only match a prefix of the buffer.
  if (strnlen(pBuffer, nMinLength) < nMinLength) return false;
  const auto* b = reinterpret_cast<const uint8_t*>(pBuffer);
  const auto* k = reinterpret_cast<const uint8_t*>(szKey);
  while (*k) {
    if (*b < 0x80) {
      if (static_cast<uint8_t>(UpperASCII(static_cast<char>(*b))) != *k) return false;
      ++b, ++k;
    } else if (*b == kLatin1Lead) {
      if (*k != kLatin1Lead || b[1] == 0) return false;
      if (b[1] >= 0xA0 && b[1] <= 0xBF) {
        // A buffer byte in A0 to BF must equal the key's byte plus 0x20, the same shift ToUpper
        // applies.
        if (b[1] != k[1] + 0x20) return false;
      } else if (b[1] != k[1]) {
        return false;
      }
      b += 2, k += 2;
    } else {
      if (*b != *k) return false;
      size_t nLen = CaseSequenceLength(*b);
      for (size_t i = 1; i < nLen; ++i)
        if (b[i] == 0 || b[i] != k[i]) return false;
      b += nLen, k += nLen;
    }
  }
  return true;
}

uint32_t VelunoraStrlen(const char* szText) {
  return szText ? static_cast<uint32_t>(std::strlen(szText)) : 0;
}

void VelunoraSleep(uint32_t nMillis) { CEnv::Default()->SleepMillis(nMillis); }

void* ExternDataAlloc(size_t nSize) {
  // Size 0 gives null and a trace instead of calling malloc(0).
  if (nSize == 0) {
    Tracer().Write(3, "ExternDataAlloc Size 0");
    return nullptr;
  }
  void* p = std::malloc(nSize);
  if (p == nullptr) Tracer().Write(3, "ExternDataAlloc %zu failed", nSize);
  return p;
}

void ExternDataFree(void* pData) {
  if (pData == nullptr) {
    Tracer().Write(3, "ExternDataFree pData == NULL");
    return;
  }
  std::free(pData);
}
