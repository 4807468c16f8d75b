// Fuzz target of DynContentDB.dat: any bytes as the file. A store that loads must serve every
// trigger and save and load again with the same item count.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/DynContentDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    (void)env.CreateDir("/data");
    (void)env.CreateDir("/data/database");
    if (env.WriteBytesToFile("/data/database/DynContentDB.dat", std::span<const uint8_t>(pData, nSize)) != kEnvOk)
        return 0;
    CDynContentDB db(&env);
    db.SetBasePath("/data");
    if (!db.Load()) return 0;
    const uint32_t nItems = db.nItems();
    for (uint32_t nTrigger = 0; nTrigger <= 4; ++nTrigger) {
        ReturnDynContentItem item{};
        std::free(db.Get(nTrigger, item));
    }
    db.UpdateOrInsert(7, 1, 1, 1, 0, 0, "https://x", "Text", 0, 0);
    if (!db.Save()) std::abort();
    CDynContentDB again(&env);
    again.SetBasePath("/data");
    if (!again.Load() || again.nItems() < nItems) std::abort();
    return 0;
}
