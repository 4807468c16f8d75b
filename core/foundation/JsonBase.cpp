/*
 * Tokenizes a copied JSON text for JsonItem, which pulls tokens one at a time and builds the tree.
 * ReadNextTooken dispatches on the next non-blank byte: a structural character becomes a one-byte
 * token, a quote starts ReadString, and anything else is a bare value up to a delimiter.
 * m_bMalformed makes Read fail, and m_bAbort turns every later token into eEnd.
 */
#include "core/foundation/JsonBase.h"

#include <string>

#include "core/foundation/JsonItem.h"
#include "core/foundation/Tracer.h"

namespace {

int HexValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// The four hex digits after "\u" at p (bounded by pEnd), or -1.
int32_t ReadHex4(const char* p, const char* pEnd) {
  // Fewer than four bytes before pEnd, or any byte that is not a hex digit, gives -1.
  if (pEnd - p < 4) return -1;
  int32_t nCode = 0;
  for (int i = 0; i < 4; i++) {
    int nDigit = HexValue(p[i]);
    if (nDigit < 0) return -1;
    nCode = nCode * 16 + nDigit;
  }
  return nCode;
}

void AppendUTF8(std::string& sOut, uint32_t nCode) {
  // Examples: 0xE9 gives C3 A9 and 0x20AC gives E2 82 AC; code points above 0xFFFF take four
  // bytes.
  if (nCode < 0x80) {
    sOut += static_cast<char>(nCode);
  } else if (nCode < 0x800) {
    sOut += static_cast<char>(0xC0 | (nCode >> 6));
    sOut += static_cast<char>(0x80 | (nCode & 0x3F));
  } else if (nCode < 0x10000) {
    sOut += static_cast<char>(0xE0 | (nCode >> 12));
    sOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
    sOut += static_cast<char>(0x80 | (nCode & 0x3F));
  } else {
    sOut += static_cast<char>(0xF0 | (nCode >> 18));
    sOut += static_cast<char>(0x80 | ((nCode >> 12) & 0x3F));
    sOut += static_cast<char>(0x80 | ((nCode >> 6) & 0x3F));
    sOut += static_cast<char>(0x80 | (nCode & 0x3F));
  }
}

// Decodes "\uXXXX" (and a following low surrogate) at p; returns the bytes consumed after
// the backslash, or 0 when the escape is not a usable character.
int DecodeUnicodeEscape(const char* p, const char* pEnd, std::string& sOut) {
  // p points at the 'u'; a zero code, bad hex digits and a lone low surrogate are refused.
  int32_t nCode = ReadHex4(p + 1, pEnd);
  if (nCode <= 0 || (nCode >= 0xDC00 && nCode <= 0xDFFF)) return 0;
  if (nCode < 0xD800 || nCode > 0xDBFF) {
    AppendUTF8(sOut, static_cast<uint32_t>(nCode));
    return 5;
  }
  // A high surrogate needs a second escape, so 'u', four digits, a backslash, 'u' and four digits
  // make the 11 bytes. D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
  if (pEnd - p < 11 || p[5] != '\\' || p[6] != 'u') return 0;
  int32_t nLow = ReadHex4(p + 7, pEnd);
  if (nLow < 0xDC00 || nLow > 0xDFFF) return 0;
  AppendUTF8(sOut, 0x10000 + ((static_cast<uint32_t>(nCode) - 0xD800) << 10) + (static_cast<uint32_t>(nLow) - 0xDC00));
  return 11;
}

bool EndsBareValue(char ch) {
  return ch == '}' || ch == ',' || ch == ']' || ch == '\r' || ch == '\n' || ch == ' ' || ch == '\t';
}

}  // namespace

JsonBase::JsonBase() = default;

JsonBase::~JsonBase() = default;

bool JsonBase::Read(const char* pText, bool bFlag) {
  m_sText.SetValue(pText);
  m_nPos = 0;
  m_nLen = static_cast<int32_t>(m_sText.GetLength());
  m_nEbene = 0;
  m_nSavedPos = 0;
  m_nNesting = 0;
  m_bMalformed = false;
  m_bAbort = false;
  m_pRoot = std::make_unique<JsonItem>(0, bFlag);
  // The root exists even when this fails, so pRoot() is non-null after any Read; positions are
  // int32, hence the length limit.
  if (m_nLen == 0 || m_sText.GetLength() > INT32_MAX) return false;
  bool bRead = m_pRoot->Read(*this, eEnd);
  // Anything but line ends after the root value, as in {} x, marks the text malformed.
  if (ReadNextTookenSkipLineEnds() != eEnd) m_bMalformed = true;
  return bRead && !m_bMalformed && m_pRoot->nTyp() != JsonItem::eNothing;
}

