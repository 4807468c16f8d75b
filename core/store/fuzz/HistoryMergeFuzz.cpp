// Fuzz target of the history merge: any bytes as the cloud copy (a plain container) merged into a
// local database that has changes of its own. The local database file and history never change.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

namespace {

const char* const kAddress[CAdressStamm::kTexts] = {"Firma", "", "", "DE", "10115", "Berlin", "Hauptstr. 1",
                                                   "", "", "", "", ""};

// The local side: uploaded once, then an address, a tag and two documents of its own.
struct SLocal {
    SLocal() : config(&env), history(&env), db(&env, &history, &config) {
        for (const char* szDir : {"/data", "/data/database", "/data/dokumentes"}) (void)env.CreateDir(szDir);
        db.SetBasePath("/data", "Pixel", "anna");
        if (!db.Create() || db.AdressAddRow(2, kAddress) == 0) std::abort();
        if (!db.SetCloudUpload("file", "rev", static_cast<uint32_t>(env.NowSeconds()), 1)) std::abort();
        env.AdvanceMicros(60'000'000);
        if (db.AdressAddRow(2, kAddress) == 0 || db.AddTag("Steuer", true) <= 0) std::abort();
        for (int i = 0; i < 2; ++i) {
            const uint32_t nKey = db.AddRow(2, 20260105, 5, -100, false, "Miete", "Steuer", 1, false);
            if (nKey == 0 || !history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, nKey, 0)) std::abort();
            history.AddDocuFileInfo(CHistoryChangeEntryDocuFile::SeiteHinzu, 1, 0);
        }
        if (!db.Save() || env.ReadFileToBytes("/data/database/MainDB.dat", &file) != kEnvOk) std::abort();
        nEntries = history.nEntries();
    }
    CMemEnv env;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
    std::vector<uint8_t> file;
    uint32_t nEntries = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
    static SLocal* pLocal = new SLocal();
    SLocal& local = *pLocal;
    if (nSize > UINT32_MAX) return 0;
    CHistory cloudHistory(&local.env);
    CMainDatabase cloud(&local.env, &cloudHistory, &local.config);
    cloud.SetBasePath("/data", local.db.sGeraet().c_str(), "anna");
    if (cloud.OpenReadEncrypted(CSerializer::eMainDB, "", 5, pData, static_cast<uint32_t>(nSize)))
        (void)cloud.WriteHistoryToDB(local.db, local.db.nAktUserDevice(), local.db.Header().m_nSequenzUpdateCloud,
                                     "file", "rev2", 1);
    std::vector<uint8_t> after;
    if (local.env.ReadFileToBytes("/data/database/MainDB.dat", &after) != kEnvOk || after != local.file ||
        local.history.nEntries() != local.nEntries)
        std::abort();
    return 0;
}
