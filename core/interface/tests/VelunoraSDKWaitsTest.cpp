// The SDK object's waits for the host's recognition, on a fake clock whose sleeps move a scripted
// recogniser: slow ones are waited for, one that stalls ends the wait with its error, and nothing is
// reported as done while a page still lacks its text.
#include "core/interface/VelunoraSDK.h"

#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/store/VolltextDB.h"

namespace fs = std::filesystem;

namespace {

// A fake clock on which the recogniser moves while a wait sleeps.
class CRecogniserClock : public CMemEnv {
 public:
  std::function<void()> fnWhileAsleep;
  void SleepMillis(uint32_t nMillis) override {
    CMemEnv::SleepMillis(nMillis);
    if (fnWhileAsleep) fnWhileAsleep();
  }
};

// How the scripted host recognises the queued pages: each page takes nPageMillis; while it reads, it
// says so every nReadingMillis (0: never); after nStallAfterPages pages it stops for good (-1: never).
struct SRecogniser {
  int64_t nPageMillis = 1000;
  int64_t nReadingMillis = 0;
  int nStallAfterPages = -1;
  // Runs when a page is finished (its words written).
  std::function<void(uint32_t nPage)> fnFinished = nullptr;
};

class VelunoraSDKWaitsTest : public ::testing::Test {
 protected:
  // The tests script the services; the start-up's come back after each.
  void SetUp() override {
    ASSERT_TRUE(m_sdk.Init(m_folder.Path().c_str(), 11000)) << m_sdk.sLastError();
    SetDocumentAnalyzerService({});
    SetSchedulerService({});
    SetPageTextService({});
  }
  void TearDown() override {
    SetDocumentAnalyzerService(m_analyzer);
    SetSchedulerService(m_scheduler);
    SetPageTextService(m_pageText);
  }
  int64_t NowMillis() { return m_env.MonotonicMicros() / 1000; }

  // From now on the host recognises the queue's head as `host` says, finishing pages as the protocol does.
  void Recognise(const SRecogniser& host) {
    const int64_t nStart = NowMillis();
    m_env.fnWhileAsleep = [this, host, nStart, nPageStart = nStart, nLastSaid = nStart, nDone = 0]() mutable {
      const int64_t nNow = NowMillis();
      uint32_t nHead = 0;
      if ((host.nStallAfterPages >= 0 && nDone >= host.nStallAfterPages) || !m_sdk.OCRReaderQueue().PeakFirst(nHead)) return;
      if (nNow - nPageStart >= host.nPageMillis) {
        if (host.fnFinished) host.fnFinished(nHead);
        m_sdk.OCRPageReadFinish(static_cast<int>(nHead));
        ++nDone;
        nPageStart = nLastSaid = nNow;
      } else if (host.nReadingMillis > 0 && nNow - nLastSaid >= host.nReadingMillis) {
        m_sdk.NoteRecognitionProgress();
        nLastSaid = nNow;
      }
    };
  }
  void Queue(std::initializer_list<uint32_t> pages) {
    for (uint32_t nPage : pages) m_sdk.OCRReaderQueue().Add(nPage);
  }

  CTempFolder m_folder{"velunora-waits"};
  CRecogniserClock m_env;
  CVelunoraSDK m_sdk{&m_env};
  const SDocumentAnalyzerService m_analyzer = DocumentAnalyzerService();
  const SSchedulerService m_scheduler = SchedulerService();
  const SPageTextService m_pageText = PageTextService();
};

std::vector<uint8_t> WaitsTestJpeg() {
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", cv::Mat(160, 120, CV_8UC3, cv::Scalar(230, 230, 230)), jpeg);
  return jpeg;
}

}  // namespace

