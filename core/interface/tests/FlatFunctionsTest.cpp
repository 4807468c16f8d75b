// The flat functions as a C host calls them, on the process's one SDK object.
#include "core/interface/velunora.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <thread>
#include <utility>

#include <fstream>
#include <iterator>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/analysis/DataAnalyzerDokument.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/interface/AnalysisWiring.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/SchedulerWiring.h"
#include "core/interface/tests/StoreProbe.h"
#include "core/store/VolltextDB.h"

namespace fs = std::filesystem;

namespace {
// Filled by the region callback in CallbacksReachTheHostOrFallBack. That lambda captures nothing,
// so the path it receives is kept here for the test to compare.
std::string g_sRegionPath;

// Fixture for tests that share one temporary base folder. Each test that starts the core points it
// at that folder. The core is shut down only once, after the last test, because every test works
// on the process's one SDK object.
class FlatFunctionsTest : public ::testing::Test {
 protected:
  // mkdtemp fills in the XXXXXX with a unique suffix and creates the folder. That is why the
  // template is a writable char array rather than a string literal.
  static void SetUpTestSuite() {
    char szTemplate[] = "/tmp/velunora-flat-XXXXXX";
    s_sBase = mkdtemp(szTemplate);
  }
  // The core is shut down before its base folder is removed, so it stops using the folder first.
  // The error_code overload of remove_all reports a failure instead of throwing during teardown.
  static void TearDownTestSuite() {
    CoreShutdown();
    std::error_code error;
    fs::remove_all(s_sBase, error);
  }
  // Tests call this again and again. The tests below depend on a repeated start-up on the same
  // folder succeeding each time.
  static bool Init() { return libInitSDK(s_sBase.c_str(), 11000); }

  // Static so that the static suite set-up and teardown can reach it as well as every test.
  static std::string s_sBase;
};
std::string FlatFunctionsTest::s_sBase;

// Encodes a 120-row by 90-column, three-channel image of one uniform colour as JPEG bytes in
// memory. The loading functions get a real JPEG without any file on disk.
std::vector<uint8_t> SmallJpeg() {
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", cv::Mat(120, 90, CV_8UC3, cv::Scalar(200, 180, 160)), jpeg);
  return jpeg;
}

// istreambuf_iterator reads every byte, whitespace included. A file that cannot be opened yields
// an empty vector.
std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Replaces the registered document analyzer for one test and puts the previous one back.
class CAnalyzerScope {
 public:
  // The registered service is copied into m_saved before the new one is set. The destructor then
  // restores exactly that service, even when an ASSERT leaves the test early.
  explicit CAnalyzerScope(SDocumentAnalyzerService service) : m_saved(DocumentAnalyzerService()) {
    SetDocumentAnalyzerService(std::move(service));
  }
  ~CAnalyzerScope() { SetDocumentAnalyzerService(m_saved); }

 private:
  // The service registered when the scope was made. Passing an empty service, as {} does below,
  // removes analysis for the scope's lifetime.
  SDocumentAnalyzerService m_saved;
};

// A small invoice with every list parent the shipped layout template walks.
const std::string kInvoice = R"(<?xml version="1.0"?>
<rsm:CrossIndustryInvoice xmlns:rsm="urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100">
<rsm:ExchangedDocumentContext><ram:GuidelineSpecifiedDocumentContextParameter><ram:ID>urn</ram:ID></ram:GuidelineSpecifiedDocumentContextParameter></rsm:ExchangedDocumentContext>
<rsm:ExchangedDocument><ram:ID>R-4711</ram:ID></rsm:ExchangedDocument>
<rsm:SupplyChainTradeTransaction>
<ram:IncludedSupplyChainTradeLineItem><ram:AssociatedDocumentLineDocument><ram:LineID>1</ram:LineID></ram:AssociatedDocumentLineDocument>
<ram:SpecifiedTradeProduct><ram:Name>Schrauben</ram:Name></ram:SpecifiedTradeProduct></ram:IncludedSupplyChainTradeLineItem>
<ram:ApplicableHeaderTradeAgreement><ram:SellerTradeParty><ram:Name>Lieferant</ram:Name></ram:SellerTradeParty></ram:ApplicableHeaderTradeAgreement>
<ram:ApplicableHeaderTradeSettlement><ram:ApplicableTradeTax><ram:RateApplicablePercent>19</ram:RateApplicablePercent></ram:ApplicableTradeTax>
<ram:SpecifiedTradeSettlementHeaderMonetarySummation><ram:GrandTotalAmount>119.00</ram:GrandTotalAmount></ram:SpecifiedTradeSettlementHeaderMonetarySummation>
</ram:ApplicableHeaderTradeSettlement>
</rsm:SupplyChainTradeTransaction></rsm:CrossIndustryInvoice>)";
}  // namespace

// A host thread reads its error while a worker of the library sets the next one: the text it holds
// stays that error's until the thread asks again.
TEST_F(FlatFunctionsTest, LastErrorTextHandedOutIsTheCallingThreadsOwn) {
  // This thread sets and reads its error before any other thread sets one.
  libSetLastError(7, "first");
  int nCode = 0;
  const char* szFirst = libGetLastError(&nCode);
  // The worker has finished before the checks below. Text shared between threads would therefore
  // already read "second" when szFirst is compared.
  std::thread([] { libSetLastError(8, "second"); }).join();
  EXPECT_STREQ(szFirst, "first");
  EXPECT_EQ(nCode, 7);
  // Asking again on the same thread returns the worker's error. The stored error is the process's
  // latest; only the text already handed to a thread stays unchanged until that thread asks again.
  EXPECT_STREQ(libGetLastError(&nCode), "second");
  EXPECT_EQ(nCode, 8);
  // Reset so that later tests start from code 0 and an empty text.
  libSetLastError(0, "");
}

