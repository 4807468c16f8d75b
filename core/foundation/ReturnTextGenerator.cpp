/*
 * Assembles a result text in one malloc'ed buffer, either as plain concatenated text or as one
 * JSON object, and hands that buffer to the caller. The sizing calls only add to m_nLenBuffer;
 * Alloc turns that count into the buffer, and after that m_nLenBuffer holds the capacity instead.
 * Each bounded write first asks Fits, which measures against nRoomLeft, and then goes through
 * PutBytes or PutEscaped, which move m_pAkt and keep the text terminated. m_bNeedSeparator links
 * consecutive items and folders, so only writes after the first at a level get a leading ",\n".
 * Grow and the Append calls enlarge the buffer per write with realloc instead.
 */
#include "core/foundation/ReturnTextGenerator.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/foundation/Format.h"
#include "core/foundation/String.h"
#include "core/foundation/Tracer.h"

namespace {

constexpr uint32_t kItemOverhead = 8;     // separator, two quotes, colon and blank
constexpr uint32_t kFolderOverhead = 10;  // separator, quotes, colon, line feeds, both brackets
constexpr uint32_t kJsonExtra = 11;       // "{\n" at once, "\n}" at the end, terminator, spare
constexpr uint32_t kJsonClosing = 2;      // "\n}" written by sTexte


uint32_t EscapedLen(unsigned char ch) {
  if (JsonEscapeLetter(static_cast<char>(ch))) return 2;
  return ch < 0x20 ? 6 : 1;
}

}  // namespace

CReturnTextGenerator::CReturnTextGenerator(bool bJson) : m_bJson(bJson) {}

CReturnTextGenerator::~CReturnTextGenerator() { free(m_pStart); }

// TakeText detaches the buffer and zeroes the counters, so the freed pointer is never touched
// again and the next size pass starts from 0.
void CReturnTextGenerator::Reset(bool bJson) {
  free(TakeText());
  m_bJson = bJson;
  m_bNeedSeparator = false;
}

uint32_t CReturnTextGenerator::GetBufferSize(const char* pText) {
  return pText ? static_cast<uint32_t>(strlen(pText)) : 0;
}

uint32_t CReturnTextGenerator::_TextLenJsonEscaped(const char* pText) {
  uint32_t nLen = 0;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); p && *p; p++) nLen += EscapedLen(*p);
  return nLen;
}

uint32_t CReturnTextGenerator::AddTextSize(const char* pText) {
  if (m_bJson || pText == nullptr || *pText == 0) return 0;
  m_nLenBuffer += GetBufferSize(pText);
  uint32_t nChars = 0;
  // Counts characters by their lead byte: 0xE0..0xEF skips three bytes, 0xC0..0xCF two, any other
  // byte one. The inner test stops at the terminator, so a cut-off sequence still ends the loop.
  // For "a" followed by C3 A9 this adds 3 bytes and returns 2.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); *p; nChars++) {
    uint32_t nStep = (*p >= 0xE0 && *p <= 0xEF) ? 3 : (*p >= 0xC0 && *p <= 0xCF) ? 2 : 1;
    for (uint32_t i = 0; i < nStep && *p; i++) p++;
  }
  return nChars;
}

uint32_t CReturnTextGenerator::AddTextSizeJson(const char* pName, const char* pText, bool bJsonOnly, bool bRaw) {
  if (!m_bJson) return bJsonOnly ? 0 : AddTextSize(pText);
  // Name "n" with text "ab" gives 1 + 8 + 2 = 11, which covers a ",\n" separator even when the
  // item turns out to be the first.
  uint32_t nItem =
      _TextLenJsonEscaped(pName) + kItemOverhead + (bRaw ? GetBufferSize(pText) : _TextLenJsonEscaped(pText));
  m_nLenBuffer += nItem;
  return nItem;
}

uint32_t CReturnTextGenerator::AddFolderSizeJson(const char* pName) {
  m_nLenBuffer += _TextLenJsonEscaped(pName) + kFolderOverhead;
  return m_nLenBuffer;
}

