// The local store the cloud-copy fuzz targets work against: one made once (three documents, an
// upload, one more document), its files copied into a fresh memory environment for every input.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

namespace cloud_fuzz {

using Files = std::map<std::string, std::vector<uint8_t>>;

inline void Collect(CMemEnv& env, const std::string& sDir, Files& files) {
    std::vector<std::string> names;
    if (env.ListDir(sDir, &names) != kEnvOk) {
        (void)env.ReadFileToBytes(sDir, &files[sDir]);
        return;
    }
    for (const std::string& s : names) Collect(env, sDir + "/" + s, files);
}

inline const Files& LocalStoreFiles() {
    static const Files files = [] {
        CMemEnv env;
        for (const char* szDir : {"/data", "/data/database", "/data/dokumentes", "/data/docStamps"})
            (void)env.CreateDir(szDir);
        CDeviceConfigStorage config(&env);
        CHistory history(&env);
        CMainDatabase db(&env, &history, &config);
        db.SetBasePath("/data", "Pixel", "anna");
        if (!db.Create()) std::abort();
        for (int i = 0; i < 3; ++i) {
            if (db.AddRow(0, 20260101, 1, 100, false, "Brief", "", 1, false) == 0) std::abort();
            history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, db.nLastKey(), 0);
        }
        if (!db.SetCloudUpload("fid", "r1", 1000, 1)) std::abort();
        // A change since the upload, so that a copy changed elsewhere is merged.
        if (db.AddRow(0, 20260103, 1, 100, false, "Brief", "", 1, false) == 0) std::abort();
        history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, db.nLastKey(), 0);
        if (!db.Save()) std::abort();
        Files result;
        Collect(env, "/data", result);
        return result;
    }();
    return files;
}

// A fresh environment holding the local store, and a database object on it (loaded).
struct SLocalStore {
    SLocalStore() {
        for (const char* szDir : {"/data", "/data/database", "/data/dokumentes", "/data/docStamps"})
            (void)env.CreateDir(szDir);
        for (const auto& [sPath, bytes] : LocalStoreFiles())
            if (env.WriteBytesToFile(sPath, bytes) != kEnvOk) std::abort();
        db.SetBasePath("/data", "Pixel\xC2\xA7\xC2\xA7" "2", "anna");
        if (!db.Load(nullptr, nullptr, "", 5)) std::abort();
    }
    std::vector<uint8_t> File(const char* szPath) {
        std::vector<uint8_t> bytes;
        (void)env.ReadFileToBytes(szPath, &bytes);
        return bytes;
    }

    CMemEnv env;
    CDeviceConfigStorage config{&env};
    CHistory history{&env};
    CMainDatabase db{&env, &history, &config};
};

}  // namespace cloud_fuzz
