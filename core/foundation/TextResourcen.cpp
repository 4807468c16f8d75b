/*
 * Looks up numbered texts in the table of the selected language and formats them printf-style into
 * a CString. SetSprache changes the code under the mutex but publishes the table with one atomic
 * store, so lookups read the table pointer without the lock. Formatting runs twice, measuring
 * first and then writing, and reports any failure to the trace and the published error as code 8
 * with an empty result.
 */
#include "core/foundation/TextResourcen.h"

#include <cstdarg>

#include "core/foundation/ErrorPublisher.h"
#include "core/foundation/Format.h"
#include "core/foundation/TextUtils.h"

namespace {

const char* Lookup(const char* const* pTable, CTextResourcen::enText nId) {
  // An id at or beyond eTextCount gives "" instead of reading past the table.
  return nId < CTextResourcen::eTextCount ? pTable[nId] : "";
}

void PublishTextError(const char* szText) {
  Tracer().Write(3, "CTextResourcen::SetLastError 8 %s", szText);
  ErrorPublisher().PublishError(8, szText);
}

}  // namespace

CTextResourcen::CTextResourcen() : m_pTexte(sTexte_DE) {}

bool CTextResourcen::SetSprache(const char* szCode) {
  Tracer().Write(41, "CTextResourcen::SetSprache %s", szCode ? szCode : "");
  std::lock_guard<std::mutex> lock(m_mutex);
  strcpycut(m_sSprache, szCode ? szCode : "", sizeof(m_sSprache));
  const char* const* pTable = sTexte_EN;
  if (VelunoraStringIsEqual(m_sSprache, "pt-BR")) {
    pTable = sTexte_PT_BR;
  } else {
    // Only the first two characters decide, compared without ASCII case: "de-AT" becomes "de" and
    // selects German, while "fr" falls to English.
    m_sSprache[2] = '\0';
    if (VelunoraStringIsEqual(m_sSprache, "DE"))
      pTable = sTexte_DE;
    else if (VelunoraStringIsEqual(m_sSprache, "ES"))
      pTable = sTexte_ES;
  }
  m_pTexte.store(pTable);
  return true;
}

const char* CTextResourcen::sTextBase(enText nId) const { return Lookup(m_pTexte.load(), nId); }

const char* CTextResourcen::sTextBaseGerman(enText nId) const { return Lookup(sTexte_DE, nId); }

bool CTextResourcen::IsGerman() const { return m_pTexte.load() == sTexte_DE; }

CString CTextResourcen::sTextFormat(uint32_t nTextId, ...) const {
  const char* szFormat = sTextBase(static_cast<enText>(nTextId));
  try {
    va_list args;
    va_start(args, nTextId);
    va_list copy;
    va_copy(copy, args);
    // The pass with a null buffer only measures; it consumes a copy so that args is still unread
    // for the real write.
    int nSize = VFormatC(nullptr, 0, szFormat, copy);
    va_end(copy);
    if (nSize < 0) {
      va_end(args);
      PublishTextError(sFormatC("CTextResourcen::sText failed Size %d not valid. Written:%d", nSize, 0).c_str());
      return CString();
    }
    CString result;
    // Alloc gives nSize + 1 zeroed bytes with length 0, hence the buffer size passed below and the
    // Resize afterwards.
    result.Alloc(static_cast<uint32_t>(nSize));
    int nWritten = VFormatC(result.GetBuffer(), static_cast<size_t>(nSize) + 1, szFormat, args);
    va_end(args);
    if (nWritten != nSize) {
      PublishTextError(
          sFormatC("CTextResourcen::sText failed Size %d not valid. Written:%d", nSize, nWritten).c_str());
      return CString();
    }
    result.Resize();
    return result;
  } catch (...) {
    PublishTextError("CTextResourcen::sText failed Unknown Exception");
    return CString();
  }
}

CTextResourcen& TextResourcen() {
  // The object is never deleted, so no destructor runs for it at program exit.
  static CTextResourcen* pTexts = new CTextResourcen();
  return *pTexts;
}
