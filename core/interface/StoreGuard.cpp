/*
 * Records exceptions and overlong texts as the main database's last error, copies a failed
 * service's error there, and produces malloc'ed or static texts for the host.
 */
#include "core/interface/StoreGuard.h"

#include <cstdlib>
#include <cstring>

#include "core/foundation/Tracer.h"
#include "core/store/MainDatabase.h"

void store_guard::RecordCaught(const char* szFunction, const char* szWhat) noexcept {
  try {
    MainDatabase().SetLastError(eNotCompleted, "%s: %s", szFunction, szWhat ? szWhat : "");
  } catch (...) {
    TRACE2("store_guard: the caught exception could not be recorded");
  }
}

bool store_guard::TextFits(const char* szFunction, const char* szText) {
  // A text of exactly kMaxHostText bytes still fits, and null always fits.
  if (szText == nullptr || std::strlen(szText) <= kMaxHostText) return true;
  return MainDatabase().SetLastError(eTooLong, "%s: text longer than %zu bytes", szFunction, kMaxHostText);
}

bool store_guard::Failed(const CErrorHandler& source) {
  CMainDatabase& db = MainDatabase();
  // When the source is the database itself, or has no error, the database's current error stays as
  // it is.
  if (&source != &db && source.nLastError() != eNoError) db.SetLastError(source);
  return false;
}

char* store_guard::CopyForHost(const char* szText) {
  const char* szSource = szText ? szText : "";
  const size_t nSize = std::strlen(szSource) + 1;
  char* pCopy = static_cast<char*>(std::malloc(nSize));
  // When malloc fails, null is returned and nothing is copied.
  if (pCopy) std::memcpy(pCopy, szSource, nSize);
  return pCopy;
}

char* store_guard::CoreEmptyText() {
  static char s_szEmpty[1] = "";
  s_szEmpty[0] = '\0';  // a host that wrote into it gets it back empty
  return s_szEmpty;
}

char* store_guard::TextOrCoreEmpty(char* szText) {
  if (szText != nullptr && szText[0] != '\0') return szText;
  // An empty malloc'ed text is freed and replaced by the shared static empty text, which must
  // never be passed to free.
  std::free(szText);
  return CoreEmptyText();
}
