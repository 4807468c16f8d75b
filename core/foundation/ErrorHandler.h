// CErrorHandler: base of the core's service classes. A failing operation records a numbered code and a
// formatted text here (and returns false); the error is traced at level 3, the data folder is hidden
// for codes 1, 4 and 22, and the error is published (ErrorPublisher.h) for the flat interface.
// Code and text are stored together under the object's lock: a handler such as the SDK object is
// written by several threads at once, and CopyLastError reads both as one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>

#include "core/foundation/TextResourcen.h"

// The core's error codes. The numbers cross the flat interface and are fixed.
enum enError : uint32_t {
  eNoError = 0,
  eFailed = 1,              // an operation (file, codec, sub-step) failed; page out of range
  eNotCompleted = 2,        // resource not obtained in time, or work rolled back
  eTooLong = 3,             // a length or size limit was exceeded
  eNotFound = 4,            // entry, file or page not found or not available in time
  eAlreadyExists = 5,
  eNullPointer = 6,         // null argument or null allocation
  eInvalidData = 7,         // invalid argument or data: wrong type, header, range, undecodable input
  eInvalidState = 8,        // invalid index, state or mode; unexpected exception of unknown type
  eNothingChanged = 9,      // an update found no difference (not sent to the crash-report hook)
  eOutOfMemory = 10,
  eException = 11,          // exception caught in a crypto or image-library call (wrong key, damage)
  ePasswordRule = 12,       // password rule violated or password empty (not sent to the hook)
  eNotInitialized = 13,     // the SDK object is not initialised
  eFulltextUnavailable = 16,
  ePublicFolderRecreated = 18,  // warning: the store itself succeeded
  eFolderRecreated = 19,
  eVersionTooNew = 21,
  eNotMovedIntoPlace = 22,  // a finished file kept a fallback name, or analysis pages not ready
  eStillReferenced = 23,
};

inline constexpr size_t kMaxClassName = 19;
inline constexpr size_t kMaxErrorText = 511;

class CErrorHandler {
 public:
  // Empty class name and text, code 0, publishing on.
  CErrorHandler();
  virtual ~CErrorHandler();
  // Copies the other's name, publish flag, code and text; the lock is each object's own.
  CErrorHandler(const CErrorHandler& other);
  CErrorHandler& operator=(const CErrorHandler& other);

  // The last error text (UTF-8, at most 511 bytes); owned by the object, valid until the next setter.
  // For the thread that runs the object's operations; any other thread reads CopyLastError.
  virtual const char* sLastError();
  // Copies the text into szOut (always terminated, cut at nOutSize) and returns its code, both of
  // the same error even while other threads set new ones.
  uint32_t CopyLastError(char* szOut, size_t nOutSize) const;
  // Code 0 clears the error and returns true. Any other code: the format (cp1252) is converted to
  // UTF-8 and formatted (C locale) with the arguments, cut at 511 bytes, traced at level 3, masked
  // (codes 1, 4, 22), published when the publish flag is on, sent to the crash-report hook (not 9, 12);
  // returns false. szFormat must be the caller's own literal, never outside text.
  virtual bool SetLastError(uint32_t nCode, const char* szFormat, ...) __attribute__((format(printf, 3, 4)));

  // Like SetLastError; the stored text is the formatted detail, the trace shows message and detail.
  bool SetLastErrorDetails(uint32_t nCode, const char* szMessage, const char* szDetailFormat, ...)
      __attribute__((format(printf, 4, 5)));
  // Like SetLastError, with the text of nId in the current language as format.
  template <typename... Args>
  bool SetLastError(uint32_t nCode, CTextResourcen::enText nId, Args... args) {
    return SetLastErrorText(nCode, static_cast<uint32_t>(nId), args...);
  }
  // Copies another handler's code and text (traced, even for code 0); no masking, publishing or hook.
  // True only when the copied code is 0.
  bool SetLastError(const CErrorHandler& other);
  // Stores code and text (cut at 511 bytes) without trace, masking, publishing or hook.
  void RouteLastError(uint32_t nCode, const char* szText);
  // Code 0 and an empty text; nothing traced or published.
  void ResetLastError();
  // Hides the data folder in the stored text (see SetLastError).
  void ReplaceBasePath();
  // Sets code 7 with szFormat, whose one %s receives the first (at most 100) bytes in hexadecimal.
  bool DumpBytes(const char* szFormat, const void* pData, int nLength);

  // Keeps at most 19 characters.
  void SetClassName(const char* szName);
  const char* sClassName() const { return m_sClassName; }
  // Exact, case-sensitive comparison with the class name.
  bool isClass(const char* szName) const;
  uint32_t nLastError() const;
  // The main database turns publishing off so its errors are not copied onto itself.
  void SetPublishError(bool bPublish) { m_bPublishError = bPublish; }
  bool IsPublishingErrors() const { return m_bPublishError; }

 private:
  // The variadic body of the text-id setter: va_start needs a last named parameter that is not
  // promoted, which an enum is.
  bool SetLastErrorText(uint32_t nCode, uint32_t nTextId, ...);
  // Stores code and text (cut at 511 bytes) as one step.
  void StoreError(uint32_t nCode, const char* szText);
  // Steps shared by the formatting setters once the text is formatted: masks it, stores it, traces,
  // publishes and reports it. szText holds kMaxErrorText + 1 bytes. Returns false.
  bool FinishError(uint32_t nCode, char* szText, const char* szHookMessage, const char* szHookDetail);

  char m_sClassName[kMaxClassName + 1] = {};
  char m_sLastError[kMaxErrorText + 1] = {};  // with the code: guarded by m_errorMutex
  uint32_t m_nLastError = 0;
  bool m_bPublishError = true;
  mutable std::mutex m_errorMutex;
};

// Diagnostic leftovers kept for callers: always true, checks nothing.
bool CheckHeap(const char* szCaller);