bool CReturnTextGenerator::Alloc(uint32_t n) {
  // An n of 0 takes the count from the size pass; a non-zero n overrides it.
  uint32_t nContent = n ? n : m_nLenBuffer;
  uint32_t nExtra = m_bJson ? kJsonExtra : 1;
  // Any earlier buffer is released, so Alloc also starts over after a previous use.
  free(m_pStart);
  m_pStart = static_cast<char*>(malloc(static_cast<size_t>(nContent) + nExtra));
  m_pAkt = m_pStart;
  m_bNeedSeparator = false;
  if (m_pStart == nullptr) {
    m_nLenBuffer = 0;
    return false;
  }
  // From here on m_nLenBuffer is the capacity: a counted 40 in JSON mode becomes 51, and "{\n"
  // uses 2 of those at once.
  m_nLenBuffer = nContent + nExtra;
  *m_pAkt = 0;
  if (m_bJson) PutBytes("{\n", 2);
  return true;
}

uint32_t CReturnTextGenerator::nRoomLeft() const {
  if (m_pStart == nullptr) return 0;
  // Keeps one byte for the terminator and, in JSON mode, two for the "\n}" that sTexte appends.
  // With capacity 51 and 2 bytes written, 51 - 5 = 46 remain.
  uint32_t nUsed = GetSize() + 1 + (m_bJson ? kJsonClosing : 0);
  return nUsed < m_nLenBuffer ? m_nLenBuffer - nUsed : 0;
}

bool CReturnTextGenerator::Fits(uint32_t nLen, const char* pWhat) {
  if (nLen <= nRoomLeft()) return true;
  Tracer().Write(1, "CReturnTextGenerator::%s will hinter Ende schreiben. m_nLenBuffer:%d, Offset:%d, nLen:%d", pWhat,
                 m_nLenBuffer, GetSize(), nLen);
  return false;
}

// Does no bounds check of its own; callers run Fits or Grow first. The terminator written after
// the data lands in the byte nRoomLeft keeps free.
void CReturnTextGenerator::PutBytes(const char* pData, uint32_t nLen) {
  memcpy(m_pAkt, pData, nLen);
  m_pAkt += nLen;
  *m_pAkt = 0;
}

void CReturnTextGenerator::PutEscaped(const char* pText) {
  static const char kHex[] = "0123456789ABCDEF";
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(pText); p && *p; p++) {
    if (char chEscape = JsonEscapeLetter(*p)) {
      *m_pAkt++ = '\\';
      *m_pAkt++ = chEscape;
    } else if (*p < 0x20) {
      const char sUnicode[6] = {'\\', 'u', '0', '0', kHex[*p >> 4], kHex[*p & 0xF]};
      memcpy(m_pAkt, sUnicode, sizeof(sUnicode));
      m_pAkt += sizeof(sUnicode);
    } else {
      *m_pAkt++ = static_cast<char>(*p);
    }
  }
  *m_pAkt = 0;
}

bool CReturnTextGenerator::AddRawItem(const char* pName, const char* pValue, bool bQuoted) {
  // Two bytes for a pending ",\n", the name plus two quotes, colon and blank, and the value plus
  // its quotes when quoted. For name "n" with quoted "ab" as the first item this gives 0 + 5 + 4 =
  // 9, exactly the bytes of "n": "ab".
  uint32_t nLen = (m_bNeedSeparator ? 2 : 0) + (pName ? _TextLenJsonEscaped(pName) + 4 : 0) +
                  (bQuoted ? _TextLenJsonEscaped(pValue) + 2 : GetBufferSize(pValue));
  // The whole item is measured before any byte is written, so a refusal never leaves a partial
  // item.
  if (!Fits(nLen, "AddTextJson")) return false;
  if (m_bNeedSeparator) PutBytes(",\n", 2);
  if (pName) {
    PutBytes("\"", 1);
    PutEscaped(pName);
    PutBytes("\": ", 3);
  }
  if (bQuoted) {
    PutBytes("\"", 1);
    PutEscaped(pValue);
    PutBytes("\"", 1);
  } else {
    PutBytes(pValue, GetBufferSize(pValue));
  }
  m_bNeedSeparator = true;
  return true;
}

