// Fuzz target of the own address file: any bytes as "My.dat". A file that reads must be written
// again and read back with the same type and texts, whatever characters they hold.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/XMLAdresse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    (void)env.CreateDir("/data");
    if (env.WriteBytesToFile("/data/My.dat", std::span<const uint8_t>(pData, nSize)) != kEnvOk) return 0;
    CXMLAdresse own("/data", &env);
    ReturnAdressRow row{};
    std::free(own.Get(0, &row));
    if (!own.GetEigene()) return 0;
    const char* aszTexte[CXMLAdresse::eTexts];
    for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i) aszTexte[i] = own.sText[i].c_str();
    CXMLAdresse writer("/data", &env);
    if (!writer.AddOrUpdate(own.nType, aszTexte)) std::abort();
    CXMLAdresse again("/data", &env);
    if (!again.GetEigene() || again.nType != own.nType) std::abort();
    for (uint32_t i = 0; i < CXMLAdresse::eTexts; ++i)
        if (again.sText[i] != own.sText[i]) std::abort();
    return 0;
}
