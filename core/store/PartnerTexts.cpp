#include "core/store/PartnerTexts.h"

#include "core/store/AdressStamm.h"

namespace {

using F = CAdressStammData;

std::string sText(CAdressStamm& adressen, const CAdressStammData& row, CAdressStammData::Field field,
                  CAdressStamm::List list) {
    const char* sz = adressen.TextList(list).GetText(row.Get(field));
    return sz ? sz : "";
}

std::string sJoined(const std::string& a, const std::string& b) {
    return a.empty() ? b : b.empty() ? a : a + " " + b;
}

// The live address of the key, or null (error 7 past the end or for a deleted one).
const CAdressStammData* Address(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner, bool& bPastEnd) {
    bPastEnd = nPartner > adressen.nRows();
    if (bPastEnd) {
        errors.SetLastErrorDetails(eInvalidData, "GetTexte AccessKeyPartner ungueltig ", "AccessKeyPartner:%u Max:%u",
                                   nPartner, adressen.nRows());
        return nullptr;
    }
    const CAdressStammData& row = adressen.Row(nPartner - 1);
    if (row.Get(F::eKey) == 0) {
        errors.SetLastErrorDetails(eInvalidData, "GetTexte AccessKeyPartner gelöscht",
                                   "AccessKeyPartner:%u gelöscht. m_nAnz:%u", nPartner, adressen.nRows());
        return nullptr;
    }
    return &row;
}

}  // namespace

bool PartnerNameAndPlace(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner, std::string& sName,
                         std::string& sPlace) {
    sName.clear();
    sPlace.clear();
    if (nPartner == 0) return true;
    bool bPastEnd = false;
    const CAdressStammData* pRow = Address(errors, adressen, nPartner, bPastEnd);
    if (pRow == nullptr) return !bPastEnd;
    sName = sJoined(sText(adressen, *pRow, F::eName1, CAdressStamm::eName), sText(adressen, *pRow, F::eName2, CAdressStamm::eName));
    sPlace = sJoined(sText(adressen, *pRow, F::ePLZ, CAdressStamm::ePLZ), sText(adressen, *pRow, F::eOrt, CAdressStamm::eOrt));
    return true;
}

std::string sPartnerLine(CErrorHandler& errors, CAdressStamm& adressen, uint32_t nPartner) {
    if (nPartner == 0) return {};
    bool bPastEnd = false;
    const CAdressStammData* pRow = Address(errors, adressen, nPartner, bPastEnd);
    if (pRow == nullptr) return {};
    std::string sLine = sText(adressen, *pRow, F::eName1, CAdressStamm::eName);
    const struct {
        F::Field field;
        CAdressStamm::List list;
        const char* szSeparator;
    } parts[] = {{F::eName2, CAdressStamm::eName, " "}, {F::eName3, CAdressStamm::eName, " "},
                 {F::eStrasse, CAdressStamm::eStrasse, ", "}};
    for (const auto& part : parts) {
        const std::string s = sText(adressen, *pRow, part.field, part.list);
        if (!sLine.empty() && !s.empty()) sLine += part.szSeparator + s;
    }
    const std::string sPLZ = sText(adressen, *pRow, F::ePLZ, CAdressStamm::ePLZ);
    const std::string sOrt = sText(adressen, *pRow, F::eOrt, CAdressStamm::eOrt);
    if (!sPLZ.empty() || !sOrt.empty()) sLine += ", " + (sPLZ.empty() ? sOrt : sPLZ + " " + sOrt);
    return sLine;
}