bool CReturnTextGenerator::AddTextJson(const char* pName, const char* pText, bool bSkipEmpty, bool bJsonOnly,
                                       bool bRaw) {
  bool bEmpty = pText == nullptr || *pText == 0;
  if (!m_bJson) {
    if (bJsonOnly || bEmpty) return true;
    return _AddText(pText);
  }
  if (bSkipEmpty && bEmpty) return true;
  // A null text is written as an empty value unless skipped; bRaw turns off both quoting and
  // escaping.
  return AddRawItem(pName, pText ? pText : "", !bRaw);
}

bool CReturnTextGenerator::AddIntJson(const char* pName, int nValue) {
  // 16 bytes hold the longest 32-bit int, -2147483648, plus the terminator.
  char buffer[16];
  snprintf(buffer, sizeof(buffer), "%d", nValue);
  return AddRawItem(pName, buffer, false);
}

bool CReturnTextGenerator::AddDoubleJson(const char* pName, double dValue) {
  // %.2f of the largest doubles needs more than 300 digits, hence the large buffer.
  char buffer[400];
  if (std::isfinite(dValue))
    FormatC(buffer, sizeof(buffer), "%.2f", dValue);
  else
    strcpy(buffer, "null");
  return AddRawItem(pName, buffer, false);
}

bool CReturnTextGenerator::AddRectJson(const char* pName, const CRect& rect) {
  char buffer[64];
  snprintf(buffer, sizeof(buffer), "%d,%d,%d,%d", rect.left, rect.top, rect.right, rect.bottom);
  return AddRawItem(pName, buffer, true);
}

bool CReturnTextGenerator::AddFolderJson(const char* pName, char chOpen) {
  if (!m_bJson) return true;
  // With no buffer allocated nRoomLeft is 0, so that case is refused here too.
  if (nRoomLeft() == 0) {
    Tracer().Write(1, "CReturnTextGenerator::AddFolderJson Restbuffer negtiv. m_nLenBuffer:%d, Offset:%d", m_nLenBuffer,
                   GetSize());
    return false;
  }
  // A name takes two quotes, a colon and a line feed (4); the bracket and its line feed add 2
  // more.
  uint32_t nLen = (m_bNeedSeparator ? 2 : 0) + (pName ? _TextLenJsonEscaped(pName) + 4 : 0) + 2;
  if (nLen > nRoomLeft()) {
    Tracer().Write(1,
                   "CReturnTextGenerator::AddFolderJson %s will hinter Ende schreiben. m_nLenBuffer:%d, "
                   "Offset:%d, nLen:%d",
                   pName ? pName : "", m_nLenBuffer, GetSize(), nLen);
    return false;
  }
  if (m_bNeedSeparator) PutBytes(",\n", 2);
  if (pName) {
    PutBytes("\"", 1);
    PutEscaped(pName);
    PutBytes("\":\n", 3);
  }
  const char sOpen[2] = {chOpen, '\n'};
  PutBytes(sOpen, 2);
  // The first member inside the new folder must not get a leading comma.
  m_bNeedSeparator = false;
  return true;
}

bool CReturnTextGenerator::CloseFolderJson(char chClose) {
  if (!m_bJson) return true;
  if (!Fits(2, "CloseFolderJson")) return false;
  const char sClose[2] = {'\n', chClose};
  PutBytes(sClose, 2);
  // The closed folder counts as an item, so the sibling that follows gets its separator.
  m_bNeedSeparator = true;
  return true;
}

bool CReturnTextGenerator::AddText(const char* pText) {
  if (m_bJson) return true;
  return _AddText(pText);
}

bool CReturnTextGenerator::_AddText(const char* pText) {
  uint32_t nLen = GetBufferSize(pText);
  if (nLen == 0) return true;
  if (!Fits(nLen, "AddText")) return false;
  PutBytes(pText, nLen);
  return true;
}

