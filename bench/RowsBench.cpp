// The read side of the document rows at the size of a well-used store: a search over 10,000
// rows (all, filtered by date and amount, by a subject word, by a tag) and handing out 1,000
// fetched rows with their text blocks. Target: each below 10 ms. Tracing is off: at the default
// level every lock of the database writes a trace line, which would be measured instead.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/store/MainDatabase.h"

namespace {

constexpr uint32_t kRows = 10000;
constexpr int64_t kNoBound = INT64_MIN;

struct SStore {
    SStore() : config(&env), history(&env), db(&env, &history, &config) {
        Tracer().SetTraceLevel(kTraceLevelOff);
        (void)env.CreateDir("/data");
        (void)env.CreateDir("/data/database");
        db.SetBasePath("/data", "Bench", "anna");
        if (!db.Create()) std::abort();
        config.m_Configdata.MaxResultSet = 20000;
        const char* tags[] = {"Versicherung", "Steuer", "Haus", "Auto"};
        for (const char* szTag : tags) db.AddTag(szTag, true);
        for (uint32_t k = 1; k <= kRows; ++k) {
            const std::string sSubject = "Rechnung Stadtwerke " + std::to_string(k % 500);
            const std::string sTags = std::string(tags[k % 4]) + ";" + tags[(k / 4) % 4];
            db.AddRow(0, 20200101 + (k % 4) * 10000 + (k % 12 + 1) * 100 + k % 28 + 1, static_cast<uint16_t>(k % 8 + 1),
                      static_cast<int64_t>(k * 37 % 200000) - 20000, k % 3 == 0, sSubject.c_str(), sTags.c_str(), 2,
                      k % 2 == 0);
        }
    }
    CMemEnv env;
    CDeviceConfigStorage config;
    CHistory history;
    CMainDatabase db;
};

SStore& Store() {
    static auto* pStore = new SStore();
    return *pStore;
}

void BM_SearchAllRows(benchmark::State& state) {
    CMainDatabase& db = Store().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Search(0, 0, 0, 0, 0, 0, kNoBound, kNoBound, 0, 0, "", "", ""));
    state.counters["found"] = db.ResultSet().GetCount();
}
BENCHMARK(BM_SearchAllRows)->Unit(benchmark::kMillisecond);

void BM_SearchDateAmountPaid(benchmark::State& state) {
    CMainDatabase& db = Store().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Search(0, 0, 0, 20210101, 20221231, 0, 0, 100000, 2, 2, "", "", ""));
    state.counters["found"] = db.ResultSet().GetCount();
}
BENCHMARK(BM_SearchDateAmountPaid)->Unit(benchmark::kMillisecond);

void BM_SearchSubjectWordAndTag(benchmark::State& state) {
    CMainDatabase& db = Store().db;
    for (auto _ : state)
        benchmark::DoNotOptimize(db.Search(0, 0, 0, 0, 0, 0, kNoBound, kNoBound, 0, 0, "stadtwerke", "Steuer", ""));
    state.counters["found"] = db.ResultSet().GetCount();
}
BENCHMARK(BM_SearchSubjectWordAndTag)->Unit(benchmark::kMillisecond);

void BM_FetchNext1000(benchmark::State& state) {
    CMainDatabase& db = Store().db;
    ReturnDataRow row;
    for (auto _ : state) {
        state.PauseTiming();
        db.Search(0, 0, 0, 0, 0, 0, kNoBound, kNoBound, 0, 0, "", "", "");
        state.ResumeTiming();
        for (int i = 0; i < 1000; ++i) std::free(db.FetchNext(&row));
    }
}
BENCHMARK(BM_FetchNext1000)->Unit(benchmark::kMillisecond);

}  // namespace
