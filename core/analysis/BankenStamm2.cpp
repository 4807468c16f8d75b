/*
 * Answers German bank-name lookups through the table loading and key search of CPLZStamm, which is
 * given the bank-name file, its reserved record size and the trace text. Each entry point first
 * requires a text that starts with DE and has at least 20 characters.
 */
#include "core/analysis/BankenStamm2.h"

#include <cstring>

#include "core/analysis/MatcherFile.h"
#include "core/analysis/MatcherFormat.h"

namespace {

bool IsGermanIBAN(const char* szIBAN) {
    // With a limit of 20, strnlen stops counting there, so long texts are not scanned to their
    // end.
    return szIBAN && std::strncmp(szIBAN, "DE", 2) == 0 && strnlen(szIBAN, 20) >= 20;
}

}  // namespace

CBankenStamm2::CBankenStamm2(CEnv* pEnv, const char* szDataFolder)
    : CPLZStamm(pEnv, szDataFolder, kMatcherBankNameFile, "CBankenStamm2", kMatcherBankNameReservedSize,
                "CBankenStamm2 Stamm %d Rows") {}

CBankenStamm2::~CBankenStamm2() = default;

const char* CBankenStamm2::FindBank(const char* szIBAN) {
    if (!IsGermanIBAN(szIBAN))
        return nullptr;
    const uint32_t nCode = nGermanBankCode(szIBAN);
    // A code of 0 counts as no bank, before any search.
    if (nCode < 1)
        return nullptr;
    const int32_t nIndex = nFindKey(nCode);
    return nIndex < 0 ? nullptr : sName(nIndex);
}

uint32_t CBankenStamm2::GetBLZ(const char* szIBAN) {
    if (!IsGermanIBAN(szIBAN) || !Load())
        return 0xFFFFFFFF;
    return nGermanBankCode(szIBAN);
}

bool CBankenStamm2::IsBank(const char* szIBAN, const char* /*szUnused*/) {
    // Only loads the table; the result does not depend on it.
    if (IsGermanIBAN(szIBAN))
        Load();
    return false;
}

CBankenStamm2& BankenStamm2() {
    static CBankenStamm2* pTable = new CBankenStamm2();
    return *pTable;
}
