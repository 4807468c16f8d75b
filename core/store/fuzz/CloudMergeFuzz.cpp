// Fuzz target of the merge of a cloud copy: any bytes as the copy's image. Whatever the merge
// gives, the local database file stays as it was until a commit (a copy that replaces it is taken
// whole and must load), and a rolled-back merge leaves no file behind.
#include "core/store/fuzz/CloudStoreFixture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    cloud_fuzz::SLocalStore s;
    const std::vector<uint8_t> before = s.File("/data/database/MainDB.dat");
    const uint32_t nResult = s.db.MergeDB(pData, static_cast<uint32_t>(nSize), "fid", "r2", 1);
    switch (nResult) {
        case CMainDatabase::eMergeStateFailed:
        case CMainDatabase::eMergeStateNoChanges:
            if (s.File("/data/database/MainDB.dat") != before) std::abort();
            if (s.env.FileExists("/data/database/MainDB.dat.mrg")) std::abort();
            break;
        case CMainDatabase::eMergeStateReplace:
            if (s.File("/data/database/MainDB.dat") != std::vector<uint8_t>(pData, pData + nSize)) std::abort();
            break;
        case CMainDatabase::eMergeStateMerged:
            if (s.File("/data/database/MainDB.dat") != before) std::abort();
            if (!s.db.CloseMergeDB(CMainDatabase::eMergeStateMerged, false)) std::abort();
            if (s.env.FileExists("/data/database/MainDB.dat.mrg") ||
                s.env.FileExists("/data/database/MergeMoveDataFiles.dat"))
                std::abort();
            break;
        default:
            std::abort();
    }
    return 0;
}