bool JsonBase::EnterNesting() {
  if (m_nNesting >= kMaxDepth) {
    Tracer().Write(3, "Json zu tief verschachtelt. Max:%d, Pos:%d", kMaxDepth, m_nPos);
    m_bMalformed = true;
    // After the abort every later ReadNextTooken returns eEnd, so the callers unwind without
    // reading further input.
    m_bAbort = true;
    return false;
  }
  m_nNesting++;
  return true;
}

JsonBase::TookenTyp JsonBase::ReadNextTookenSkipLineEnds() {
  TookenTyp typ = ReadNextTooken();
  while (typ == eLineEnd) typ = ReadNextTooken();
  return typ;
}

JsonBase::TookenTyp JsonBase::ReadNextTooken() {
  const char* pText = m_sText.c_str();
  while (!m_bAbort && m_nPos < m_nLen && (pText[m_nPos] == ' ' || pText[m_nPos] == '\t')) m_nPos++;
  if (m_bAbort || m_nPos >= m_nLen) return m_LastTooken = eEnd;
  TookenTyp typ = eUnknown;
  switch (pText[m_nPos]) {
    case '\r':
    case '\n':
      typ = eLineEnd;
      break;
    case '{':
      typ = eObjectOpen;
      // m_nEbene counts only object braces and appears only in the trace of ReadString; arrays
      // leave it unchanged.
      m_nEbene++;
      break;
    case '}':
      typ = eObjectClose;
      m_nEbene--;
      break;
    case '[':
      typ = eArrayOpen;
      break;
    case ']':
      typ = eArrayClose;
      break;
    case ':':
      typ = eColon;
      break;
    case ',':
      typ = eComma;
      break;
    case '"':
      return m_LastTooken = ReadString();
    default:
      return m_LastTooken = ReadBareValue();
  }
  m_nPos++;
  return m_LastTooken = typ;
}

JsonBase::TookenTyp JsonBase::ReadString() {
  const char* pText = m_sText.c_str();
  int32_t nEnd = m_nPos + 1;
  // A backslash always takes the next byte with it, so an escaped backslash before the
  // closing quote does not hide that quote.
  while (nEnd < m_nLen && pText[nEnd] != '"') nEnd += pText[nEnd] == '\\' ? 2 : 1;
  // With no closing quote, only the opening quote is skipped and the text is marked malformed; a
  // trailing backslash can also carry the scan past the end.
  if (nEnd >= m_nLen) {
    m_nPos++;
    Tracer().Write(3, "Json TookenTyp::Unknown Highkomma Ebene:%d, %s", m_nEbene, pText);
    m_bMalformed = true;
    return eUnknown;
  }
  CopyEscaped(m_sTooken, pText + m_nPos + 1, nEnd - m_nPos - 1);
  m_nPos = nEnd + 1;
  return eValue;
}

JsonBase::TookenTyp JsonBase::ReadBareValue() {
  const char* pText = m_sText.c_str();
  int32_t nEnd = m_nPos;
  while (nEnd < m_nLen && !EndsBareValue(pText[nEnd])) nEnd++;
  // The token keeps every byte up to a delimiter, so true}, becomes true with m_nPos on the brace;
  // colons and quotes do not end a bare value.
  m_sTooken = CString(pText + m_nPos, static_cast<uint32_t>(nEnd - m_nPos));
  m_nPos = nEnd;
  // A line end or blank after the value is consumed; a closer or comma is the next token.
  if (nEnd < m_nLen && (pText[nEnd] == '\r' || pText[nEnd] == '\n' || pText[nEnd] == ' ' || pText[nEnd] == '\t'))
    m_nPos++;
  return eValue;
}

void JsonBase::CopyEscaped(CString& sTarget, const char* pSource, int32_t nLen) {
  std::string sOut;
  sOut.reserve(static_cast<size_t>(nLen > 0 ? nLen : 0));
  const char* pEnd = pSource + (nLen > 0 ? nLen : 0);
  for (const char* p = pSource; p < pEnd; p++) {
    if (*p != '\\' || p + 1 >= pEnd) {
      sOut += *p;
      continue;
    }
    char ch = p[1];
    int nUsed = 0;
    if (ch == 'u') {
      nUsed = DecodeUnicodeEscape(p + 1, pEnd, sOut);
    } else {
      // Each entry of JsonCharEscaped pairs with the JsonCharToEscaped entry at the same index.
      for (size_t i = 0; i < sizeof JsonCharEscaped; ++i)
        if (ch == JsonCharEscaped[i]) {
          sOut += JsonCharToEscaped[i];
          nUsed = 1;
          break;
        }
    }
    if (nUsed == 0) {
      // Kept as written: the backslash and the character after it.
      Tracer().Write(3, "JsonBase::CopyEscaped unknow Escap: %c %x", ch, static_cast<unsigned char>(ch));
      sOut += '\\';
      continue;
    }
    p += nUsed;
  }
  sTarget.SetValue(sOut.c_str());
}
