#include "core/foundation/Format.h"

#include <clocale>
#include <cstdio>
#include <locale.h>

namespace {

// The C locale object; created once and never freed (the thread-local switch below refers to it).
locale_t CLocale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

// Switches the calling thread to the C locale for the lifetime of the object.
class CScopedCLocale {
 public:
  CScopedCLocale() : m_previous(CLocale() ? uselocale(CLocale()) : static_cast<locale_t>(nullptr)) {}
  ~CScopedCLocale() {
    if (m_previous) uselocale(m_previous);
  }
  CScopedCLocale(const CScopedCLocale&) = delete;
  CScopedCLocale& operator=(const CScopedCLocale&) = delete;

 private:
  locale_t m_previous;
};

}  // namespace

int VFormatC(char* pBuffer, size_t nSize, const char* szFormat, va_list args) {
  CScopedCLocale cLocale;
  return std::vsnprintf(pBuffer, nSize, szFormat, args);
}

int FormatC(char* pBuffer, size_t nSize, const char* szFormat, ...) {
  va_list args;
  va_start(args, szFormat);
  int n = VFormatC(pBuffer, nSize, szFormat, args);
  va_end(args);
  return n;
}

std::string sVFormatC(const char* szFormat, va_list args) {
  va_list copy;
  va_copy(copy, args);
  int n = VFormatC(nullptr, 0, szFormat, copy);
  va_end(copy);
  if (n < 0) return std::string();
  std::string s(static_cast<size_t>(n), '\0');
  VFormatC(s.data(), s.size() + 1, szFormat, args);
  return s;
}

std::string sFormatC(const char* szFormat, ...) {
  va_list args;
  va_start(args, szFormat);
  std::string s = sVFormatC(szFormat, args);
  va_end(args);
  return s;
}
