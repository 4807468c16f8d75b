// Flat functions: the address master data.
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;
using store_guard::TextFits;

namespace {
// This checks the first kTexts entries in order and stops at the first text that does not fit;
// TextFits is given the function name for its message.
bool AllFit(const char* szFunction, CAdressStamm::Texte aszTexte) {
  for (uint32_t i = 0; i < CAdressStamm::kTexts; ++i)
    if (!TextFits(szFunction, aszTexte[i])) return false;
  return true;
}
}  // namespace

extern "C" {

int libAdressAddRow(int nType, const char* szName1, const char* szName2, const char* szName3, const char* szLand,
                    const char* szPLZ, const char* szOrt, const char* szStrasse, const char* szEmail,
                    const char* szTelefon, const char* szKundenNr, const char* szBankverbindung,
                    const char* szWebsite) {
  return StoreCall("libAdressAddRow", 0, [&] {
    // The order of this initializer decides which address field each text lands in. It must match
    // CAdressStamm's text order, and AdressUpdate below repeats it.
    const char* const aszTexte[CAdressStamm::kTexts] = {szName1,   szName2, szName3,   szLand,
                                                         szPLZ,     szOrt,   szStrasse, szEmail,
                                                         szTelefon, szKundenNr, szBankverbindung, szWebsite};
    // A text that does not fit gives key 0, the same value as the fallback. The key from
    // AdressAddRow is cast to int.
    if (!AllFit("libAdressAddRow", aszTexte)) return 0;
    // The host's type is narrowed to 16 bits, so 65537 arrives as 1.
    return static_cast<int>(MainDatabase().AdressAddRow(static_cast<uint16_t>(nType), aszTexte));
  });
}

bool libAdressUpdate(uint32_t nKey, int nType, const char* szName1, const char* szName2, const char* szName3,
                     const char* szLand, const char* szPLZ, const char* szOrt, const char* szStrasse,
                     const char* szEmail, const char* szTelefon, const char* szKundenNr,
                     const char* szBankverbindung, const char* szWebsite) {
  return StoreCall("libAdressUpdate", false, [&] {
    const char* const aszTexte[CAdressStamm::kTexts] = {szName1,   szName2, szName3,   szLand,
                                                         szPLZ,     szOrt,   szStrasse, szEmail,
                                                         szTelefon, szKundenNr, szBankverbindung, szWebsite};
    if (!AllFit("libAdressUpdate", aszTexte)) return false;
    // Update uses the same length check and text order as libAdressAddRow, keyed by nKey.
    return MainDatabase().AdressUpdate(nKey, static_cast<uint16_t>(nType), aszTexte);
  });
}

bool libAdressDelete(uint32_t nKey) {
  return StoreCall("libAdressDelete", false, [&] { return MainDatabase().AdressDelete(nKey); });
}

int libAdressAutofill(const char* szText) {
  // The search text is passed on without a length check. Results are then read row by row with
  // libAdressFetchNextAutoFill.
  return StoreCall("libAdressAutofill", 0, [&] { return MainDatabase().AdressAutofill(szText); });
}

char* libAdressFetchNextAutoFill(ReturnAdressAutoFillRow* pRow) {
  return StoreCall("libAdressFetchNextAutoFill", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr)
      return MainDatabase().SetLastError(eInvalidData, "libAdressFetchNextAutoFill: no record"), nullptr;
    return MainDatabase().AdressFetchNextAutoFill(pRow);
  });
}

char* libAdressGet(uint32_t nKey, ReturnAdressRow* pRow) {
  return StoreCall("libAdressGet", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libAdressGet: no record"), nullptr;
    // AdressGet fills the host's record; this entry passes its returned pointer through unchanged.
    return MainDatabase().AdressGet(nKey, pRow);
  });
}

// The store searches by name, postcode, town, street and customer number; the further texts of
// the earlier interface narrow nothing.
int libAdressSearch(uint32_t nCreatedFrom, uint32_t nCreatedTo, int nType, const char* szName, const char* szPLZ,
                    const char* szOrt, const char* szStrasse, const char* szKundenNr, const char* szFurther1,
                    const char* szFurther2, const char* szFurther3, const char* szFurther4) {
  return StoreCall("libAdressSearch", 0, [&] {
    (void)szFurther1, (void)szFurther2, (void)szFurther3, (void)szFurther4;
    // Only the creation range, the narrowed type and the five texts reach the store.
    return MainDatabase().AdressSearch(nCreatedFrom, nCreatedTo, static_cast<uint16_t>(nType), szName, szPLZ, szOrt,
                                       szStrasse, szKundenNr);
  });
}

char* libAdressFetchNext(ReturnAdressRow* pRow) {
  return StoreCall("libAdressFetchNext", static_cast<char*>(nullptr), [&]() -> char* {
    if (pRow == nullptr) return MainDatabase().SetLastError(eInvalidData, "libAdressFetchNext: no record"), nullptr;
    // The host's record is required before each fetch. Results come from the search that
    // libAdressSearch started.
    return MainDatabase().AdressFetchNext(pRow);
  });
}

}  // extern "C"
