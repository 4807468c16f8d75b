// Fuzz target of the main database reader: any bytes as "MainDB.dat" (a plain container).
// Whatever loads must save and load again with the same rows and lists.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    (void)env.CreateDir("/data");
    (void)env.CreateDir("/data/database");
    if (env.WriteBytesToFile("/data/database/MainDB.dat", std::span<const uint8_t>(pData, nSize)) != kEnvOk) return 0;
    CDeviceConfigStorage config(&env);
    CHistory history(&env);
    CMainDatabase db(&env, &history, &config);
    db.SetBasePath("/data", "Pixel\xC2\xA7\xC2\xA7" "2", "anna");
    if (!db.Load(nullptr, nullptr, "", 5)) return 0;
    const size_t nRows = db.Content().rows.size();
    const uint32_t nSubjects = db.Content().subjects.GetSize();
    const uint32_t nEntries = history.nEntries();
    if (!db.Save()) std::abort();
    CHistory reloadedHistory(&env);
    CMainDatabase reloaded(&env, &reloadedHistory, &config);
    reloaded.SetBasePath("/data", db.sGeraet().c_str(), "anna");
    if (!reloaded.Load(nullptr, nullptr, "", 5)) std::abort();
    if (reloaded.Content().rows.size() != nRows || reloaded.Content().subjects.GetSize() != nSubjects ||
        reloadedHistory.nEntries() < nEntries)
        std::abort();
    return 0;
}