TEST_F(FlatFunctionsTest, LastErrorIsReadWithOrWithoutItsCode) {
  // The return value follows the code: a non-zero code gives false, and code 0, two checks below,
  // gives true.
  EXPECT_FALSE(libSetLastError(7, "%s %n %d"));  // stored as written, never a format
  EXPECT_STREQ(libGetLastError(nullptr), "%s %n %d");
  int nCode = 0;
  EXPECT_STREQ(libGetLastError(&nCode), "%s %n %d");
  EXPECT_EQ(nCode, 7);
  EXPECT_EQ(libGetLastErrorCode(), 7);
  EXPECT_TRUE(libSetLastError(0, "ignored"));
  EXPECT_EQ(libGetLastErrorCode(), 0);
  // The version string is owned by the caller and is freed with ExternDataFree, like every char*
  // the library hands out in these tests.
  EXPECT_EQ(libVersion(), 10600);
  char* szVersion = imageLibVersion();
  EXPECT_STREQ(szVersion, "4.13.0");
  ExternDataFree(szVersion);
}

TEST_F(FlatFunctionsTest, ImageCopyMemoryDropsRowPadding) {
  const uint8_t source[] = {1, 2, 3, 0xEE, 4, 5, 6, 0xEE};
  struct SCase {
    int nSize, nRowLength, nPadding;
    std::vector<uint8_t> expected;
  };
  // Each source row is 3 data bytes followed by one 0xEE padding byte, a stride of 4. Size 8 gives
  // two full rows, packed as 1..6. With padding 0 all 8 bytes pass. Size 7 holds only one full
  // 4-byte row, so only 1, 2, 3 arrive.
  const SCase cases[] = {
      {8, 3, 1, {1, 2, 3, 4, 5, 6, 0, 0}},
      {8, 3, 0, {1, 2, 3, 0xEE, 4, 5, 6, 0xEE}},
      {7, 3, 1, {1, 2, 3, 0, 0, 0, 0, 0}},  // a partial last row is not copied
  };
  for (const SCase& c : cases) {
    std::vector<uint8_t> dest(8, 0);
    EXPECT_TRUE(ImageCopyMemory(dest.data(), source, c.nSize, c.nRowLength, c.nPadding));
    EXPECT_EQ(dest, c.expected) << c.nSize << " " << c.nRowLength << " " << c.nPadding;
  }
  uint8_t dest[8];
  // A null destination or source fails before anything is copied.
  EXPECT_FALSE(ImageCopyMemory(nullptr, source, 8, 3, 1));
  EXPECT_FALSE(ImageCopyMemory(dest, nullptr, 8, 3, 1));
  // A zero length and identical ranges give true. The 3 bytes 1,2,3 compared with 4,5,6 at
  // source+4 give false.
  EXPECT_TRUE(imageTestMemoryManagement(source, source, 0));
  EXPECT_TRUE(imageTestMemoryManagement(source, source + 4, 3) == false);
  EXPECT_TRUE(imageTestMemoryManagement(source, source, 8));
}

TEST_F(FlatFunctionsTest, ImageOutputsStayUntouchedOrZeroWithoutAnImage) {
  ASSERT_TRUE(Init());
  // An empty stack with no image freed leaves the clipping functions nothing to work on.
  ASSERT_TRUE(libInitScanStapel());
  ASSERT_TRUE(imageFree());
  // The outputs are preset to 9, so the loop below proves the failed call wrote zeros and did not
  // just leave them as they were.
  int c[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(libCalcCliping(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]));
  for (int n : c) EXPECT_EQ(n, 0);
  // A 64 by 48 frame at 4 bytes per pixel, all zero. The colour clipping fails on it and zeroes
  // all eight outputs again.
  const std::vector<uint8_t> frame(64 * 48 * 4, 0);
  std::fill(std::begin(c), std::end(c), 9);
  EXPECT_FALSE(libLoadAndCalcClipingColor(frame.data(), 64, 48, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6],
                                          &c[7], true));
  for (int n : c) EXPECT_EQ(n, 0);
}

TEST_F(FlatFunctionsTest, CallbacksReachTheHostOrFallBack) {
  // A non-null pointer and a size of 5 are set first, so the checks show that the fallback clears
  // both outputs when no host callback is registered.
  uint8_t* pJpeg = reinterpret_cast<uint8_t*>(1);
  int nSize = 5;
  FirstPDFPageJPG(nullptr, 0, &pJpeg, &nSize);
  EXPECT_EQ(pJpeg, nullptr);
  EXPECT_EQ(nSize, 0);
  // With no callbacks set, each fallback answers false or 0.
  EXPECT_FALSE(ReadOCRAusschnitt("/tmp/region.jpg"));
  EXPECT_EQ(SearchAutoFillReady("x"), 0);
  EXPECT_EQ(DataAnalyzerReady("x", {}, {}, {}), 0);

  libSetCallbackReadOCRAusschnitt([](const char* szPath) {
    g_sRegionPath = szPath;
    return true;
  });
  EXPECT_TRUE(ReadOCRAusschnitt("/tmp/region.jpg"));
  EXPECT_EQ(g_sRegionPath, "/tmp/region.jpg");
  // Unregistering with nullptr restores the fallback for the tests that follow.
  libSetCallbackReadOCRAusschnitt(nullptr);

  // The callback returns 1 only when the text and one field of each of the three records arrive
  // exactly as sent.
  libSetCallbackDataAnalyzerReady([](const char* szResult, ReturnDataRow row, ReturnAdressRow address,
                                     ReturnAnalyzeData data) {
    const int nResult = std::strcmp(szResult, "result") == 0 && row.Betrag == 11900 && address.AccessKey == -1 &&
                        data.nPage == 2;
    ExternDataFree(const_cast<char*>(szResult));  // the receiver's copy
    return nResult;
  });
  ReturnDataRow row{};
  row.Betrag = 11900;
  ReturnAdressRow address{};
  address.AccessKey = -1;
  ReturnAnalyzeData data{};
  data.nPage = 2;
  // DataAnalyzerReady hands back the callback's return value, so 1 proves that everything was
  // passed through.
  EXPECT_EQ(DataAnalyzerReady("result", row, address, data), 1);
  libSetCallbackDataAnalyzerReady(nullptr);
}