// The queue's wait (and GetText for all pages through it) lasts as long as the recognition moves on.
TEST_F(VelunoraSDKWaitsTest, QueueWaitFollowsTheRecognitionAndGivesUpOnlyWhenItStalls) {
  struct SCase {
    const char* szName;
    int nPages;
    SRecogniser host;
    bool bDone;
    int64_t nMillis;
    const char* szError;
  };
  const SCase cases[] = {
      {"twenty pages of 4 s", 20, {.nPageMillis = 4000}, true, 80000, ""},
      {"a page of 30 s that says it is still read", 1, {.nPageMillis = 30000, .nReadingMillis = 1000}, true, 30000, ""},
      {"a page of 30 s in silence", 1, {.nPageMillis = 30000}, false, 5100, "WaitForBackgroundReady Timeout OCR Queue Len:1"},
      {"stalls after two pages of 3 s", 5, {.nPageMillis = 3000, .nStallAfterPages = 2}, false, 6000 + 5100,
       "WaitForBackgroundReady Timeout OCR Queue Len:3"},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szName);
    m_sdk.OCRReaderQueue().Clear();
    for (int nPage = 1; nPage <= c.nPages; ++nPage) Queue({static_cast<uint32_t>(nPage)});
    Recognise(c.host);
    const int64_t nStart = NowMillis();
    EXPECT_EQ(m_sdk.WaitForBackgroudReady(), c.bDone);
    EXPECT_EQ(NowMillis() - nStart, c.nMillis);
    EXPECT_STREQ(m_sdk.sLastError(), c.szError);
    EXPECT_EQ(m_sdk.nLastError(), c.bDone ? eNoError : eNotFound);
  }
}

// A page's own text, and the analysis result, wait for that page as long as the recognition moves on.
TEST_F(VelunoraSDKWaitsTest, PageTextAndAnalysisWaitForASlowPageNotForAStalledOne) {
  SPageTextService pageText;
  pageText.fnGetText = [](int nPage, uint32_t&, char*, size_t) { return strdup(("text of " + std::to_string(nPage)).c_str()); };
  SetPageTextService(pageText);
  int nPagesAnalysed = 0;
  SDocumentAnalyzerService analyzer;
  // Like the collector on one page of an invoice: it would take more pages, so it is never ready.
  analyzer.fnWaitForReady = [this] {
    m_env.SleepMillis(100);
    return false;
  };
  analyzer.fnPagesStarted = [&] { return nPagesAnalysed; };
  SetDocumentAnalyzerService(analyzer);
  const SRecogniser slow{.nPageMillis = 9000, .nReadingMillis = 1000, .fnFinished = [&](uint32_t) {
    ++nPagesAnalysed;
    m_sdk.DataAnalyzerReadyJsonInternal("{\"Amount\": \"12.50\"}");
  }};

  Queue({1, 2});
  Recognise(slow);
  char* szText = m_sdk.GetText(2);
  ASSERT_NE(szText, nullptr) << m_sdk.sLastError();
  EXPECT_STREQ(szText, "text of 2");
  std::free(szText);
  EXPECT_GE(NowMillis(), 18000);

  Queue({3});
  const char* szJson = m_sdk.AnalyzeDoc();
  ASSERT_NE(szJson, nullptr);
  EXPECT_STREQ(szJson, "{\"Amount\": \"12.50\"}");
  EXPECT_EQ(m_sdk.nLastError(), eNoError) << m_sdk.sLastError();
  EXPECT_EQ(m_sdk.OCRReaderQueue().nCount(), 0u);

  // Stalled: the result so far, with the time-out, once nothing moved for the span.
  Queue({4});
  Recognise({.nStallAfterPages = 0});
  int64_t nStart = NowMillis();
  EXPECT_STREQ(m_sdk.AnalyzeDoc(), "{\"Amount\": \"12.50\"}");
  EXPECT_STREQ(m_sdk.sLastError(), "AnalyzeDoc Timeout OCR Queue Len:1");
  EXPECT_LE(NowMillis() - nStart, 5300);
  nStart = NowMillis();
  EXPECT_EQ(m_sdk.GetText(4), nullptr);
  EXPECT_STREQ(m_sdk.sLastError(), "GetText Timeout nPage 4 in OCR Queue Len:1");
  EXPECT_EQ(NowMillis() - nStart, 5100);
}

