/*
 * Formats, masks, stores, publishes and reports the core's errors for CErrorHandler. Each
 * formatting setter turns its format into a bounded UTF-8 text in a stack buffer and traces it. It
 * then hands the text to FinishError, which hides the data folder, stores code and text under the
 * object's mutex, publishes them and sends them to the crash-report hook. Copies go through
 * CopyLastError and StoreError, so each lock is held only around a copy and never together with
 * another.
 */
#include "core/foundation/ErrorHandler.h"

#include <cstdarg>
#include <cstring>
#include <string>

#include "core/foundation/ErrorPublisher.h"
#include "core/foundation/Format.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/TextUtils.h"

namespace {

constexpr int kErrorTraceLevel = 3;
constexpr int kMaxDumpBytes = 100;
constexpr const char* kMask = "...";

// Cuts a partial UTF-8 sequence left at the end of a text that was cut at a byte limit.
void DropCutSequence(char* szText, size_t nLimit) {
  size_t nLen = std::strlen(szText);
  // Only a text that reached the limit can have been cut; shorter texts are left alone.
  if (nLen < nLimit) return;
  size_t nStart = nLen;
  while (nStart > 0 && (static_cast<uint8_t>(szText[nStart - 1]) & 0xC0) == 0x80) --nStart;
  if (nStart == 0) return;
  auto nLead = static_cast<uint8_t>(szText[nStart - 1]);
  size_t nNeed = nLead >= 0xF0 ? 4 : nLead >= 0xE0 ? 3 : nLead >= 0xC0 ? 2 : 1;
  // With the limit at 511, a text ending in E2 82 needs 3 bytes but has only 2, so the text is
  // ended before E2.
  if (nLen - (nStart - 1) < nNeed) szText[nStart - 1] = '\0';
}

// Formats szFormat (cp1252, converted to UTF-8 first) into szOut of kMaxErrorText + 1 bytes.
void FormatErrorText(char* szOut, const char* szFormat, bool bConvert, va_list args) {
  szOut[0] = '\0';
  if (szFormat == nullptr) return;
  try {
    CString format;
    if (bConvert)
      format.ConvertToUTF8(szFormat);
    else
      format.SetValue(szFormat);
    // A formatting failure leaves an empty text, not a partial one.
    if (VFormatC(szOut, kMaxErrorText + 1, format.c_str(), args) < 0) szOut[0] = '\0';
  } catch (...) {
    // Running out of memory during conversion gives this fixed text instead of an exception.
    strcpycut(szOut, "SetLastError: out of memory while formatting", kMaxErrorText + 1);
  }
  // A character split by the 511-byte limit is removed, so the stored text stays valid UTF-8.
  DropCutSequence(szOut, kMaxErrorText);
}

bool IsMaskedCode(uint32_t nCode) { return nCode == eFailed || nCode == eNotFound || nCode == eNotMovedIntoPlace; }

bool ReachesHook(uint32_t nCode) { return nCode != eNothingChanged && nCode != ePasswordRule; }

// Replaces the first occurrence of the data folder sBase by "..." when something follows it. A folder
// shorter than the mask is left alone, so the text never grows.
void MaskBasePath(char* szText, const std::string& sBase) {
  size_t nMask = std::strlen(kMask);
  if (sBase.size() < nMask) return;
  char* pFound = std::strstr(szText, sBase.c_str());
  // When the folder ends the text, nothing is replaced. With the base "/data/app", the text "open
  // /data/app/x.db" becomes "open .../x.db".
  if (pFound == nullptr || pFound[sBase.size()] == '\0') return;
  std::memcpy(pFound, kMask, nMask);
  // Moves the rest of the text left, terminator included (+1), by the folder's length minus three.
  std::memmove(pFound + nMask, pFound + sBase.size(), std::strlen(pFound + sBase.size()) + 1);
}

}  // namespace

CErrorHandler::CErrorHandler() = default;
CErrorHandler::~CErrorHandler() = default;

// The mutex is default-constructed; only the data is copied, through operator=.
CErrorHandler::CErrorHandler(const CErrorHandler& other) { *this = other; }

CErrorHandler& CErrorHandler::operator=(const CErrorHandler& other) {
  if (&other == this) return *this;
  strcpycut(m_sClassName, other.m_sClassName, sizeof(m_sClassName));
  m_bPublishError = other.m_bPublishError;
  char szText[kMaxErrorText + 1];
  // Reads the other's pair under the other's lock, then stores it under this object's own lock;
  // the two locks are never held at once.
  StoreError(other.CopyLastError(szText, sizeof(szText)), szText);
  return *this;
}

const char* CErrorHandler::sLastError() { return m_sLastError; }

uint32_t CErrorHandler::nLastError() const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  return m_nLastError;
}

uint32_t CErrorHandler::CopyLastError(char* szOut, size_t nOutSize) const {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  if (szOut != nullptr && nOutSize > 0) {
    szOut[0] = '\0';
    strcpycut(szOut, m_sLastError, nOutSize);
  }
  return m_nLastError;
}

void CErrorHandler::StoreError(uint32_t nCode, const char* szText) {
  std::lock_guard<std::mutex> lock(m_errorMutex);
  m_nLastError = nCode;
  m_sLastError[0] = '\0';
  strcpycut(m_sLastError, szText, sizeof(m_sLastError));
}