TEST_F(FlatFunctionsTest, CancelledPageReleasesTheTextLockForTheNextPage) {
  ASSERT_TRUE(Init());
  // Thread A holds page 1 open, as a host between open and write.
  std::promise<void> aOpened, aWrite;
  // Thread A opens page 1 and keeps it open until aWrite is fulfilled, holding the page text lock
  // meanwhile.
  std::thread a([&] {
    libFulltextOpenPage(1, 100, 100);
    aOpened.set_value();
    aWrite.get_future().wait();
    libFulltextWriteOCRFile(1);
  });
  // Waiting here guarantees that page 1 is open before B starts to compete for the lock.
  aOpened.get_future().wait();
  // B finishes page 2 without recognition and waits for the lock; the scan is cancelled meanwhile.
  std::promise<void> bDone;
  std::thread b([&] {
    libReadOCRAktPage(2);
    bDone.set_value();
  });
  // Gives B time to reach its wait for the lock before the scan is cancelled.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  // Sets the library's cancel flag with a release store, as seen from another thread.
  __atomic_store_n(&bCancelReadOCR, true, __ATOMIC_RELEASE);
  aWrite.set_value();
  a.join();
  // The five-second bound turns a B that stays blocked on the lock into a failure instead of a
  // hung test.
  ASSERT_EQ(bDone.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  b.join();

  // The next page opens at once.
  auto next = std::async(std::launch::async, [] {
    const bool bOpened = libFulltextOpenPage(3, 100, 100);
    libFulltextWriteOCRFile(3);
    return bOpened;
  });
  // Page 3 opening within five seconds shows that neither the cancelled page 2 nor page 1 kept the
  // lock.
  ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the text lock was never released";
  EXPECT_TRUE(next.get());
}

// A second start-up repeats every step: a configuration deleted since is written again, and the same
// folder named with more trailing separators is the same folder.
TEST_F(FlatFunctionsTest, SecondStartUpRepeatsItsSteps) {
  ASSERT_TRUE(Init());
  const fs::path config = fs::path(s_sBase) / "Velunora" / "ConfigData.DAT";
  // The first start-up writes this configuration file into the base folder.
  ASSERT_TRUE(fs::exists(config));
  fs::remove(config);
  // The start-up after the file was deleted must write it again rather than skip the step.
  EXPECT_TRUE(Init()) << libGetLastError(nullptr);
  EXPECT_TRUE(fs::exists(config));
  // The same base with a trailing "//" must be accepted as the folder already in use. A plain
  // start-up afterwards still succeeds.
  EXPECT_TRUE(libInitSDK((s_sBase + "//").c_str(), 11000)) << libGetLastError(nullptr);
  EXPECT_TRUE(Init());
}

// Start-up sets no language: the default document types and search prefixes stay in the one the host
// chose (German until it chooses).
TEST_F(FlatFunctionsTest, StartUpKeepsTheHostsLanguage) {
  // German runs last, so later tests see the default language again.
  for (const auto& [szLanguage, szInvoice] : {std::pair{"ES", "Factura"}, std::pair{"DE", "Rechnung"}}) {
    ASSERT_TRUE(libSetSprache(szLanguage));
    ASSERT_TRUE(Init());
    // The invoice document type reads in the language just chosen, so Init did not reset the
    // language.
    EXPECT_STREQ(TextResourcen().sTextBase(CTextResourcen::eTextDocTypeInvoice), szInvoice);
  }
}

// A host thread with a page open takes the start-up lock again for every word, another waits for the
// page and a third starts the core again: the waiting thread must not hold start-up back meanwhile.
TEST_F(FlatFunctionsTest, WaitingForThePageNeverHoldsStartUpBack) {
  ASSERT_TRUE(Init());
  // The main thread keeps page 1 open until the end of the test.
  ASSERT_TRUE(libFulltextOpenPage(1, 100, 100));
  bool bSecondWritten = false;
  // This thread blocks inside opening page 2 until page 1 is written.
  std::thread waiting([&] {
    bSecondWritten = libFulltextOpenPage(2, 100, 100) && libFulltextAddWord("Zwei", 10, 10, 60, 20) &&
                     libFulltextWriteOCRFile(2);
  });
  while (VolltextDB().nPageLockWaiters() == 0) std::this_thread::yield();
  bool bStarted = false;
  // Start-up runs on a third thread while the waiter is still blocked on the page lock.
  std::thread starting([&] { bStarted = Init(); });
  starting.join();  // with the page waiter holding start-up back this join would never return
  EXPECT_TRUE(bStarted);
  // Page 1 is still open after the restart, and its words can be added and written.
  EXPECT_TRUE(libFulltextAddWord("Eins", 10, 10, 60, 20));
  EXPECT_TRUE(libFulltextWriteOCRFile(1));
  // Writing page 1 releases the lock, so the waiter can finish page 2.
  waiting.join();
  EXPECT_TRUE(bSecondWritten);
}

TEST_F(FlatFunctionsTest, PageOpenedBeforeStartUpIsReleasedByItsWrite) {
  // Runs in a process of its own under CTest, where the core has not started.
  if (libInitScanStapel()) GTEST_SKIP() << "the core already runs in this process";
  // Opening a page succeeds before start-up, but writing it fails because no core runs.
  EXPECT_TRUE(libFulltextOpenPage(1, 10, 10));
  EXPECT_FALSE(libFulltextWriteOCRFile(1));
  // The failed write must still release the page lock. Otherwise opening page 2 would not finish
  // within five seconds.
  auto next = std::async(std::launch::async, [] {
    const bool bOpened = libFulltextOpenPage(2, 10, 10);
    libFulltextWriteOCRFile(2);
    return bOpened;
  });
  ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST_F(FlatFunctionsTest, AddWordSplitsTextsWithBlanks) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libFulltextOpenPage(1, 200, 100));
  // "12 34" contains a blank, so it is added as two words.
  EXPECT_TRUE(libFulltextAddWord("12 34", 100, 50, 150, 60));
  EXPECT_TRUE(libFulltextAddWord("Rechnung", 10, 10, 60, 20));
  EXPECT_TRUE(libFulltextWriteOCRFile(1));
  // The page text is written to Text_<page>.dat in scannedPages, here for page 1.
  EXPECT_TRUE(fs::exists(s_sBase + "/Velunora/scannedPages/Text_1.dat"));
}

