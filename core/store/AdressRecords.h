// Records that hand addresses across the flat interface. The texts follow in one allocated
// block, back to back, in the order of the lengths; lengths count characters as
// CReturnTextGenerator::AddTextSize does.
#pragma once

#include <cstdint>

// One address (36 bytes).
struct ReturnAdressRow {
    int32_t AccessKey;  // 0 the own address, -1 no row (end of a result or an error)
    uint16_t Type;
    uint16_t Padding;
    uint32_t Created;   // 0 for the own address
    // Name1, Name2, Name3, Land, PLZ, Ort, Strasse, Email, Telefon, KundenNr, Bankverbindung, Website
    uint16_t nLen[12];
};
static_assert(sizeof(ReturnAdressRow) == 36);

// One type-ahead hit: key (-1 at the end) and the length of the name part of its text.
struct ReturnAdressAutoFillRow {
    int32_t AccessKey;
    uint16_t nNameLen;
};

// The fields of a recognised address that the store compares: the address reading of the
// analysis fills one of these and receives the key and level of a master data hit.
struct SAdressMatch {
    const char* sName1 = nullptr;
    const char* sName2 = nullptr;
    const char* sName3 = nullptr;
    const char* sStrassenname = nullptr;
    const char* sHausnummer = nullptr;
    const char* sPLZ = nullptr;
    const char* sOrt = nullptr;
    int32_t nAdressKey = 0;  // out: the matching row
    int32_t nLevel = 0;      // out: 1000 for a name and place hit, else the name score
};
