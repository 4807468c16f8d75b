// Building a stored document after a scan: 10 colour A4 pages (2480 x 3508, page files as the
// engine writes them) with page texts of 300 words, on a store of 10,000 documents (a full-text
// index of 10,000 pages and a database file of 10,000 rows' size), on the real file system in a
// temporary folder. The index save and the database save inside the build are also timed on their
// own. Page files are put back outside the timed part of each iteration.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/image/ImageManager.h"
#include "core/image/ScannedPageContainer.h"
#include "core/store/OCRTextePageBuilder.h"
#include "core/store/VolltextDB.h"

namespace {

// Pages of the scan stack. The constructor and PutPagesBack number them from 1 to kPages, while
// pageFiles and pageTexts hold page n at index n - 1.
constexpr uint32_t kPages = 10;
// The constructor indexes keys 1 to kDocuments. BM_BuildDokument counts on from here, so its first
// build gets key 10001, which is not yet in the index.
constexpr uint32_t kDocuments = 10000;
constexpr uint32_t kWordsPerPage = 300;
// 10,000 × 180 = 1,800,000 bytes, and each Save writes all of them.
constexpr size_t kDatabaseBytes = size_t{kDocuments} * 180;  // about a row with its texts

// random() % 20000 gives 0 to 19999, so a word looks like "Wort137". With the fixed seeds below,
// every run draws the same words.
std::string Word(std::mt19937& random) { return "Wort" + std::to_string(random() % 20000); }

// The store side: a real full-text index and a database file of the store's size.
class CBenchLink : public CStoredDocumentLink {
 public:
  // Starts from an empty folder sRoot.
  CBenchLink(CEnv* pEnv, const std::string& sRoot) : m_pEnv(pEnv), m_index(pEnv), m_sRoot(sRoot) {
    // Whatever an earlier run left in the folder is removed, so Create starts an empty index.
    std::filesystem::remove_all(sRoot);
    std::filesystem::create_directories(sRoot + "/database");
    m_index.SetBasePath(sRoot.c_str(), "Geraet", "User");
    m_index.Create();
    // A fixed seed keeps the 10,000 indexed pages identical across runs, which keeps timings
    // comparable.
    std::mt19937 random(7);
    for (uint32_t nKey = 1; nKey <= kDocuments; ++nKey) {
      COCRTextePageBuilder page(pEnv);
      page.Open();
      for (uint32_t w = 0; w < kWordsPerPage; ++w) {
        const std::string s = Word(random);
        page.AddText(s.c_str(), static_cast<int>(s.size()), 10, 10, 20, 20);
      }
      // Each page record is serialized into a buffer with room for 1 << 16 = 65,536 bytes to
      // start. Its bytes are handed to the index through pData and FileSize.
      CSerializer record(nullptr, false, pEnv);
      record.OpenWrite(1 << 16);
      page.Write(record, false);
      m_index.AddPageData(nKey, record.pData(), record.FileSize());
    }
    // One save after all pages, so the index is written out at full size before any timed build.
    m_index.Save();
  }
  // Only the key varies. For example, key 10001 gives "10001_10001_0_0.DAT", and
  // GetNextDocFilename returns the same name.
  bool GetDocFilename(uint32_t nKey, std::string& s) override {
    s = std::to_string(nKey) + "_10001_0_0.DAT";
    return true;
  }
  bool GetNextDocFilename(uint32_t nKey, std::string& s) override { return GetDocFilename(nKey, s); }
  uint32_t nAktUserDevice() override { return 0x10001; }
  // Each database update the build requests rewrites the whole database file, so every build pays
  // for the full write.
  bool UpdateDocOnly(uint32_t, uint16_t) override { return Save(); }
  bool PublicFilename(uint32_t, std::string& s, uint32_t) override {
    s = "Rechnung";
    return true;
  }
  bool InQueueRemove(uint32_t, uint32_t) override { return Save(); }
  // Writes m_database to database/MainDB.dat under the root. The && chain stops at the first
  // failing step and returns false.
  bool Save() override {
    CSerializer file((m_sRoot + "/database/MainDB.dat").c_str(), true, m_pEnv);
    return file.OpenWrite(0) && file.Write(m_database.data(), static_cast<uint32_t>(m_database.size())) &&
           file.Close();
  }
  char* GetSubject(uint32_t) override { return nullptr; }
  int32_t GetAccessKeyFromUniqueKey(const char*) override { return -1; }
  bool HistoryNew(uint32_t, uint32_t, uint32_t) override { return true; }
  void HistoryAddDocuFileInfo(uint8_t, uint16_t, uint32_t) override {}
  // This and the other fulltext calls go straight to the real index, so the build's index work
  // runs against the 10,000-page index.
  bool FulltextAddPage(uint32_t nKey, const char* szPath, CSerializer& file) override {
    return m_index.AddPage(nKey, szPath, file);
  }
  void FulltextRemove(uint32_t nKey) override { m_index.Remove(nKey); }
  bool FulltextCloseDoc() override { return m_index.CloseDoc(); }
  bool FulltextAddPageData(uint32_t nKey, const uint8_t* pRecord, uint32_t nSize) override {
    return m_index.AddPageData(nKey, pRecord, nSize);
  }
  bool FulltextSave() override { return m_index.Save(); }