// The page's text is written and the call succeeds whatever the queue says; the finish that follows
// leaves the queue's answer in the last error.
TEST_F(FlatFunctionsTest, WrittenPageLeavesTheQueuesAnswerInTheLastError) {
  ASSERT_TRUE(Init());
  const std::vector<uint8_t> jpeg = SmallJpeg();
  ASSERT_TRUE(libLoad(jpeg.data(), static_cast<int>(jpeg.size()), "jpg"));  // page 1 waits alone
  struct SCase {
    int nPage;
    const char* szWord;
    int nCode;
    const char* szError;
  };
  // Page 2 is written while page 1 is first in the queue, giving code 2 and the mismatch text.
  // Writing page 1 then leaves code 0 and an empty text. A second write of page 1 finds the queue
  // empty and gives code 2 again.
  const SCase cases[] = {
      {2, "Zweitens", 2, "OCRPageReadFinish First Entry:1 not expected. Expected:2"},
      {1, "Erstens", 0, ""},
      {1, "Nochmals", 2, "OCRPageReadFinish Queue war leer"},
  };
  for (const SCase& c : cases) {
    // Cleared each round, so the check sees only this write's answer.
    libSetLastError(0, "");
    ASSERT_TRUE(libFulltextOpenPage(c.nPage, 200, 100));
    EXPECT_TRUE(libFulltextAddWord(c.szWord, 10, 10, 60, 20));
    EXPECT_TRUE(libFulltextWriteOCRFile(c.nPage)) << c.szWord;
    int nCode = -1;
    EXPECT_STREQ(libGetLastError(&nCode), c.szError) << c.szWord;
    EXPECT_EQ(nCode, c.nCode) << c.szWord;
    char* szText = libFulltextGetText(c.nPage);
    ASSERT_NE(szText, nullptr) << libGetLastError(nullptr);
    // Each word is in the page text, even in the rounds where the queue answered with an error.
    EXPECT_NE(std::strstr(szText, c.szWord), nullptr) << szText;
    ExternDataFree(szText);
  }
  // Empties the stack so later tests start without pages.
  EXPECT_TRUE(libInitScanStapel());
}

TEST_F(FlatFunctionsTest, TraceLevelsTempFilesAndTemplates) {
  ASSERT_TRUE(Init());
  // libSetLogLevel maps its argument to a trace level of its own, while libSetTraceLevel stores
  // the value as given.
  libSetLogLevel(6);
  EXPECT_EQ(Tracer().GetTraceLevel(), 100);
  libSetTraceLevel(6);
  EXPECT_EQ(Tracer().GetTraceLevel(), 6);
  libSetLogLevel(7);
  EXPECT_EQ(Tracer().GetTraceLevel(), 41);

  char* szTrace = libLoggerFilename();
  ASSERT_NE(szTrace, nullptr);
  EXPECT_EQ(std::string(szTrace), s_sBase + "/Velunora/Velunora.txt");
  // Fifty lines grow the trace file, so the size checks below have a measurable difference.
  for (int n = 0; n < 50; ++n) libWriteTrace(3, "a line of the host %s %n");
  const auto nFull = fs::file_size(szTrace);
  // Passing false keeps the trace file. Passing true truncates it.
  EXPECT_TRUE(libDeleteTempFiles(false));
  EXPECT_GE(fs::file_size(szTrace), nFull);  // the trace stays
  EXPECT_TRUE(libDeleteTempFiles(true));
  EXPECT_LT(fs::file_size(szTrace), nFull);  // emptied down to its reset banner
  ExternDataFree(szTrace);

  CaptureTemplate captureTemplate{};
  EXPECT_EQ(libGetCaptureTemplate(1, &captureTemplate), nullptr);
  // Preset to 9, so each read proves that the value just written came back.
  uint8_t nAutoCapture = 9;
  ASSERT_TRUE(libWriteDeviceConfig(0));
  ASSERT_TRUE(libReadDeviceConfig(&nAutoCapture));
  EXPECT_EQ(nAutoCapture, 0);
  ASSERT_TRUE(libWriteDeviceConfig(1));
  ASSERT_TRUE(libReadDeviceConfig(&nAutoCapture));
  EXPECT_EQ(nAutoCapture, 1);
}

