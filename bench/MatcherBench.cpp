// Time of loading the three shipped bank and postcode tables from resources/matcher (fresh objects
// each round, files in the page cache) and of one postcode-and-town lookup in the loaded table.
#include <benchmark/benchmark.h>

#include <string>

#include "core/analysis/BankenStamm.h"
#include "core/analysis/BankenStamm2.h"
#include "core/analysis/PLZStamm.h"

namespace {

const std::string kFolder = std::string(VELUNORA_RESOURCE_DIR) + "/matcher/";

void BM_LoadMatcherTables(benchmark::State& state) {
    for (auto _ : state) {
        CBankenStamm bics(CEnv::Default(), kFolder.c_str());
        CPLZStamm towns(CEnv::Default(), kFolder.c_str());
        CBankenStamm2 banks(CEnv::Default(), kFolder.c_str());
        bool bLoaded = bics.Load() && towns.Load() && banks.Load();
        if (!bLoaded)
            state.SkipWithError("tables not loaded");
        benchmark::DoNotOptimize(bLoaded);
    }
}
BENCHMARK(BM_LoadMatcherTables)->Unit(benchmark::kMillisecond);

void BM_FindPLZOrt(benchmark::State& state) {
    CPLZStamm towns(CEnv::Default(), kFolder.c_str());
    if (!towns.Load())
        state.SkipWithError("table not loaded");
    // A postcode of six towns (the wanted one not first), one of two spellings and plain ones.
    const char* const aQueries[][2] = {{"66851", "Queidersbach"}, {"50447", "K\xC3\xB6ln"},
                                       {"80331", "M\xC3\xBCnchen"}, {"01067", "Dresden"}};
    size_t i = 0;
    for (auto _ : state) {
        int nScore = 0;
        const char* szTown = towns.FindPLZOrt(aQueries[i % 4][0], aQueries[i % 4][1], nScore);
        benchmark::DoNotOptimize(szTown);
        ++i;
    }
}
BENCHMARK(BM_FindPLZOrt);

}  // namespace
