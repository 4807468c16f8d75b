// The twelve address texts (in the order of ReturnAdressRow) with their row field, their list
// and their history column; shared by the address master's source files.
#pragma once

#include "core/store/AdressStamm.h"

struct SAdressColumn {
    CAdressStammData::Field field;
    CAdressStamm::List list;  // eLists for the Land code, which lives in the row itself
    uint32_t nColumn;
};

inline constexpr uint32_t kAdressTypeColumn = 1;
inline constexpr uint32_t kAdressLandText = 3;
inline constexpr uint32_t kMaxLand = 3;

inline constexpr SAdressColumn kAdressColumns[CAdressStamm::kTexts] = {
    {CAdressStammData::eName1, CAdressStamm::eName, 2},
    {CAdressStammData::eName2, CAdressStamm::eName, 3},
    {CAdressStammData::eName3, CAdressStamm::eName, 4},
    {CAdressStammData::eLand, CAdressStamm::eLists, 5},
    {CAdressStammData::ePLZ, CAdressStamm::ePLZ, 6},
    {CAdressStammData::eOrt, CAdressStamm::eOrt, 7},
    {CAdressStammData::eStrasse, CAdressStamm::eStrasse, 8},
    {CAdressStammData::eEmail, CAdressStamm::eEmail, 9},
    {CAdressStammData::eTelefon, CAdressStamm::eTelefon, 10},
    {CAdressStammData::eKundenNr, CAdressStamm::eKundenNr, 11},
    {CAdressStammData::eBankverbindung, CAdressStamm::eBankverbindung, 12},
    {CAdressStammData::eWebsite, CAdressStamm::eWebsite, 13},
};