TEST_F(FlatFunctionsTest, StartUpRunsAloneWhileOtherCallsWait) {
  std::atomic<bool> bStop{false};
  // This thread keeps calling into the library while four start-ups run at once. Every call must
  // wait rather than race with start-up.
  std::thread reader([&] {
    while (!bStop) {
      libNPages();
      libGetLastErrorCode();
    }
  });
  std::vector<std::future<bool>> inits;
  for (int n = 0; n < 4; ++n) inits.push_back(std::async(std::launch::async, [] { return Init(); }));
  // Each of the four concurrent start-ups must succeed.
  for (auto& init : inits) EXPECT_TRUE(init.get());
  bStop = true;
  reader.join();
  EXPECT_TRUE(libInitScanStapel());
  // The main database file exists once start-up has finished.
  EXPECT_TRUE(fs::exists(s_sBase + "/Velunora/database/MainDB.dat"));
}

TEST_F(FlatFunctionsTest, StoredDocumentIsBuiltViewedAndEditedWithItsHistory) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libInitScanStapel());
  libSetOCRFunctional(false);  // no page texts to wait for while pages are built and moved
  const std::vector<uint8_t> jpeg = SmallJpeg();
  // Two identical photos give a stack of two pages.
  ASSERT_TRUE(libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size())));
  ASSERT_TRUE(libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size())));
  ASSERT_EQ(libNPages(), 2);
  // store_probe adds a store row with this subject and returns its key, or 0 on failure.
  const uint32_t nKey = store_probe::AddDocumentRow("Stromrechnung", 2);
  ASSERT_NE(nKey, 0u);
  const int nAccessKey = static_cast<int>(nKey);
  // A null page list with a count of 0 builds the document from the whole stack.
  ASSERT_TRUE(imageBuildDokument(nullptr, 0, nAccessKey, false, 0, 0)) << ImageManager().sLastError();

  EXPECT_EQ(imageExistsFileLocalDocument(nAccessKey) & 5, 5);  // the file and its thumbnail read
  // A key with no built document has none of the three low bits set.
  EXPECT_EQ(imageExistsFileLocalDocument(nAccessKey + 1) & 7, 0);
  char* szSubject = libGetSubject(nAccessKey);
  EXPECT_STREQ(szSubject, "Stromrechnung");
  ExternDataFree(szSubject);

  // Loading brings back both pages and makes the document the current one.
  ASSERT_TRUE(imageLoadFileLocalDocument(nAccessKey)) << ImageManager().sLastError();
  EXPECT_EQ(libNPages(), 2);
  EXPECT_EQ(imageAktDocAccessKey(), nAccessKey);
  uint8_t* pPage = nullptr;
  int nPageSize = 0;
  // The page in memory starts with the JPEG start-of-image marker FF D8.
  ASSERT_TRUE(imageStoreToMemory(&pPage, &nPageSize));
  ASSERT_GT(nPageSize, 2);
  EXPECT_EQ(pPage[0], 0xFF);
  EXPECT_EQ(pPage[1], 0xD8);
  ExternDataFree(pPage);
  // The argument names the output file: 7 gives Documents/7.jpg.
  char* szJpeg = imageStoreFileLocalDocument(7);
  ASSERT_NE(szJpeg, nullptr);
  EXPECT_EQ(std::string(szJpeg), s_sBase + "/Velunora/Documents/7.jpg");
  EXPECT_TRUE(fs::exists(szJpeg));
  ExternDataFree(szJpeg);

  // Editing the stored document records its page changes in the store's history.
  ASSERT_TRUE(imageStartEditAktDoc(false)) << ImageManager().sLastError();
  // Moving page 2 to position 1 while editing adds an entry to the store's pending history.
  ASSERT_TRUE(libMovePage(2, 1)) << ImageManager().sLastError();
  store_probe::SHistoryEntry entry = store_probe::PendingHistoryEntry();
  EXPECT_EQ(entry.nObjectType, 0u);  // document file
  EXPECT_EQ(entry.nChangeType, 1u);  // update
  EXPECT_EQ(entry.nAccessKey, nKey);
  // The single move gives exactly one record.
  const std::vector<std::array<uint32_t, 3>> moved = {{2, 2, 1}};
  EXPECT_EQ(entry.records, moved);

  // The pages of a new scan stay out of that document's history.
  ASSERT_TRUE(imageCancelEditAktDoc());
  ASSERT_TRUE(libInitScanStapel());
  ASSERT_TRUE(libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size())));
  // Loading a page into the new scan leaves the pending entry with the same key and records.
  entry = store_probe::PendingHistoryEntry();
  EXPECT_EQ(entry.nAccessKey, nKey);
  EXPECT_EQ(entry.records, moved);

  // The host hands the document file back: restored once, viewed from memory.
  const std::string sFile = ImageManager().sFilenameLocalStorage(nKey);
  ASSERT_FALSE(sFile.empty());
  const std::vector<uint8_t> document = ReadBytes(sFile);
  const std::string sName = fs::path(sFile).filename().string();
  const int nSize = static_cast<int>(document.size());
  EXPECT_TRUE(imageRestoreFileLocalDocument(sName.c_str(), document.data(), nSize));  // already there
  fs::remove(sFile);
  // After the file is deleted, restoring writes it again with the exact bytes.
  EXPECT_TRUE(imageRestoreFileLocalDocument(sName.c_str(), document.data(), nSize));
  EXPECT_EQ(ReadBytes(sFile), document);
  // A name that leaves the documents folder through ".." is refused.
  EXPECT_FALSE(imageRestoreFileLocalDocument("../database/MainDB.dat", document.data(), nSize));
  // Null data or a size of 0 is refused.
  EXPECT_FALSE(imageRestoreFileLocalDocument(sName.c_str(), nullptr, nSize));
  EXPECT_FALSE(imageRestoreFileLocalDocument("1_1_0_0.DAT", document.data(), 0));
  // The document bytes load from memory without the file, again with two pages.
  ASSERT_TRUE(imageLoadMemoryDocument(nAccessKey, document.data(), nSize)) << ImageManager().sLastError();
  EXPECT_EQ(libNPages(), 2);
  EXPECT_FALSE(imageLoadMemoryDocument(nAccessKey, nullptr, 0));
  // JPEG bytes are not a document file, so loading them as one fails.
  EXPECT_FALSE(imageLoadMemoryDocument(nAccessKey, jpeg.data(), static_cast<int>(jpeg.size())));
  EXPECT_TRUE(libInitScanStapel());
}

