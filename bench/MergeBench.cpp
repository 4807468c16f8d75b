// Merging a cloud copy at the size of a well-used store: two folders of 10,000 documents that
// share one store, each with 200 changes since the last upload (150 changed rows and 50 new
// documents, which the merge re-keys). Targets: MergeDB and the commit (CloseMergeDB 3, true)
// together below 1 s; a copy that replaces an unchanged database (result 2) below 300 ms.
// Tracing is off. Every iteration starts from the same files (restored outside the timing).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Format.h"
#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

namespace {

constexpr uint32_t kRows = 10000;
constexpr uint32_t kChanged = 150;
constexpr uint32_t kNew = 50;

using Files = std::map<std::string, std::vector<uint8_t>>;

void Collect(CMemEnv& env, const std::string& sDir, Files& files) {
    std::vector<std::string> names;
    if (env.ListDir(sDir, &names) != kEnvOk) {
        (void)env.ReadFileToBytes(sDir, &files[sDir]);
        return;
    }
    for (const std::string& s : names) Collect(env, sDir + "/" + s, files);
}

// One data folder with its database object.
struct SFolder {
    SFolder(CMemEnv& e, std::string sBaseIn, const char* szDevice) : env(e), sBase(std::move(sBaseIn)) {
        for (const char* szDir : {"", "/database", "/dokumentes", "/docStamps"}) (void)env.CreateDir(sBase + szDir);
        db.SetBasePath(sBase.c_str(), szDevice, "anna");
    }
    std::vector<uint8_t> DbFile() {
        std::vector<uint8_t> bytes;
        (void)env.ReadFileToBytes(sBase + "/database/MainDB.dat", &bytes);
        return bytes;
    }
    std::vector<uint8_t> Upload(const char* szRevision) {
        if (!db.SetCloudUpload("fid", szRevision, static_cast<uint32_t>(env.NowSeconds()), 1)) std::abort();
        return DbFile();
    }
    uint32_t AddDocument(uint32_t n) {
        const std::string sSubject = sFormatC("Rechnung Stadtwerke %u", n);
        const uint32_t nKey = db.AddRow(0, 20240101 + n % 28, 1, n * 37, false, sSubject.c_str(), "", 1, false);
        if (nKey == 0) std::abort();
        history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, nKey, 0);
        return nKey;
    }
    void PutDocument(uint32_t nKey) {
        char szName[64];
        bool bDeleted = false;
        if (!db.GetDocFilename(nKey, szName, sizeof szName, bDeleted)) std::abort();
        const std::vector<uint8_t> bytes(20000, 7);
        (void)env.WriteBytesToFile(sBase + "/dokumentes/" + szName, bytes);
        (void)env.WriteBytesToFile(sBase + sFormatC("/docStamps/StampImage_%u.dat", nKey), bytes);
    }
    // 150 changed rows and 50 new documents with their files.
    void Change(uint32_t nSeed) {
        for (uint32_t i = 0; i < kChanged; ++i) {
            const uint32_t nKey = 1 + (nSeed + i * 61) % kRows;
            const std::string sSubject = sFormatC("Geaendert %u %u", nSeed, i);
            if (!db.UpdateRow(false, nKey, 0, 20250101, 2, 100 + i, true, sSubject.c_str(), "", 1, false)) std::abort();
        }
        for (uint32_t i = 0; i < kNew; ++i) PutDocument(AddDocument(kRows + nSeed + i));
        if (!db.Save()) std::abort();
    }

    CMemEnv& env;
    std::string sBase;
    CDeviceConfigStorage config{&env};
    CHistory history{&env};
    CMainDatabase db{&env, &history, &config};
};

// The files of the local folder before the merge, and the copy it merges.
struct SScenario {
    Files local;
    std::vector<uint8_t> copy;
    std::string sDevice;
};

struct SScenarios {
    SScenarios() {
        Tracer().SetTraceLevel(kTraceLevelOff);
        CMemEnv env;
        SFolder a(env, "/A", "Pixel"), b(env, "/B", "Tab");
        if (!a.db.Create()) std::abort();
        for (uint32_t n = 1; n <= kRows; ++n) a.AddDocument(n);
        if (!a.db.Save()) std::abort();
        const std::vector<uint8_t> first = a.Upload("r1");
        uint32_t nState = 0, n = 0;
        CMainDatabase::enNutzung eNutzung{};
        CMainDatabase::enDBState eDBState{};
        if (!b.db.ReadDBInfo(first.data(), static_cast<uint32_t>(first.size()), "", 1, nState, n, n, n, n, eNutzung,
                             eDBState))
            std::abort();
        // Result 2: A, unchanged since its upload, takes B's upload of B's changes.
        Files aUnchanged;
        Collect(env, "/A", aUnchanged);
        env.SetNowSeconds(env.NowSeconds() + 10);
        b.Change(1);
        Files bChanged;
        Collect(env, "/B", bChanged);
        replace = {aUnchanged, b.Upload("r2"), "Pixel\xC2\xA7\xC2\xA7" "2"};
        // Result 3: A changes too, uploads, and B (with its changes, before its upload) merges.
        a.Change(5000);
        merge = {bChanged, a.Upload("r3"), b.db.sGeraet()};
    }
    SScenario replace;
    SScenario merge;
};

SScenarios& Scenarios() {
    static auto* p = new SScenarios();
    return *p;
}

// A fresh environment holding the scenario's local folder, loaded.
struct SRun {
    explicit SRun(const SScenario& s, const std::string& sBase) : folder(env, sBase, s.sDevice.c_str()) {
        for (const auto& [sPath, bytes] : s.local) (void)env.WriteBytesToFile(sPath, bytes);
        if (!folder.db.Load(nullptr, nullptr, "", 5)) std::abort();
    }
    CMemEnv env;
    SFolder folder;
};

void BM_MergeAndCommit(benchmark::State& state) {
    const SScenario& s = Scenarios().merge;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<SRun>(s, "/B");
        state.ResumeTiming();
        if (run->folder.db.MergeDB(s.copy.data(), static_cast<uint32_t>(s.copy.size()), "fid", "r3", 1) !=
                CMainDatabase::eMergeStateMerged ||
            !run->folder.db.CloseMergeDB(CMainDatabase::eMergeStateMerged, true))
            state.SkipWithError(run->folder.db.sLastError());
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(run->folder.db.Content().rows.size());
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MergeAndCommit)->Unit(benchmark::kMillisecond);

void BM_CopyReplacesUnchangedDatabase(benchmark::State& state) {
    const SScenario& s = Scenarios().replace;
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<SRun>(s, "/A");
        state.ResumeTiming();
        if (run->folder.db.MergeDB(s.copy.data(), static_cast<uint32_t>(s.copy.size()), "fid", "r2", 1) !=
            CMainDatabase::eMergeStateReplace)
            state.SkipWithError(run->folder.db.sLastError());
        state.PauseTiming();
        run.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CopyReplacesUnchangedDatabase)->Unit(benchmark::kMillisecond);

}  // namespace
