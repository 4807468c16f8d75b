// Fuzz target of the postcode table: any bytes as "Matcher2.Dat". A table that loads must find
// the key of its first record.
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "core/analysis/PLZStamm.h"
#include "core/foundation/Format.h"
#include "core/foundation/testing/MemEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    std::unique_ptr<CEnvFile> pFile;
    if (env.OpenFile("/d/Matcher2.Dat", CEnv::enOpenMode::eCreate, &pFile) != kEnvOk ||
        pFile->Append(std::span(pData, nSize)) != kEnvOk)
        return 0;
    CPLZStamm table(&env, "/d/");
    int nScore = 0;
    table.FindPLZOrt("50447", "K\xC3\xB6ln", nScore);
    if (table.nRows() > 0) {
        const uint32_t nFirstKey = pData[4] | pData[5] << 8 | pData[6] << 16 | static_cast<uint32_t>(pData[7]) << 24;
        const std::string sKey = sFormatC("%u", nFirstKey);
        if (!table.FindPLZOrt(sKey.c_str(), "Berlin", nScore) || !table.FindPLZ(sKey.c_str()))
            std::abort();
    }
    return 0;
}