TEST_F(FlatFunctionsTest, FailedBuildIsReportedByTheStore) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libInitScanStapel());
  const uint32_t nKey = store_probe::AddDocumentRow("Leer", 1);
  ASSERT_NE(nKey, 0u);
  const int nAccessKey = static_cast<int>(nKey);
  EXPECT_FALSE(imageBuildDokument(nullptr, 0, nAccessKey, false, 0, 0));  // no pages
  // A failed build makes the store remove the row and record a message that names the key.
  EXPECT_EQ(store_probe::LastDatabaseError(), "BuildDokument " + std::to_string(nKey) + " failed. RemoveRow");

  const std::vector<uint8_t> jpeg = SmallJpeg();
  ASSERT_TRUE(libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size())));
  // Page counts that do not match the stack fail before the list is read.
  const uint32_t pages[] = {1};
  // Both -1 and 5 disagree with the one-page stack and fail with error 7. The stack stays at one
  // page.
  for (int nCount : {-1, 5}) {
    EXPECT_FALSE(imageBuildDokument(pages, nCount, nAccessKey, false, 1, 0)) << nCount;
    EXPECT_EQ(ImageManager().nLastError(), 7u) << nCount;
  }
  EXPECT_EQ(libNPages(), 1);
  EXPECT_TRUE(libInitScanStapel());
}

TEST_F(FlatFunctionsTest, EInvoiceBecomesAPdfPageAndItsPaymentDataAreRead) {
  ASSERT_TRUE(Init());
  // The layout template is copied into the base folder, where the e-invoice page is built from it.
  fs::copy_file(VELUNORA_RESOURCE_DIR "/XRechnungTemplate.txt", s_sBase + "/Velunora/XRechnungTemplate.txt",
                fs::copy_options::overwrite_existing);
  int nReads = 0;
  bool bReaderAccepts = true;
  SDocumentAnalyzerService analyzer;
  // The fake reader counts its calls. When bReaderAccepts is false, it fails with code 7 and
  // writes its message into szError, bounded by nErrorSize.
  analyzer.fnReadZUGFeRD = [&](const uint8_t*, int, uint32_t& nCode, char* szError, size_t nErrorSize) {
    ++nReads;
    if (bReaderAccepts) return true;
    nCode = 7;
    std::snprintf(szError, nErrorSize, "XML keine g\xC3\xBCltigen XRechnungsdaten");
    return false;
  };
  CAnalyzerScope scope(std::move(analyzer));
  const auto* pXML = reinterpret_cast<const uint8_t*>(kInvoice.data());
  const int nSize = static_cast<int>(kInvoice.size());

  // The e-invoice is read once and becomes a single PDF page of the stack.
  ASSERT_TRUE(libLoadXRechnung(pXML, nSize, nullptr)) << libGetLastError(nullptr);
  EXPECT_EQ(nReads, 1);
  EXPECT_EQ(imageAktDocFormat(), 1);  // PDF
  EXPECT_EQ(libNPages(), 1);
  // The page's image file is named after its page number, here 1.
  EXPECT_TRUE(fs::exists(s_sBase + "/Velunora/scannedPages/OrgCutImage_1.dat"));

  struct SCase {
    const char* szName;
    std::string sXML;
    bool bReaderAccepts;
    int nCode;
    const char* szText;
  };
  // When the reader refuses, its code and text become the last error. For "<html/>" the reader
  // accepts, but the type check fails with its own message.
  const SCase cases[] = {
      {"reader refuses", kInvoice, false, 7, "XML keine g\xC3\xBCltigen XRechnungsdaten"},
      {"no invoice", "<html/>", true, 7, "Typ der E-Rechnung nicht erkannt."},
  };
  for (const SCase& c : cases) {
    bReaderAccepts = c.bReaderAccepts;
    const int nBefore = nReads;
    EXPECT_FALSE(libLoadXRechnung(reinterpret_cast<const uint8_t*>(c.sXML.data()), static_cast<int>(c.sXML.size()),
                                  nullptr))
        << c.szName;
    EXPECT_EQ(nReads, nBefore + 1) << c.szName;  // the payment data are read in any case
    EXPECT_EQ(libGetLastErrorCode(), c.nCode) << c.szName;
    EXPECT_STREQ(libGetLastError(nullptr), c.szText) << c.szName;
  }
  // Null data fail with code 7.
  EXPECT_FALSE(libLoadXRechnung(nullptr, 10, nullptr));
  EXPECT_EQ(libGetLastErrorCode(), 7);
  {
    // Without an analysis service, loading fails with code 7.
    CAnalyzerScope noAnalysis({});
    EXPECT_FALSE(libLoadXRechnung(pXML, nSize, nullptr));
    EXPECT_EQ(libGetLastErrorCode(), 7);
  }
  EXPECT_TRUE(libInitScanStapel());
}