// An emptied stack has nothing to wait for: no page queued, loading or analysed.
TEST_F(VelunoraSDKWaitsTest, AnalyzeDocOnAnEmptyStackAnswersAtOnce) {
  int nWaits = 0;
  int nPagesStarted = 0;
  SDocumentAnalyzerService analyzer;
  analyzer.fnWaitForReady = [&] {
    ++nWaits;
    m_env.SleepMillis(5000);
    return false;
  };
  analyzer.fnPagesStarted = [&] { return nPagesStarted; };
  SetDocumentAnalyzerService(analyzer);
  bool bSchedulerIdle = true;
  SSchedulerService scheduler;
  scheduler.fnIsIdle = [&] { return bSchedulerIdle; };
  SetSchedulerService(scheduler);

  ASSERT_TRUE(m_sdk.InitScanStapel(true, false));
  const int64_t nStart = NowMillis();
  EXPECT_EQ(m_sdk.AnalyzeDoc(), nullptr);
  EXPECT_EQ(m_sdk.nLastError(), eNoError);
  EXPECT_EQ(nWaits, 0);
  EXPECT_EQ(NowMillis(), nStart);

  // A page still loading, or one analysed, is waited for.
  for (const auto& [bIdle, nStarted] : {std::pair{false, 0}, std::pair{true, 1}}) {
    bSchedulerIdle = bIdle;
    nPagesStarted = nStarted;
    nWaits = 0;
    m_sdk.AnalyzeDoc();
    EXPECT_GT(nWaits, 0) << bIdle << " " << nStarted;
  }
}

// The text of a PDF page as poppler's pdftotext reads it.
std::string WaitsTestPdfPageText(const std::string& sPdf, int nPage) {
  const std::string sCommand = "pdftotext -f " + std::to_string(nPage) + " -l " + std::to_string(nPage) + " '" + sPdf + "' -";
  std::string sText;
  if (FILE* pipe = ::popen(sCommand.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) sText += buffer;
    ::pclose(pipe);
  }
  return sText;
}

