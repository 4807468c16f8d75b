// CBankenStamm2: German bank code to upper-case Windows-1252 bank name, from "Matcher3.Dat" in the
// data folder (MatcherFormat.h), with the loading, locking and lookup of CPLZStamm. The file's
// reserved 12-byte records are kept but read by no lookup. Any thread may look up.
#pragma once

#include <cstdint>

#include "core/analysis/PLZStamm.h"

class CBankenStamm2 : public CPLZStamm {
public:
    // szDataFolder: the folder (ending in a slash) to read from; null means sMasterDataFolder().
    explicit CBankenStamm2(CEnv* pEnv = CEnv::Default(), const char* szDataFolder = nullptr);
    ~CBankenStamm2() override;

    // The bank name of a German IBAN's bank code (characters 5 to 12), or null: texts not starting
    // with "DE", shorter than 20 characters, a code of 0, an unknown code or no table. The text is
    // only read.
    const char* FindBank(const char* szIBAN);
    // The bank code of a German IBAN of at least 20 characters whether or not the table holds it;
    // 0xFFFFFFFF for other texts or when the table cannot be loaded.
    uint32_t GetBLZ(const char* szIBAN);
    // Loads the table when the text is a German IBAN; always false.
    bool IsBank(const char* szIBAN, const char* szUnused);
};

// The process-wide bank-name table; built on first use and never destroyed.
CBankenStamm2& BankenStamm2();
