// Where one invoice's time goes, in processor time (all threads of the process; the wall time of a
// loaded machine says little): the invoice photo of the examples (examples/photos/page-1.jpg, 3000 x
// 4000) recognised once, the analysis's re-read of one region, the analysis of the recognised page,
// and the whole road from import to payment JSON as the public layer takes it (the document API's
// loadFile and analyze, the payment flow's check of the result), with the text-recognition worker
// and the core's analysis running as in a host. The road's counters: its processor time as a
// multiple of recognising the page once (measured in the same run), the worker's time for the page,
// the regions re-read per page and the host's recognition time for them.
// Run with OMP_THREAD_LIMIT=1 (one engine thread, as the library's processes use).
#include <benchmark/benchmark.h>
#include <time.h>

#include <QApplication>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/String.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/image/ImageDecoder.h"
#include "core/store/VolltextDB.h"
#include "platform/coreapi/FaultingCore.h"
#include "platform/recognition/TextRecognizer.h"
#include "ui/public/AnalyzeConfiguration.h"
#include "ui/public/DocumentDataReader.h"
#include "ui/public/VelunoraSDK.h"
#include "ui/shared/WorkerOCR.h"

namespace {

const char* const kInvoicePhoto = VELUNORA_EXAMPLES_DIR "/photos/page-1.jpg";

double processCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double threadCpuMillis() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The real core with the recognition protocol metered: the page image the worker is handed (kept),
// the worker's processor time from taking a page to writing its text, and the region re-reads the
// analysis has the host recognise.
class RoadMeter : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;

  bool libNextOCRPageJPG(CoreBytes* jpeg, int* page) override {
    if (!FaultingCore::libNextOCRPageJPG(jpeg, page)) return false;
    std::lock_guard lock(m_mutex);
    m_lastPageJpeg.assign(jpeg->data(), jpeg->data() + jpeg->size());
    m_pageThread = std::this_thread::get_id();
    m_pageStartMs = threadCpuMillis();
    return true;
  }
  bool libFulltextWriteOCRFile(int page) override {
    const bool written = FaultingCore::libFulltextWriteOCRFile(page);
    std::lock_guard lock(m_mutex);
    if (std::this_thread::get_id() == m_pageThread) {
      m_pageCpuMs += threadCpuMillis() - m_pageStartMs;
      m_pageThread = {};
    }
    return written;
  }
  void libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) override {
    s_hostRegionReader = callback;
    FaultingCore::libSetCallbackReadOCRAusschnitt(callback ? &RoadMeter::meteredRegionRead : nullptr);
  }

  std::vector<uint8_t> lastPageJpeg() {
    std::lock_guard lock(m_mutex);
    return m_lastPageJpeg;
  }
  double pageCpuMs() {
    std::lock_guard lock(m_mutex);
    return m_pageCpuMs;
  }
  static int regionReads() { return s_regionReads; }
  static double regionCpuMs() { return s_regionCpuUs / 1e3; }

 private:
  static bool meteredRegionRead(const char* path) {
    const double start = threadCpuMillis();
    const bool read = s_hostRegionReader && s_hostRegionReader(path);
    s_regionCpuUs += static_cast<long>((threadCpuMillis() - start) * 1e3);
    ++s_regionReads;
    return read;
  }

  std::mutex m_mutex;
  std::vector<uint8_t> m_lastPageJpeg;
  std::thread::id m_pageThread;
  double m_pageStartMs = 0;
  double m_pageCpuMs = 0;
  static inline std::atomic<CoreReadOCRAusschnittFn> s_hostRegionReader{nullptr};
  static inline std::atomic<int> s_regionReads{0};
  static inline std::atomic<long> s_regionCpuUs{0};
};

// One library for the whole run, started as a host starts it (the public layer's initSDK in a
// temporary library folder, the worker running), with the payment flow's analysis options.
RoadMeter* startedLibrary() {
  static RoadMeter* meter = [] {
    static CTempFolder folder("velunora-invoiceroad");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.Path()));
    static int argc = 1;
    static char* argv[] = {const_cast<char*>("InvoiceRoadBench"), nullptr};
    new QApplication(argc, argv);  // lives for the whole run
    auto* metered = new RoadMeter(CoreApi::current());
    CoreApi::setCurrentForTest(metered);
    if (!VelunoraSDK::initSDK()) return static_cast<RoadMeter*>(nullptr);
    AnalyzeConfiguration payment;
    payment.setReadBIC(true);
    payment.setReadPaymentState(true);
    DocumentDataReader::setAnalyzeConfiguration(payment);
    return metered;
  }();
  return meter;
}

