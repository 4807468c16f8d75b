// The store functions of the flat interface on a store of 10,000 documents in a temporary folder:
// a search with the first 100 fetched rows, a new one-page document, and the auto-fill callback.
// Tracing is off.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/Tracer.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/interface/velunora.h"

namespace {

constexpr int kRows = 10000;

std::vector<uint8_t> ReadBytes(const char* szPath) {
  std::ifstream file(szPath, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The core's folder for the whole run: at exit the core is shut down, then the folder removed.
struct SBenchCore {
  CTempFolder folder{"velunora-flatstore-bench"};
  ~SBenchCore() { CoreShutdown(); }
};

// One store for every benchmark of the run.
void EnsureStore() {
  static const SBenchCore core;
  static const bool bReady = [] {
    const std::string& sBase = core.folder.Path();
    if (!libInitSDK(sBase.c_str(), 11000)) {
      fprintf(stderr, "start: %s\n", libGetLastError(nullptr));
      std::abort();
    }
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

// A photographed page is stored as a new one-page document: its row, then its file (target below
// 500 ms). Loading the page into the stack is not timed. Page texts are switched off: recognising
// them is measured apart.
void BM_AddRowAndBuildOnePageDocument(benchmark::State& state) {
  EnsureStore();
  const std::vector<uint8_t> jpeg = ReadBytes(VELUNORA_EXAMPLES_DIR "/photos/page-1.jpg");
  if (jpeg.empty() || !libInitScanStapel()) {
    state.SkipWithError(jpeg.empty() ? "no page to load" : libGetLastError(nullptr));
    return;
  }
  libSetOCRFunctional(false);
  int nLastKey = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const bool bLoaded = libFreeAllScannedPages() && libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size()));
    state.ResumeTiming();
    if (!bLoaded || libNPages() != 1) {
      state.SkipWithError("the page did not load");
      break;
    }
    const int nAccessKey = libAddRow(0, 20260401, 1, 4990, false, "Rechnung Stadtwerke neu", "", 2, false);
    if (nAccessKey == 0 || !imageBuildDokument(nullptr, 0, nAccessKey, false, 0, 0)) {
      state.SkipWithError(libDBGetLastError(nullptr));
      break;
    }
    nLastKey = nAccessKey;
  }
  // The stored file and its thumbnail must read, or the time measured nothing.
  if (nLastKey != 0 && (imageExistsFileLocalDocument(nLastKey) & 5) != 5) state.SkipWithError("no stored file");
}
BENCHMARK(BM_AddRowAndBuildOnePageDocument)->Unit(benchmark::kMillisecond);

// The auto-fill result arrives on a scheduler worker; the host wakes on it.
struct SAutoFillArrival {
  std::mutex mutex;
  std::condition_variable arrived;
  bool bArrived = false;
  std::string sResult;
};
SAutoFillArrival g_arrival;

int OnAutoFillReady(const char* szResult) {
  {
    std::lock_guard<std::mutex> lock(g_arrival.mutex);
    g_arrival.sResult = szResult ? szResult : "";
    g_arrival.bArrived = true;
  }
  ExternDataFree(const_cast<char*>(szResult));
  g_arrival.arrived.notify_one();
  return 1;
}

// The time from an auto-fill request to its result in the host's callback, with the background
// scheduler running, as the user types a subject (target within 100 ms).
void BM_SearchAutoFillCallbackLatency(benchmark::State& state) {
  EnsureStore();
  libSetCallbackSearchAutoFillReady(OnAutoFillReady);
  if (!libBackgroundSchedulerStart()) {
    state.SkipWithError("no background scheduler");
    return;
  }
  for (auto _ : state) {
    std::unique_lock<std::mutex> lock(g_arrival.mutex);
    g_arrival.bArrived = false;
    const auto tRequest = std::chrono::steady_clock::now();
    if (!libSearchAutoFill("Stadtw", 255)) {
      state.SkipWithError("request refused");
      break;
    }
    if (!g_arrival.arrived.wait_for(lock, std::chrono::seconds(5), [] { return g_arrival.bArrived; })) {
      state.SkipWithError("no callback within 5 s");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - tRequest).count());
    if (g_arrival.sResult.find("Stadtwerke") == std::string::npos) {
      state.SkipWithError("the result lacks the subject");
      break;
    }
  }
  libSearchAutoFillAbort();
  libSetCallbackSearchAutoFillReady(nullptr);
}
BENCHMARK(BM_SearchAutoFillCallbackLatency)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
