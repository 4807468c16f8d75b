// Fuzz target of NotificationDB.dat: any bytes as the file. A store that loads must hand out
// every notification and save and load again with the same rows.
#include <cstdint>
#include <cstdlib>

#include "core/foundation/testing/MemEnv.h"
#include "core/store/NotificationDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    CMemEnv env;
    (void)env.CreateDir("/data");
    (void)env.CreateDir("/data/database");
    if (env.WriteBytesToFile("/data/database/NotificationDB.dat", std::span<const uint8_t>(pData, nSize)) != kEnvOk)
        return 0;
    CNotificationDB db(&env);
    db.SetBasePath("/data", "Pixel", "anna");
    if (!db.Load(nullptr)) return 0;
    const uint32_t nRows = db.nRows();
    ReturnNotification out{};
    for (uint32_t nPosition = 0; char* pText = db.FetchNotification(nPosition, out);) std::free(pText);
    if (!db.Save()) std::abort();
    CNotificationDB again(&env);
    again.SetBasePath("/data", "Pixel", "anna");
    if (!again.Load(nullptr) || again.nRows() != nRows) std::abort();
    return 0;
}