// The analysis's wait gives up after 5 s for each page still unrecognised, which a loaded machine can
// take for one page: the host asks again, as long as the page's recognition may take there.
constexpr int kAnalyzeAttempts = 24;

// The payment flow's import of a file: load, analyse, check the result. The JSON, empty when none.
std::string importToPaymentJson() {
  if (!DocumentDataReader::loadFile(QUrl::fromLocalFile(kInvoicePhoto), std::nullopt)) return {};
  std::optional<std::string> json;
  for (int attempt = 0; attempt < kAnalyzeAttempts && !json; ++attempt) json = CoreApi::current().libAnalyze();
  if (!json || CoreApi::current().libCheckAnalyzeResultValid(*json) < 0) return {};
  return *json;
}

// The road in one colour mode of the page handed out for recognition (the benchmarks' argument):
// 9 as the photo-payment flow sets it (with JPEG quality 100), 0 as a host's device configuration
// holds it unless set. What its first import left: the page image the worker recognised, the lines
// the recogniser reads on it, and the processor time of that reading (the median of three).
struct SRoad {
  cv::Mat page;
  std::vector<SRecognisedLine> lines;
  std::string sJson;
  double dRecogniseOnceMs = 0;
};

void setOcrColourMode(int mode) { CoreApi::current().libSetScanConfig(mode == 9 ? 100 : 90, mode); }

const SRoad* road(benchmark::State& state) {
  static std::map<int64_t, SRoad> roads;
  const int mode = static_cast<int>(state.range(0));
  RoadMeter* meter = startedLibrary();
  if (!meter) {
    state.SkipWithError("the library did not start");
    return nullptr;
  }
  setOcrColourMode(mode);
  auto found = roads.find(mode);
  if (found == roads.end()) {
    SRoad taken;
    taken.sJson = importToPaymentJson();
    SDecodeStatus status;
    taken.page = CImageDecoder::Decode(meter->lastPageJpeg(), cv::IMREAD_GRAYSCALE, status);  // as the worker
    CTextRecognizer recognizer;
    if (!taken.page.empty() && recognizer.Recognize(taken.page, taken.lines)) {
      std::vector<double> runs;
      std::vector<SRecognisedLine> lines;
      for (int n = 0; n < 3; ++n) {
        const double start = processCpuMillis();
        recognizer.Recognize(taken.page, lines);
        runs.push_back(processCpuMillis() - start);
      }
      std::sort(runs.begin(), runs.end());
      taken.dRecogniseOnceMs = runs[1];
    }
    found = roads.emplace(mode, std::move(taken)).first;
  }
  const SRoad& taken = found->second;
  if (taken.lines.empty()) state.SkipWithError("the invoice page was not recognised");
  else if (taken.sJson.empty()) state.SkipWithError("the invoice gave no payment JSON");
  return taken.lines.empty() || taken.sJson.empty() ? nullptr : &taken;
}

// Processor time of fn, as the iteration's time.
template <typename Fn>
double timeIteration(benchmark::State& state, Fn&& fn) {
  const double start = processCpuMillis();
  fn();
  const double ms = processCpuMillis() - start;
  state.SetIterationTime(ms / 1e3);
  return ms;
}

void roadArguments(benchmark::internal::Benchmark* benchmark) {
  benchmark->ArgName("ocr_mode")->Arg(9)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
}

void BM_RecognisePageOnce(benchmark::State& state) {
  const SRoad* taken = road(state);
  if (!taken) return;
  CTextRecognizer recognizer;
  std::vector<SRecognisedLine> lines;
  recognizer.Recognize(taken->page, lines);  // the engine starts outside the measurement
  for (auto _ : state) timeIteration(state, [&] { recognizer.Recognize(taken->page, lines); });
}
BENCHMARK(BM_RecognisePageOnce)->Apply(roadArguments);

