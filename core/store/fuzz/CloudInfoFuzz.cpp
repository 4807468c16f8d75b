// Fuzz target of the information on a cloud copy: any bytes as the copy's image. Reading it never
// changes the local store.
#include "core/store/fuzz/CloudStoreFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    cloud_fuzz::SLocalStore s;
    const cloud_fuzz::Files before = [&] {
        cloud_fuzz::Files files;
        cloud_fuzz::Collect(s.env, "/data", files);
        return files;
    }();
    uint32_t nState = 0, nRows = 0, nSaveTime = 0, nUsers = 0, nDevices = 0;
    CMainDatabase::enNutzung eNutzung{};
    CMainDatabase::enDBState eDBState{};
    const bool bOk = s.db.ReadDBInfo(pData, static_cast<uint32_t>(nSize), "", 0, nState, nRows, nSaveTime, nUsers,
                                     nDevices, eNutzung, eDBState);
    if (bOk && nState > 1) std::abort();
    cloud_fuzz::Files after;
    cloud_fuzz::Collect(s.env, "/data", after);
    if (after != before) std::abort();
    return 0;
}
