// Fuzz target of the bank-code-to-BIC table: any bytes as "Matcher.Dat". Every record's code must
// give a BIC (the first record's, as the lookup is in file order).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/foundation/Format.h"
#include "core/foundation/testing/MemEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    std::unique_ptr<CEnvFile> pFile;
    if (env.OpenFile("/d/Matcher.Dat", CEnv::enOpenMode::eCreate, &pFile) != kEnvOk ||
        pFile->Append(std::span(pData, nSize)) != kEnvOk)
        return 0;
    CBankenStamm table(&env, "/d/");
    char szBIC[12];
    table.FindBIC("DE89370400440532013000", szBIC);
    for (size_t i = 0; i + 15 <= nSize && i < 15 * 64; i += 15) {
        const uint32_t nCode = pData[i] | pData[i + 1] << 8 | pData[i + 2] << 16 |
                               static_cast<uint32_t>(pData[i + 3]) << 24;
        if (nCode > 99999999)
            continue;
        const std::string sIBAN = sFormatC("DE00%08u0000000000", nCode);
        if (!table.FindBIC(sIBAN.c_str(), szBIC) || std::strlen(szBIC) > 11)
            std::abort();
    }
    return 0;
}
