// The store functions of the flat interface on a store of 10,000 documents in a temporary folder:
// a search with the first 100 fetched rows (target below 5 ms). Tracing is off.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "core/foundation/Tracer.h"
#include "core/interface/velunora.h"

namespace {

constexpr int kRows = 10000;

// One store for every benchmark of the run.
void EnsureStore() {
  static const bool bReady = [] {
    char szTemplate[] = "/tmp/velunora-flatstore-bench-XXXXXX";
    const std::string sBase = mkdtemp(szTemplate);
    libInitSDK((sBase + "/library").c_str(), 1);
    Tracer().SetTraceLevel(kTraceLevelOff);
    const std::string sStore = sBase + "/store";
    if (!libCreateDB(sStore.c_str(), sStore.c_str(), "Bench", "anna", "", 5, "")) std::abort();
    for (int k = 1; k <= kRows; ++k) {
      const std::string sSubject = "Rechnung Stadtwerke " + std::to_string(k % 500);
      if (libAddRow(0, 20200101 + (k % 12 + 1) * 100 + k % 28 + 1, k % 8 + 1, k * 37 % 200000, false,
                    sSubject.c_str(), "", 2, false) == 0)
        std::abort();
    }
    return true;
  }();
  (void)bReady;
}

void BM_SearchAndFetch100(benchmark::State& state) {
  EnsureStore();
  for (auto _ : state) {
    const int nHits = libSearch(0, 0, 0, 0, 0, 0, INT64_MIN, INT64_MIN, 0, 0, "Stadtwerke", "", "");
    if (nHits == 0) state.SkipWithError("no hits");
    ReturnDataRow row;
    for (int i = 0; i < 100; ++i) free(libFetchNext(&row));
  }
}
BENCHMARK(BM_SearchAndFetch100)->Unit(benchmark::kMillisecond);

}  // namespace