TEST_F(FlatFunctionsTest, AnalyzeDocFillsTheHostsRecords) {
  ReturnDataRow row{};
  ReturnAdressRow address{};
  ReturnAnalyzeData data{};
  {
    CAnalyzerScope noAnalysis({});
    // Without an analysis service, libAnalyzeDoc returns null and sets code 7.
    EXPECT_EQ(libAnalyzeDoc(3, &row, &address, &data), nullptr);
    EXPECT_EQ(libGetLastErrorCode(), 7);
  }
  SDocumentAnalyzerService analyzer;
  // Key 9 fails with code 4 and a message. Any other key fills one field of each record and
  // returns a heap string, which the caller frees with ExternDataFree.
  analyzer.fnAnalyzeDoc = [](uint32_t nKey, ReturnDataRow& r, ReturnAdressRow& a, ReturnAnalyzeData& d,
                             uint32_t& nCode, char* szError, size_t nErrorSize) -> char* {
    if (nKey == 9) {
      nCode = 4;
      std::snprintf(szError, nErrorSize, "AnalyzeDoc %u nicht gefunden", nKey);
      return nullptr;
    }
    r.AccessKey = nKey;
    a.AccessKey = -1;
    d.nPage = 1;
    return strdup("KNr:4711");
  };
  CAnalyzerScope scope(std::move(analyzer));
  char* szResult = libAnalyzeDoc(3, &row, &address, &data);
  ASSERT_NE(szResult, nullptr);
  EXPECT_STREQ(szResult, "KNr:4711");
  ExternDataFree(szResult);
  // The records passed in receive what the service wrote into them.
  EXPECT_EQ(row.AccessKey, 3u);
  EXPECT_EQ(address.AccessKey, -1);
  EXPECT_EQ(data.nPage, 1);

  EXPECT_EQ(libAnalyzeDoc(9, &row, &address, &data), nullptr);
  // The service's code and text become the last error unchanged.
  EXPECT_EQ(libGetLastErrorCode(), 4);
  EXPECT_STREQ(libGetLastError(nullptr), "AnalyzeDoc 9 nicht gefunden");
  // A null record pointer gives null and code 6.
  EXPECT_EQ(libAnalyzeDoc(3, &row, nullptr, &data), nullptr);
  EXPECT_EQ(libGetLastErrorCode(), 6);
}

// A stored document's page text is analysed through the image engine: the host's records and
// texts hold the invoice's amount, date and IBAN.
TEST_F(FlatFunctionsTest, StoredDocumentIsAnalysedFromItsPageText) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libInitScanStapel());
  // Page texts are written without waiting for recognition while the page is set up.
  libSetOCRFunctional(false);
  const std::vector<uint8_t> jpeg = SmallJpeg();
  ASSERT_TRUE(libLoadOrgJPEGFile(jpeg.data(), static_cast<int>(jpeg.size())));
  struct SWord {
    const char* szText;
    int nLeft, nTop;
  };
  const SWord words[] = {
      {"Firma", 200, 300},        {"Muster", 420, 300},       {"GmbH", 700, 300},
      {"Rechnungsdatum:", 1400, 600}, {"12.03.2024", 1900, 600},
      {"Gesamtbetrag", 1200, 2400}, {"119,00", 2000, 2400},    {"EUR", 2200, 2400},
      {"IBAN:", 200, 3000},       {"DE89", 400, 3000},        {"3704", 540, 3000},
      {"0044", 680, 3000},        {"0532", 820, 3000},        {"0130", 960, 3000},
      {"00", 1100, 3000},
  };
  ASSERT_TRUE(libFulltextOpenPage(1, 2480, 3508));
  for (const SWord& w : words) {
    // Each character counts 24 pixels wide and each word 40 high. For example, "Firma" at left 200
    // spans 200 to 320.
    const int nWidth = 24 * static_cast<int>(std::strlen(w.szText));
    ASSERT_TRUE(libFulltextAddWord(w.szText, w.nLeft, w.nTop, w.nLeft + nWidth, w.nTop + 40)) << w.szText;
  }
  ASSERT_TRUE(libFulltextWriteOCRFile(1));
  libSetOCRFunctional(true);  // the build takes the page text along, into the full-text index
  // A new full-text database receives the page text when the document is built.
  ASSERT_TRUE(libFulltextCreateNewDB());
  const uint32_t nKey = store_probe::AddDocumentRow("Rechnung", 1);
  ASSERT_NE(nKey, 0u);
  const int nAccessKey = static_cast<int>(nKey);
  ASSERT_TRUE(imageBuildDokument(nullptr, 0, nAccessKey, false, 0, 0)) << ImageManager().sLastError();
  // Empties the stack, so the analysis must read the stored document.
  ASSERT_TRUE(libInitScanStapel());

  ReturnDataRow row{};
  ReturnAdressRow address{};
  ReturnAnalyzeData data{};
  char* szResult = libAnalyzeDoc(nAccessKey, &row, &address, &data);
  ASSERT_NE(szResult, nullptr) << libGetLastError(nullptr);
  const std::string sText = szResult;
  ExternDataFree(szResult);
  // The text "119,00" becomes the amount 11900.
  EXPECT_EQ(row.Betrag, 11900);
  EXPECT_GT(data.nLevelAmount, 0);
  EXPECT_EQ(data.nLevelDate, 1);
  EXPECT_NE(row.Date, 0u);
  // The IBAN's six words, DE89 through 00, come back joined without blanks.
  EXPECT_NE(sText.find("DE89370400440532013000"), std::string::npos) << sText;
  EXPECT_EQ(ImageManager().EditMode(), CImageManager::eViewAktDoc);  // left open for viewing

  // A key without a document: no result and the page text's error.
  EXPECT_EQ(libAnalyzeDoc(nAccessKey + 100, &row, &address, &data), nullptr);
  EXPECT_EQ(libGetLastErrorCode(), 7);
  // This is the message from reading the page text for a key that has no document.
  EXPECT_STREQ(libGetLastError(nullptr), "GetAktPageTextData failed");
  EXPECT_TRUE(libInitScanStapel());
}


