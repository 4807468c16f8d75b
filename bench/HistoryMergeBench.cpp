// The history merge of two installations sharing a store of 10,000 documents: each side made 200
// changes since the last upload (A 100 new documents and 100 changed ones; B 50 new documents,
// which the merge re-keys, and 150 changed ones). Measured: the merge of A's copy into B's changes
// on the temporary object (load of the copy, sync point, replay, rename plan and the ".mrg" save),
// and the case where A has nothing new and B's copy replaces A's database. Tracing is off.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

namespace {

constexpr uint32_t kRows = 10000;

struct SSide {
    SSide(CMemEnv& env, const std::string& sBase, const char* szDevice)
        : sBase(sBase), config(&env), history(&env), db(&env, &history, &config) {
        for (const char* szSub : {"", "/database", "/dokumentes"}) (void)env.CreateDir(sBase + szSub);
        db.SetBasePath(sBase.c_str(), szDevice, "anna");
    }
    std::string sBase;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
};

uint32_t AddDocument(SSide& side, uint32_t k) {
    const uint32_t nKey = side.db.AddRow(0, 20240101 + k % 28, static_cast<uint16_t>(k % 8 + 1), k * 37 % 90000,
                                         false, ("Rechnung " + std::to_string(k % 500)).c_str(), "", 2, false);
    if (nKey == 0 || !side.history.New(CHistoryEntryData::DocuFile, CHistoryEntryData::Add, nKey, 0)) std::abort();
    side.history.AddDocuFileInfo(CHistoryChangeEntryDocuFile::SeiteHinzu, 1, 0);
    return nKey;
}

void ChangeDocument(SSide& side, uint32_t nKey) {
    CMainData* pRow = nullptr;
    if (!side.db.GetDataRow(nKey, &pRow)) std::abort();
    const CMainData row = *pRow;
    if (!side.db.UpdateRow(false, nKey, row.Partner, row.Date + 1, static_cast<uint16_t>(row.DokuTyp), row.Betrag + 1,
                           false, "Geaendert", "", row.Pages, false))
        std::abort();
}

std::vector<uint8_t> FileOf(CMemEnv& env, const SSide& side) {
    std::vector<uint8_t> bytes;
    if (env.ReadFileToBytes(side.sBase + "/database/MainDB.dat", &bytes) != kEnvOk) std::abort();
    return bytes;
}

struct SStores {
    SStores() {
        Tracer().SetTraceLevel(kTraceLevelOff);
        if (!a.db.Create()) std::abort();
        for (uint32_t k = 1; k <= kRows; ++k) AddDocument(a, k);
        if (!a.db.Save() || !a.db.SetCloudUpload("file", "rev1", static_cast<uint32_t>(env.NowSeconds()), 1)) std::abort();
        // B joins with A's copy and uploads it with its device.
        if (env.WriteBytesToFile(b.sBase + "/database/MainDB.dat", FileOf(env, a)) != kEnvOk) std::abort();
        if (!b.db.Load(nullptr, nullptr, "", 5) || !b.db.Save()) std::abort();
        if (!b.db.SetCloudUpload("file", "rev2", static_cast<uint32_t>(env.NowSeconds()), 1)) std::abort();
        fromB = FileOf(env, b);
    }
    // A took B's copy (the merge that replaces); then both sides change 200 documents.
    void ChangeBoth() {
        if (env.WriteBytesToFile(a.sBase + "/database/MainDB.dat", fromB) != kEnvOk) std::abort();
        if (!a.db.Load(nullptr, nullptr, "", 5)) std::abort();
        env.AdvanceMicros(60'000'000);
        for (uint32_t k = 0; k < 100; ++k) AddDocument(a, kRows + k);
        for (uint32_t k = 1; k <= 100; ++k) ChangeDocument(a, k * 7);
        if (!a.db.Save() || !a.db.SetCloudUpload("file", "rev3", static_cast<uint32_t>(env.NowSeconds()), 1)) std::abort();
        fromA = FileOf(env, a);
        env.AdvanceMicros(60'000'000);
        for (uint32_t k = 0; k < 50; ++k) AddDocument(b, kRows + k);
        for (uint32_t k = 1; k <= 150; ++k) ChangeDocument(b, k * 11);
        if (!b.db.Save()) std::abort();
    }
    int Merge(SSide& side, const std::vector<uint8_t>& image) {
        CHistory history(&env);
        CMainDatabase cloud(&env, &history, &side.config);
        cloud.SetBasePath(side.sBase.c_str(), side.db.sGeraet().c_str(), "anna");
        if (!cloud.OpenReadEncrypted(CSerializer::eMainDB, "", 5, image.data(), static_cast<uint32_t>(image.size())))
            std::abort();
        return cloud.WriteHistoryToDB(side.db, side.db.nAktUserDevice(), side.db.Header().m_nSequenzUpdateCloud,
                                      "file", "rev3", static_cast<uint32_t>(env.NowSeconds()));
    }
    CMemEnv env;
    SSide a{env, "/A", "PhoneA"};
    SSide b{env, "/B", "PhoneB"};
    std::vector<uint8_t> fromA, fromB;
};

SStores& Stores() {
    static auto* pStores = new SStores();
    return *pStores;
}

void BM_MergeCopyReplacesUnchangedDatabase(benchmark::State& state) {
    SStores& s = Stores();
    for (auto _ : state)
        if (s.Merge(s.a, s.fromB) != CMainDatabase::eMergeReplace) std::abort();
}
BENCHMARK(BM_MergeCopyReplacesUnchangedDatabase)->Unit(benchmark::kMillisecond);

void BM_MergeBothSidesChanged(benchmark::State& state) {
    SStores& s = Stores();
    static const bool bChanged = (s.ChangeBoth(), true);
    (void)bChanged;
    for (auto _ : state)
        if (s.Merge(s.b, s.fromA) != CMainDatabase::eMergeMerged) std::abort();
}
BENCHMARK(BM_MergeBothSidesChanged)->Unit(benchmark::kMillisecond);

}  // namespace