bool CErrorHandler::SetLastError(uint32_t nCode, const char* szFormat, ...) {
  // Code 0 only clears the error: nothing is formatted, traced or published.
  if (nCode == eNoError) {
    ResetLastError();
    return true;
  }
  char szText[kMaxErrorText + 1];
  va_list args;
  va_start(args, szFormat);
  FormatErrorText(szText, szFormat, true, args);
  va_end(args);
  // The trace is written before FinishError masks the text, so the trace keeps the full folder.
  Tracer().Write(kErrorTraceLevel, "%s::SetLastError %u %s", m_sClassName, nCode, szText);
  return FinishError(nCode, szText, szText, "");
}

bool CErrorHandler::SetLastErrorDetails(uint32_t nCode, const char* szMessage, const char* szDetailFormat, ...) {
  if (nCode == eNoError) {
    ResetLastError();
    return true;
  }
  char szText[kMaxErrorText + 1];
  va_list args;
  va_start(args, szDetailFormat);
  FormatErrorText(szText, szDetailFormat, true, args);
  va_end(args);
  CString message;
  try {
    // If the conversion fails, the message is left empty and the error is still stored.
    message.ConvertToUTF8(szMessage ? szMessage : "");
  } catch (...) {
    message.Free();
  }
  const char* szMessageUTF8 = message.c_str() ? message.c_str() : "";
  Tracer().Write(kErrorTraceLevel, "%s::SetLastError %u %s %s", m_sClassName, nCode, szMessageUTF8, szText);
  // The formatted detail is what gets stored and published; the hook receives the message and the
  // detail separately.
  return FinishError(nCode, szText, szMessageUTF8, szText);
}

bool CErrorHandler::SetLastErrorText(uint32_t nCode, uint32_t nTextId, ...) {
  const auto nId = static_cast<CTextResourcen::enText>(nTextId);
  if (nCode == eNoError) {
    ResetLastError();
    return true;
  }
  // Only the password texts are cp1252; converting the UTF-8 ones again would garble them.
  bool bConvert = nId <= CTextResourcen::eTextPasswordMinLower;
  char szText[kMaxErrorText + 1];
  va_list args;
  va_start(args, nTextId);
  FormatErrorText(szText, TextResourcen().sTextBase(nId), bConvert, args);
  va_end(args);
  Tracer().Write(kErrorTraceLevel, "%s::SetLastError %u %s", m_sClassName, nCode, szText);
  return FinishError(nCode, szText, szText, "");
}

bool CErrorHandler::FinishError(uint32_t nCode, char* szText, const char* szHookMessage, const char* szHookDetail) {
  // Masking comes first, so the stored text, the published text and any hook argument taken from
  // szText all hide the folder.
  if (IsMaskedCode(nCode)) MaskBasePath(szText, ErrorPublisher().sBasePath());
  StoreError(nCode, szText);
  if (m_bPublishError) ErrorPublisher().PublishError(nCode, szText);
  if (ReachesHook(nCode)) SendToAppCenter(nCode, m_sClassName, szHookMessage, szHookDetail);
  // Always false, so callers can return the setter's result as their own failure.
  return false;
}

bool CErrorHandler::SetLastError(const CErrorHandler& other) {
  char szText[kMaxErrorText + 1];
  uint32_t nCode = other.CopyLastError(szText, sizeof(szText));
  Tracer().Write(kErrorTraceLevel, "%s::SetLastError %u %s", m_sClassName, nCode, szText);
  // Copying from itself only traces.
  if (&other != this) StoreError(nCode, szText);
  return nCode == eNoError;
}

void CErrorHandler::RouteLastError(uint32_t nCode, const char* szText) { StoreError(nCode, szText); }

void CErrorHandler::ResetLastError() { StoreError(eNoError, ""); }

void CErrorHandler::ReplaceBasePath() {
  // Asked before the lock is taken: a handler's lock is held only to copy, never around another lock.
  const std::string sBase = ErrorPublisher().sBasePath();
  std::lock_guard<std::mutex> lock(m_errorMutex);
  if (IsMaskedCode(m_nLastError)) MaskBasePath(m_sLastError, sBase);
}

bool CErrorHandler::DumpBytes(const char* szFormat, const void* pData, int nLength) {
  // Zero-filled, so the hex text is terminated wherever the loop stops.
  char szHex[2 * kMaxDumpBytes + 1] = {};
  // Limited to 100 bytes: nLength 250 gives 200 hex digits, and null data or an nLength below 1
  // gives an empty %s.
  int nCount = pData == nullptr || nLength < 1 ? 0 : (nLength < kMaxDumpBytes ? nLength : kMaxDumpBytes);
  const auto* pBytes = static_cast<const uint8_t*>(pData);
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  for (int i = 0; i < nCount; ++i) {
    szHex[2 * i] = kHexDigits[pBytes[i] >> 4];
    szHex[2 * i + 1] = kHexDigits[pBytes[i] & 0x0F];
  }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
  return SetLastError(eInvalidData, szFormat, szHex);
#pragma GCC diagnostic pop
}

void CErrorHandler::SetClassName(const char* szName) {
  m_sClassName[0] = '\0';
  strcpycut(m_sClassName, szName, sizeof(m_sClassName));
}

bool CErrorHandler::isClass(const char* szName) const {
  // Null never matches, not even an empty class name.
  return szName != nullptr && std::strcmp(m_sClassName, szName) == 0;
}

bool CheckHeap(const char*) { return true; }
