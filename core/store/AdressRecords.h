// Records that hand addresses across the flat interface (defined with it). The texts follow in
// one allocated block, back to back, in the order of the lengths; lengths count characters as
// CReturnTextGenerator::AddTextSize does.
#pragma once

#include <cstdint>

#include "core/foundation/VelunoraRecords.h"  // ReturnAdressRow, ReturnAdressAutoFillRow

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
