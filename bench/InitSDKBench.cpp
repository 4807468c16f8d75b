// Start-up of the core as the app does it at every launch (libInitSDK): on an existing
// installation whose main database holds 10,000 documents (10,000 subjects, 50 tags, 2,000
// addresses, 20,000 history entries), and on a new installation. Real files in a temporary folder.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/interface/VelunoraSDK.h"
#include "core/store/tests/MainDBImage.h"

namespace {

namespace fs = std::filesystem;
using store_test::Bytes;
using store_test::CMainDBImage;

constexpr uint32_t kRows = 10000;
constexpr uint32_t kTags = 50;
constexpr uint32_t kAddresses = 2000;
constexpr uint32_t kHistory = 20000;

Bytes MainDBFile() {
  CMainDBImage image(10007);
  image.Header(1000, kHistory + 1, "DummyDeviceSDK", "DummyUserSDK").U32(kRows);
  Bytes entries;
  for (uint32_t i = kHistory; i >= 1; --i) {
    const Bytes e = CMainDBImage::HistoryEntry(1000 + i, 1, i % kRows + 1, 0x10001, i, "Rechnung " + std::to_string(i));
    entries.insert(entries.end(), e.begin(), e.end());
  }
  image.U32(0).U32(kHistory).U32(static_cast<uint32_t>(entries.size())).Raw(entries);
  for (uint32_t k = 1; k <= kRows; ++k) image.Row(0x10001, k, 100 + k, 20260101, k % 8 + 1, k, 2, k * 100, k % kTags + 1);
  std::vector<std::pair<std::string, uint32_t>> subjects, tags;
  for (uint32_t k = 1; k <= kRows; ++k) subjects.emplace_back("Rechnung Nummer " + std::to_string(k), k);
  for (uint32_t t = 1; t <= kTags; ++t) tags.emplace_back("Schlagwort " + std::to_string(t), t);
  image.List(subjects).List(tags).Signature(1);
  image.U32(kTags);
  for (uint32_t t = 1; t <= kTags; ++t) image.U32(1).U32(t).U32(1).U32(t);
  image.UserList({"DummyUserSDK"}, 0).UserList({"DummyDeviceSDK"}, 0).U32(0);
  image.U32(kAddresses);
  for (uint32_t a = 1; a <= kAddresses; ++a) {
    Bytes row(72, 0);
    for (int i = 0; i < 4; ++i) row[i] = static_cast<uint8_t>(a >> (8 * i));
    for (uint32_t f : {8u, 24u, 28u, 32u})
      for (int i = 0; i < 4; ++i) row[f + i] = static_cast<uint8_t>(a >> (8 * i));
    image.Raw(row);
  }
  std::vector<std::pair<std::string, uint32_t>> names, plz, orte, strassen;
  for (uint32_t a = 1; a <= kAddresses; ++a) {
    names.emplace_back("Firma " + std::to_string(a), a);
    plz.emplace_back(std::to_string(10000 + a), a);
    orte.emplace_back("Ort " + std::to_string(a), a);
    strassen.emplace_back("Strasse " + std::to_string(a), a);
  }
  image.List(names).List(plz).List(orte).List(strassen);
  for (int i = 0; i < 5; ++i) image.List({});
  image.Signature(2);
  image.List({{"Brief", 1}, {"Lohn", 2}, {"Bank", 3}, {"Lieferschein", 4}, {"Rechnung", 5}, {"Vertrag", 6},
              {"Urkunde", 7}, {"Sonstiges", 8}});
  return image.File();
}

std::string NewFolder() {
  char szTemplate[] = "/tmp/velunora-initbench-XXXXXX";
  return mkdtemp(szTemplate);
}

void BM_InitExistingInstallation(benchmark::State& state) {
  const std::string sBase = NewFolder();
  {
    CVelunoraSDK sdk;
    if (!sdk.Init(sBase.c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
  const Bytes file = MainDBFile();
  std::ofstream(sBase + "/Velunora/database/MainDB.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
  for (auto _ : state) {
    CVelunoraSDK sdk;
    if (!sdk.Init(sBase.c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
  state.counters["MainDB_KB"] = static_cast<double>(file.size()) / 1024;
  std::error_code error;
  fs::remove_all(sBase, error);
}
BENCHMARK(BM_InitExistingInstallation)->Unit(benchmark::kMillisecond);

void BM_InitNewInstallation(benchmark::State& state) {
  std::vector<std::string> folders;
  for (auto _ : state) {
    state.PauseTiming();
    folders.push_back(NewFolder());
    state.ResumeTiming();
    CVelunoraSDK sdk;
    if (!sdk.Init(folders.back().c_str(), 11000)) state.SkipWithError(sdk.sLastError());
  }
  std::error_code error;
  for (const std::string& sFolder : folders) fs::remove_all(sFolder, error);
}
BENCHMARK(BM_InitNewInstallation)->Unit(benchmark::kMillisecond);

}  // namespace
