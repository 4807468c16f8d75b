// Fuzz target of the bank-name table: any bytes as "Matcher3.Dat". A table that loads must find
// the name of its first bank code.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/analysis/BankenStamm2.h"
#include "core/foundation/Format.h"
#include "core/foundation/testing/MemEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    std::unique_ptr<CEnvFile> pFile;
    if (env.OpenFile("/d/Matcher3.Dat", CEnv::enOpenMode::eCreate, &pFile) != kEnvOk ||
        pFile->Append(std::span(pData, nSize)) != kEnvOk)
        return 0;
    CBankenStamm2 table(&env, "/d/");
    table.FindBank("DE89370400440532013000");
    if (table.nRows() > 0) {
        const uint32_t nFirstKey = pData[4] | pData[5] << 8 | pData[6] << 16 | static_cast<uint32_t>(pData[7]) << 24;
        if (nFirstKey >= 1 && nFirstKey <= 99999999) {
            const std::string sIBAN = sFormatC("DE00%08u0000000000", nFirstKey);
            if (!table.FindBank(sIBAN.c_str()))
                std::abort();
        }
    }
    return 0;
}
