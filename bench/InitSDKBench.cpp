// Start-up of the core as the app does it at every launch (libInitSDK): on an existing
// installation whose main database holds 10,000 documents (10,000 subjects, 50 tags, 2,000
// addresses, 20,000 history entries), and on a new installation. Real files in a temporary folder.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/WellUsedMainDB.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/interface/VelunoraSDK.h"

namespace {

using store_test::Bytes;

constexpr uint32_t kHistory = 20000;

void BM_InitExistingInstallation(benchmark::State& state) {
  const CTempFolder folder("velunora-initbench");
  const std::string& sBase = folder.Path();
  {
    CVelunoraSDK sdk;
    if (!sdk.Init(sBase.c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
  const Bytes file = bench::WellUsedMainDB(10007, kHistory, "DummyUserSDK", {"DummyDeviceSDK"});
  std::ofstream(sBase + "/Velunora/database/MainDB.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  for (auto _ : state) {
    CVelunoraSDK sdk;
    if (!sdk.Init(sBase.c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
  state.counters["MainDB_KB"] = static_cast<double>(file.size()) / 1024;
}
BENCHMARK(BM_InitExistingInstallation)->Unit(benchmark::kMillisecond);

void BM_InitNewInstallation(benchmark::State& state) {
  std::vector<std::unique_ptr<CTempFolder>> folders;
  for (auto _ : state) {
    state.PauseTiming();
    folders.push_back(std::make_unique<CTempFolder>("velunora-initbench"));
    state.ResumeTiming();
    CVelunoraSDK sdk;
    if (!sdk.Init(folders.back()->Path().c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
}
BENCHMARK(BM_InitNewInstallation)->Unit(benchmark::kMillisecond);

}  // namespace