// A PDF is written once every page has its text, however long the recognition takes; pages still
// waiting for their text when it stalls are named, no file is written and the stack stays as it was,
// so that a later call writes once their text has come.
TEST_F(VelunoraSDKWaitsTest, WritePDFWaitsForEveryPagesTextAndWritesNoFileWithoutIt) {
  const std::vector<uint8_t> jpeg = WaitsTestJpeg();
  ASSERT_TRUE(m_sdk.LoadFile(jpeg.data(), static_cast<int>(jpeg.size()), "jpg", CVelunoraSDK::kMaxLoadSide));
  for (int nPage = 2; nPage <= 5; ++nPage)
    ASSERT_TRUE(m_sdk.AddPage(jpeg.data(), static_cast<int>(jpeg.size()), "jpg", CVelunoraSDK::kMaxLoadSide));
  ASSERT_EQ(m_sdk.OCRReaderQueue().Pages(), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
  const std::string sOut = m_folder.Path() + "/out";
  fs::create_directories(sOut);
  const auto fnWriteWord = [this](uint32_t nPage) {
    ASSERT_TRUE(m_sdk.OpenTextPage(static_cast<int>(nPage), 120, 160));
    ASSERT_TRUE(VolltextDB().AddWord(("Seite" + std::to_string(nPage)).c_str(), 10, 20, 100, 40));
    ASSERT_TRUE(m_sdk.WriteOCRFile(static_cast<int>(nPage))) << m_sdk.sLastError();
  };

  // Three pages of 4 s each are read, then the recogniser stalls.
  Recognise({.nPageMillis = 4000, .nStallAfterPages = 3, .fnFinished = fnWriteWord});
  int64_t nStart = NowMillis();
  EXPECT_EQ(m_sdk.WritePDF(sOut.c_str(), "Scan", true, 1, 0), nullptr);
  EXPECT_EQ(NowMillis() - nStart, 12000 + 5100);
  EXPECT_EQ(m_sdk.nLastError(), eNotFound);
  EXPECT_STREQ(m_sdk.sLastError(),
               "WritePDF no file written: no text yet on page 4, 5 (the text recognition stopped making progress)");
  EXPECT_TRUE(fs::is_empty(sOut));
  EXPECT_EQ(m_sdk.OCRReaderQueue().Pages(), (std::vector<uint32_t>{4, 5}));

  // The recogniser goes on: the PDF is written with the text of every page.
  Recognise({.nPageMillis = 4000, .fnFinished = fnWriteWord});
  nStart = NowMillis();
  char* szPath = m_sdk.WritePDF(sOut.c_str(), "Scan", true, 1, 0);
  ASSERT_NE(szPath, nullptr) << m_sdk.sLastError();
  EXPECT_EQ(NowMillis() - nStart, 8000);
  const std::string sPdf = szPath;
  std::free(szPath);
  for (int nPage = 1; nPage <= 5; ++nPage)
    EXPECT_NE(WaitsTestPdfPageText(sPdf, nPage).find("Seite" + std::to_string(nPage)), std::string::npos) << nPage;
}

// The core shutting down ends a wait at its next poll, and the waits begun before the next start.
TEST_F(VelunoraSDKWaitsTest, ShutdownEndsTheWaits) {
  Queue({1});
  Recognise({.nPageMillis = 60000, .nReadingMillis = 500});
  const int64_t nStart = NowMillis();
  auto fnRecognise = m_env.fnWhileAsleep;
  m_env.fnWhileAsleep = [&] {
    fnRecognise();
    if (NowMillis() - nStart >= 1000) m_sdk.EndWaits();
  };
  EXPECT_FALSE(m_sdk.WaitForBackgroudReady());
  EXPECT_EQ(NowMillis() - nStart, 1000);
  EXPECT_FALSE(m_sdk.WaitForBackgroudReady());
  EXPECT_EQ(NowMillis() - nStart, 1000);
  ASSERT_TRUE(m_sdk.Init(m_folder.Path().c_str(), 11000));
  m_env.fnWhileAsleep = fnRecognise;
  EXPECT_TRUE(m_sdk.WaitForBackgroudReady());
}

// A page handed out for recognition, then its stack reset: its words belong nowhere. The new stack's
// page of the same number keeps its place and gets no text or analysis from the old one; a page
// written by a thread that took nothing from the queue (the PDF renderer's) is written as ever.
TEST_F(VelunoraSDKWaitsTest, WordsOfAPageWhoseStackWasResetGoNowhere) {
  int nAnalysesQueued = 0;
  SDocumentAnalyzerService analyzer;
  analyzer.fnNeedToReadMore = [](int) { return true; };
  SetDocumentAnalyzerService(analyzer);
  SSchedulerService scheduler;
  scheduler.fnAddAnalyzePage = [&](uint32_t) { return ++nAnalysesQueued, true; };
  SetSchedulerService(scheduler);
  const std::string sText = ImageManager().sFilenameTextFile(1);

  Queue({1});
  std::thread host([&] {
    uint32_t nPage = 0;
    ASSERT_TRUE(m_sdk.OCRReaderQueue().HandOutFirst(nPage));
    ASSERT_TRUE(m_sdk.InitScanStapel(true, false));  // the host starts a new stack meanwhile
    Queue({1});
    ASSERT_TRUE(m_sdk.OpenTextPage(1, 100, 100));
    EXPECT_TRUE(m_sdk.WriteOCRFile(1));
    EXPECT_TRUE(m_sdk.OCRPageReadFinish(1));
  });
  host.join();
  EXPECT_FALSE(fs::exists(sText));
  EXPECT_EQ(nAnalysesQueued, 0);
  EXPECT_EQ(m_sdk.OCRReaderQueue().Pages(), std::vector<uint32_t>{1});

  ASSERT_TRUE(m_sdk.OpenTextPage(1, 100, 100));
  EXPECT_TRUE(m_sdk.WriteOCRFile(1)) << m_sdk.sLastError();
  EXPECT_TRUE(m_sdk.OCRPageReadFinish(1));
  EXPECT_TRUE(fs::exists(sText));
  EXPECT_EQ(nAnalysesQueued, 1);
}