// An e-invoice of the shared test suite: its payment data are the result libAnalyze hands out.
TEST_F(FlatFunctionsTest, EInvoicePaymentDataAreTheAnalysisResult) {
  const fs::path xml = fs::path(VELUNORA_SHARED_DATA_DIR) / "xrechnung-testsuite" / "01.01a-INVOICE_uncefact.xml";
  // The test is skipped when the shared test data are not present.
  if (!fs::exists(xml)) GTEST_SKIP() << "shared test data missing: " << xml;
  ASSERT_TRUE(Init());
  fs::copy_file(VELUNORA_RESOURCE_DIR "/XRechnungTemplate.txt", s_sBase + "/Velunora/XRechnungTemplate.txt",
                fs::copy_options::overwrite_existing);
  ASSERT_TRUE(libAnalyzeConfig(0, ""));
  const std::vector<uint8_t> bytes = ReadBytes(xml);
  ASSERT_TRUE(libLoadXRechnung(bytes.data(), static_cast<int>(bytes.size()), nullptr)) << libGetLastError(nullptr);
  // libAnalyze returns the result as JSON text, searched below for the IBAN and the amount.
  const char* szJson = libAnalyze();
  ASSERT_NE(szJson, nullptr) << libGetLastError(nullptr);
  const std::string sJson = szJson;
  EXPECT_NE(sJson.find("\"IBAN\": [\"DE79000000001234567890\"]"), std::string::npos) << sJson;
  EXPECT_NE(sJson.find("\"Amount\": \"336.90\""), std::string::npos) << sJson;
  EXPECT_TRUE(libInitScanStapel());
}

namespace {
// Takes every page the core hands out for recognition and sends the same invoice words for it;
// returns how many pages were recognised.
int RecogniseWaitingPages() {
  struct SWord {
    const char* szText;
    int nLeft, nTop;
  };
  const SWord words[] = {
      {"Rechnungsdatum:", 1400, 600}, {"12.03.2024", 1900, 600}, {"IBAN:", 200, 3000}, {"DE89", 400, 3000},
      {"3704", 540, 3000},            {"0044", 680, 3000},       {"0532", 820, 3000},  {"0130", 960, 3000},
      {"00", 1100, 3000},
  };
  int nRecognised = 0;
  uint8_t* pJpeg = nullptr;
  int nPage = 0, nSize = 0;
  // libNextOCRPageJPG returns false once no page waits. Each JPEG it hands out is freed at once,
  // since only the page number is used.
  while (libNextOCRPageJPG(&pJpeg, &nPage, &nSize)) {
    ExternDataFree(pJpeg);
    ++nRecognised;
    EXPECT_TRUE(libFulltextOpenPage(nPage, 2480, 3508));
    for (const SWord& w : words)
      libFulltextAddWord(w.szText, w.nLeft, w.nTop, w.nLeft + 24 * static_cast<int>(std::strlen(w.szText)), w.nTop + 40);
    EXPECT_TRUE(libFulltextWriteOCRFile(nPage)) << libGetLastError(nullptr);
  }
  return nRecognised;
}
}  // namespace

// A photo loaded, cut and filtered before the host asks for it is recognised once, with its cut
// image, and is one page of the analysis.
TEST_F(FlatFunctionsTest, PageLoadedCutAndFilteredIsRecognisedAndAnalysedOnce) {
  // The real scheduler and analysis, also when a test before this one in the process took them away.
  RegisterBackgroundScheduler();
  // Both are registered again so that earlier tests' empty services do not reach this test.
  RegisterDocumentAnalysis();
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libAnalyzeConfig(15, ""));
  const std::vector<uint8_t> jpeg = SmallJpeg();
  ASSERT_TRUE(libLoad(jpeg.data(), static_cast<int>(jpeg.size()), "jpg"));
  ASSERT_TRUE(libCut(0, 0, 0, 0, 0, 0, 0, 0));
  ASSERT_TRUE(libConvert(1));
  // The cut and filtered photo is handed out once.
  EXPECT_EQ(RecogniseWaitingPages(), 1);
  const char* szJson = libAnalyze();
  ASSERT_NE(szJson, nullptr) << libGetLastError(nullptr);
  EXPECT_NE(std::string(szJson).find("DE89370400440532013000"), std::string::npos) << szJson;
  // The analysis counts one page.
  EXPECT_EQ(DataAnalyzerDokument().nSizePages(), 1);

  // Cut while the host reads the photo: the page is read again with its cut image, and analysed
  // only after that.
  ASSERT_TRUE(libLoad(jpeg.data(), static_cast<int>(jpeg.size()), "jpg"));
  uint8_t* pJpeg = nullptr;
  int nPage = 0, nSize = 0;
  // The photo is taken for recognition but left unanswered when the cut below arrives.
  ASSERT_TRUE(libNextOCRPageJPG(&pJpeg, &nPage, &nSize));
  ExternDataFree(pJpeg);
  ASSERT_TRUE(libCut(0, 0, 0, 0, 0, 0, 0, 0));
  // The loop sees two hand-outs, yet the analysis below still holds a single page.
  EXPECT_EQ(RecogniseWaitingPages(), 2);
  ASSERT_NE(libAnalyze(), nullptr) << libGetLastError(nullptr);
  EXPECT_EQ(DataAnalyzerDokument().nSizePages(), 1);
  // Empties the stack for later tests.
  EXPECT_TRUE(libInitScanStapel());
}