// The analysis's re-read of the region of the IBAN line, through the core's cut-out and the worker's
// recognition of it. Each re-read comes from a thread of its own, as the core's analysis workers ask
// in turn (one of several, whichever takes the page's job).
void BM_RegionReRead(benchmark::State& state) {
  const SRoad* taken = road(state);
  if (!taken) return;
  const auto iban = std::find_if(taken->lines.begin(), taken->lines.end(),
                                 [](const SRecognisedLine& line) { return line.sText.find("IBAN") != std::string::npos; });
  if (iban == taken->lines.end()) return state.SkipWithError("no IBAN line on the invoice");
  const CRect region(iban->box.x, iban->box.y, iban->box.br().x, iban->box.br().y);
  CString text;
  double totalMs = 0;
  for (auto _ : state) {
    totalMs += timeIteration(state, [&] { std::thread([&] { VolltextDB().ReReadOCR(text, 1, region); }).join(); });
  }
  state.SetLabel(text.c_str());
  state.counters["x_recognition"] = totalMs / double(state.iterations()) / taken->dRecogniseOnceMs;
}
BENCHMARK(BM_RegionReRead)->Apply(roadArguments);

// The analysis of the recognised page: its lines fed again as the worker feeds them, then the JSON.
void BM_AnalysisOfRecognisedPage(benchmark::State& state) {
  const SRoad* taken = road(state);
  if (!taken) return;
  CoreApi& core = CoreApi::current();
  const int reReadsBefore = RoadMeter::regionReads();
  double totalMs = 0;
  for (auto _ : state) {
    totalMs += timeIteration(state, [&] {
      core.libFulltextOpenPage(1, taken->page.cols, taken->page.rows);
      WorkerOCR::addRecognizedWords(taken->lines);
      core.libFulltextWriteOCRFile(1);
      if (!core.libAnalyze()) state.SkipWithError("no analysis result");
    });
  }
  state.counters["x_recognition"] = totalMs / double(state.iterations()) / taken->dRecogniseOnceMs;
  state.counters["region_reads"] = (RoadMeter::regionReads() - reReadsBefore) / double(state.iterations());
}
BENCHMARK(BM_AnalysisOfRecognisedPage)->Apply(roadArguments);

// Each import is followed by one recognition of its page, outside the iteration's time, so that the
// ratio compares the two under the same load.
void BM_ImportToPaymentJson(benchmark::State& state) {
  const SRoad* taken = road(state);
  if (!taken) return;
  RoadMeter& meter = *startedLibrary();
  CTextRecognizer recognizer;
  std::vector<SRecognisedLine> lines;
  recognizer.Recognize(taken->page, lines);  // the engine starts outside the measurement
  const double pageBefore = meter.pageCpuMs();
  const int reReadsBefore = RoadMeter::regionReads();
  const double reReadMsBefore = RoadMeter::regionCpuMs();
  double importMs = 0, recogniseMs = 0;
  for (auto _ : state) {
    importMs += timeIteration(state, [&] {
      if (importToPaymentJson().empty()) state.SkipWithError("no payment JSON");
    });
    state.PauseTiming();
    const double start = processCpuMillis();
    recognizer.Recognize(taken->page, lines);
    recogniseMs += processCpuMillis() - start;
    state.ResumeTiming();
  }
  const double iterations = double(state.iterations());
  state.counters["x_recognition"] = importMs / recogniseMs;
  state.counters["recognition_ms"] = recogniseMs / iterations;
  state.counters["worker_page_ms"] = (meter.pageCpuMs() - pageBefore) / iterations;
  state.counters["region_reads"] = (RoadMeter::regionReads() - reReadsBefore) / iterations;
  state.counters["region_read_ms"] = (RoadMeter::regionCpuMs() - reReadMsBefore) / iterations;
}
BENCHMARK(BM_ImportToPaymentJson)->Apply(roadArguments)->Iterations(8);

// What the started library costs while it waits, per second of wall time: on a loaded machine the
// road takes longer and pays this for every second it waits.
void BM_IdleSecond(benchmark::State& state) {
  if (!startedLibrary()) return state.SkipWithError("the library did not start");
  for (auto _ : state) timeIteration(state, [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
}
BENCHMARK(BM_IdleSecond)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
