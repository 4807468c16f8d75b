// The core's numbered user-visible texts in German, English, Brazilian Portuguese and Spanish.
// Reached through TextResourcen(); any thread may read while another switches the language (the
// table switch is one atomic store).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "core/foundation/String.h"

class CTextResourcen {
 public:
  // Ids 0 to 5 are cp1252 text (password rules); every other text is UTF-8.
  enum enText : uint32_t {
    eTextPasswordInvalidChars = 0,
    eTextPasswordMinLength = 1,
    eTextPasswordMinSpecial = 2,
    eTextPasswordMinDigits = 3,
    eTextPasswordMinUpper = 4,
    eTextPasswordMinLower = 5,
    eTextShareSignature = 6,
    eTextDocTypeLetter = 7,
    eTextDocTypePayroll = 8,
    eTextDocTypeBankStatement = 9,
    eTextDocTypeDeliveryNote = 10,
    eTextDocTypeInvoice = 11,
    eTextDocTypeContract = 12,
    eTextDocTypeCertificate = 13,
    eTextDocTypeOther = 14,
    eTextDefaultTitle = 15,
    eTextCustomerNoLabel = 16,
    eTextInvoiceNoShortLabel = 17,
    eTextInvoiceNoLabel = 18,
    eTextFromLabel = 19,
    eTextHigher = 20,
    eTextLower = 21,
    eTextAmountSameAs = 22,
    eTextPreviousAmount = 23,
    eTextAmountDiffersBy = 24,
    eTextDuplicateAmountAndDate = 25,
    eTextArchivedOn = 26,
    eTextLastDocument = 27,
    eTextSearchTitle = 28,
    eTextSearchTag = 29,
    eTextSearchAddress = 30,
    eTextSearchPlace = 31,
    eTextVersion = 32,
    eTextDate = 33,
    eTextDocumentType = 34,
    eTextDescription = 35,
    eTextPartner = 36,
    eTextTags = 37,
    eTextTax = 38,
    eTextAmount = 39,
    eTextCreatedWith = 40,
    eTextTaxRelevant = 43,
    eTextDocumentDate = 44,
    eTextAddress = 45,
    eTextDocumentTypeKey = 46,
    eTextCount = 47,
  };

  // German, language code "DE".
  CTextResourcen();
  CTextResourcen(const CTextResourcen&) = delete;
  CTextResourcen& operator=(const CTextResourcen&) = delete;

  // "pt-BR" (any case) selects Brazilian Portuguese; otherwise the first two letters "DE" German,
  // "ES" Spanish, anything else English. Keeps at most 5 characters of the code. Always true.
  bool SetSprache(const char* szCode);
  // The text in the current language; "" for ids without a text. The table keeps ownership.
  const char* sTextBase(enText nId) const;
  const char* sTextBaseGerman(enText nId) const;
  bool IsGerman() const;
  // The current language's text used as printf format (C locale). On a formatting failure the error
  // (code 8) goes to the published error and the result is empty.
  template <typename... Args>
  CString sText(enText nId, Args... args) const {
    return sTextFormat(static_cast<uint32_t>(nId), args...);
  }

 private:
  // The variadic body of sText: va_start needs a last named parameter that is not promoted.
  CString sTextFormat(uint32_t nTextId, ...) const;

  std::atomic<const char* const*> m_pTexte;
  mutable std::mutex m_mutex;  // guards m_sSprache
  char m_sSprache[6] = "DE";
};

extern const char* const sTexte_DE[CTextResourcen::eTextCount];
extern const char* const sTexte_EN[CTextResourcen::eTextCount];
extern const char* const sTexte_PT_BR[CTextResourcen::eTextCount];
extern const char* const sTexte_ES[CTextResourcen::eTextCount];

// The global text table; built on first use and never destroyed.
CTextResourcen& TextResourcen();
