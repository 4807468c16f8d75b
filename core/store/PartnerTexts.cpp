/*
 * Reads partner texts from the address master data and passes an error it set during the call on
 * to the caller's error state.
 */
#include "core/store/PartnerTexts.h"

#include "core/store/AdressStamm.h"

namespace {
// The address block's error of the call, when it set one, becomes the caller's.
void HandOnError(CErrorHandler& errors, CAdressStamm& adressen) {
    if (adressen.nLastError() != eNoError) errors.SetLastError(adressen);
}
}  // namespace

bool PartnerNameAndPlace(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner, std::string& sName,
                         std::string& sPlace) {
    // Reset first, so that HandOnError passes on only an error set by this call.
    adressen.ResetLastError();
    const bool bOk = adressen.GetPartnerTexte(nPartner, sName, sPlace);
    HandOnError(errors, adressen);
    return bOk;
}

std::string sPartnerLine(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner) {
    std::string sLine;
    adressen.ResetLastError();
    // A failed lookup gives an empty line rather than partial text.
    if (!adressen.GetTexte(nPartner, sLine)) sLine.clear();
    HandOnError(errors, adressen);
    return sLine;
}