bool CReturnTextGenerator::_AddTextJsonEscaped(const char* pText) {
  if (!Fits(_TextLenJsonEscaped(pText) + 2, "_AddTextJsonEscaped")) return false;
  PutBytes("\"", 1);
  PutEscaped(pText);
  PutBytes("\"", 1);
  return true;
}

bool CReturnTextGenerator::ConcatText(const char* pText, uint16_t nBlank) {
  uint32_t nLen = GetBufferSize(pText) + (nBlank ? 1 : 0);
  if (nLen == 0) return true;
  if (!Fits(nLen, "ConcatText")) return false;
  if (nBlank) PutBytes(" ", 1);
  PutBytes(pText, GetBufferSize(pText));
  return true;
}

bool CReturnTextGenerator::Grow(uint32_t nMore) {
  // When no buffer exists yet, one extra byte is added for the terminator, so every buffer from
  // Grow holds its text plus one. A sum that wraps is refused.
  uint32_t nNewLen = m_nLenBuffer + nMore + (m_pStart ? 0 : 1);
  if (nNewLen < m_nLenBuffer) return false;
  uint32_t nUsed = GetSize();
  char* pNew = static_cast<char*>(realloc(m_pStart, nNewLen));
  if (pNew == nullptr) return false;
  m_pStart = pNew;
  // realloc may move the block, so the write position is rebuilt from the offset taken before the
  // call.
  m_pAkt = pNew + nUsed;
  *m_pAkt = 0;
  m_nLenBuffer = nNewLen;
  return true;
}

bool CReturnTextGenerator::AppendText(const char* pText) {
  if (m_bJson) return false;
  uint32_t nLen = GetBufferSize(pText);
  if (!Grow(nLen)) return false;
  PutBytes(pText ? pText : "", nLen);
  return true;
}

bool CReturnTextGenerator::AppendTextFormat(const char* pFormat, ...) {
  if (m_bJson || pFormat == nullptr) return false;
  va_list args;
  va_start(args, pFormat);
  va_list argsCopy;
  // The measuring call consumes a va_list, so it gets a copy and the original stays for the real
  // formatting.
  va_copy(argsCopy, args);
  int nLen = VFormatC(nullptr, 0, pFormat, argsCopy);
  va_end(argsCopy);
  bool bOk = nLen >= 0 && Grow(static_cast<uint32_t>(nLen));
  if (bOk) {
    // nLen + 1 lets the formatter write its terminator into the byte Grow keeps at the end.
    VFormatC(m_pAkt, static_cast<size_t>(nLen) + 1, pFormat, args);
    m_pAkt += nLen;
  }
  va_end(args);
  return bOk;
}

uint32_t CReturnTextGenerator::GetSize() const { return static_cast<uint32_t>(m_pAkt - m_pStart); }

// After this the destructor and Reset free nothing, so the caller's buffer stays valid.
char* CReturnTextGenerator::TakeText() {
  char* pResult = m_pStart;
  m_pStart = nullptr;
  m_pAkt = nullptr;
  m_nLenBuffer = 0;
  return pResult;
}

char* CReturnTextGenerator::sTexte() {
  if (m_pStart == nullptr) return nullptr;
  if (m_bJson) {
    // Room for the closing brace is kept free by every other write.
    PutBytes("\n}", 2);
  }
  return TakeText();
}

char* CReturnTextGenerator::sTextOnly(const char* pText) {
  if (pText == nullptr) return nullptr;
  uint32_t nLen = GetBufferSize(pText);
  m_nLenBuffer = 0;  // a counted size must not enlarge the copy
  if (!Alloc(nLen)) return nullptr;
  PutBytes(pText, nLen);
  return TakeText();
}

char* CReturnTextGenerator::sTextOnlyAnsi(const char* pText) {
  if (pText == nullptr) return nullptr;
  CString sUtf8;
  sUtf8.ConvertToUTF8(pText);
  return sTextOnly(sUtf8.c_str());
}