  CEnv* m_pEnv;
  CVolltextDB m_index;
  std::string m_sRoot;
  // Only the size counts. The fill byte just gives the file its size.
  std::vector<uint8_t> m_database = std::vector<uint8_t>(kDatabaseBytes, 0x5A);
};

// sRoot is declared before engine and link. Members are initialized in declaration order, so sRoot
// already holds the folder when link's constructor receives it.
struct SStore {
  std::string sRoot;
  CImageManager engine;
  CBenchLink link;
  std::vector<std::vector<uint8_t>> pageFiles;
  std::vector<std::vector<uint8_t>> pageTexts;

  explicit SStore(const std::string& sFolder)
      : sRoot(sFolder),
        engine(CEnv::Default()),
        link(CEnv::Default(), sRoot) {
    // The shared device configuration is set before Install and before any build reads it.
    DeviceConfig& config = DeviceConfigStorage().m_Configdata;
    config.DokumenteLocalApp = 1;
    config.SyncMode = 0;
    config.DokumenteLocalPublic = 0;
    config.bOCRAktiv = 1;
    engine.SetAppPath(sRoot.c_str(), sRoot.c_str(), "");
    engine.Install();
    engine.SetStoredDocumentLink(&link);
    // Seed 11 differs from the index's seed 7, so the page texts are a different word sequence
    // from the indexed pages.
    std::mt19937 random(11);
    for (uint32_t n = 1; n <= kPages; ++n) {
      // Rows come first: 3508 rows by 2480 columns, a portrait A4 page at 300 dpi.
      cv::Mat page(3508, 2480, CV_8UC3, cv::Scalar(235, 232, 228));
      // y runs 200, 260, … 3260, giving 52 lines. The number n * 1000 + y makes each line unique;
      // for example, page 2, first line reads "Rechnung Betrag 2200".
      for (int y = 200; y < 3300; y += 60)
        cv::putText(page, "Rechnung Betrag " + std::to_string(n * 1000 + y), cv::Point(200, y),
                    cv::FONT_HERSHEY_SIMPLEX, 1.2, cv::Scalar(30, 30, 30), 2);
      cv::rectangle(page, cv::Rect(1500, 300, 600, 400), cv::Scalar(40, 90, 200), cv::FILLED);
      CScannedPageContainer writer(CEnv::Default());
      // The page is written under the engine's own file name, then read back as bytes so
      // PutPagesBack can restore exactly what the engine wrote.
      writer.WritePage(engine.sFilenameOrgCutFile(n).c_str(), true, page, -1, 300, 300);
      std::vector<uint8_t> bytes;
      (void)CEnv::Default()->ReadFileToBytes(engine.sFilenameOrgCutFile(n), &bytes);
      pageFiles.push_back(bytes);
      COCRTextePageBuilder text(CEnv::Default());
      text.Open();
      text.SetPageSet(2480, 3508);
      for (uint32_t w = 0; w < kWordsPerPage; ++w) {
        const std::string s = Word(random);
        text.AddText(s.c_str(), static_cast<int>(s.size()), 10, 10, 20, 20);
      }
      text.WriteOCRFile(engine.sFilenameTextFile(n).c_str());
      (void)CEnv::Default()->ReadFileToBytes(engine.sFilenameTextFile(n), &bytes);
      pageTexts.push_back(bytes);
    }
    // The stamp is written once here, and PutPagesBack writes it again before every build.
    engine.WriteStamp(false, cv::Mat(432, 300, CV_8UC3, cv::Scalar(200, 200, 200)), engine.sFilenameStampFile(1).c_str());
  }
  // The scan stack as it is before the user stores it.
  void PutPagesBack() {
    // Rewrites the saved bytes so that every build starts from the same stack of ten pages and
    // texts.
    for (uint32_t n = 1; n <= kPages; ++n) {
      (void)CEnv::Default()->WriteBytesToFile(engine.sFilenameOrgCutFile(n), pageFiles[n - 1]);
      (void)CEnv::Default()->WriteBytesToFile(engine.sFilenameTextFile(n), pageTexts[n - 1]);
    }
    engine.WriteStamp(false, cv::Mat(432, 300, CV_8UC3, cv::Scalar(200, 200, 200)), engine.sFilenameStampFile(1).c_str());
    engine.TEST_SetPages(kPages, 1);
  }
};

// The store lives for the whole run and is never destroyed; its folder goes at exit.
SStore& Store() {
  // Both statics are created on the first call. The folder comes first, so its path exists before
  // the store is built inside it.
  static const CTempFolder folder("velunora-bench-builddokument");
  static SStore* pStore = new SStore(folder.Path());
  return *pStore;
}

void BM_BuildDokument(benchmark::State& state) {
  SStore& store = Store();
  // It is incremented before each build, so every iteration stores a new document under a fresh
  // key.
  uint32_t nKey = kDocuments;
  for (auto _ : state) {
    // Restoring the pages is file work outside the build, so it is kept out of the measured time.
    state.PauseTiming();
    store.PutPagesBack();
    ++nKey;
    state.ResumeTiming();
    if (!store.engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, true))
      state.SkipWithError(store.engine.sLastError());
  }
}
// Real time is used so file-system waits count, not just CPU time.
BENCHMARK(BM_BuildDokument)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexSave(benchmark::State& state) {
  SStore& store = Store();
  // The index from the store's set-up is reused each time, so this measures the index write
  // without the rest of the build.
  for (auto _ : state) benchmark::DoNotOptimize(store.link.m_index.CloseDoc());
}
BENCHMARK(BM_IndexSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DatabaseSave(benchmark::State& state) {
  SStore& store = Store();
  // Each iteration rewrites the full 1.8 MB database file.
  for (auto _ : state) benchmark::DoNotOptimize(store.link.Save());
}
BENCHMARK(BM_DatabaseSave)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
