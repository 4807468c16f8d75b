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

#include "core/foundation/Tracer.h"

namespace fs = std::filesystem;

namespace {
std::string g_sRegionPath;

class FlatFunctionsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char szTemplate[] = "/tmp/velunora-flat-XXXXXX";
    s_sBase = mkdtemp(szTemplate);
  }
  static void TearDownTestSuite() {
    CoreShutdown();
    std::error_code error;
    fs::remove_all(s_sBase, error);
  }
  static bool Init() { return libInitSDK(s_sBase.c_str(), 11000); }

  static std::string s_sBase;
};
std::string FlatFunctionsTest::s_sBase;
}  // namespace

TEST_F(FlatFunctionsTest, LastErrorIsReadWithOrWithoutItsCode) {
  EXPECT_FALSE(libSetLastError(7, "%s %n %d"));  // stored as written, never a format
  EXPECT_STREQ(libGetLastError(nullptr), "%s %n %d");
  int nCode = 0;
  EXPECT_STREQ(libGetLastError(&nCode), "%s %n %d");
  EXPECT_EQ(nCode, 7);
  EXPECT_EQ(libGetLastErrorCode(), 7);
  EXPECT_TRUE(libSetLastError(0, "ignored"));
  EXPECT_EQ(libGetLastErrorCode(), 0);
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
  EXPECT_FALSE(ImageCopyMemory(nullptr, source, 8, 3, 1));
  EXPECT_FALSE(ImageCopyMemory(dest, nullptr, 8, 3, 1));
  EXPECT_TRUE(imageTestMemoryManagement(source, source, 0));
  EXPECT_TRUE(imageTestMemoryManagement(source, source + 4, 3) == false);
  EXPECT_TRUE(imageTestMemoryManagement(source, source, 8));
}

TEST_F(FlatFunctionsTest, ImageOutputsStayUntouchedOrZeroWithoutAnImage) {
  ASSERT_TRUE(Init());
  ASSERT_TRUE(libInitScanStapel());
  ASSERT_TRUE(imageFree());
  int c[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  EXPECT_FALSE(libCalcCliping(&c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6], &c[7]));
  for (int n : c) EXPECT_EQ(n, 0);
  const std::vector<uint8_t> frame(64 * 48 * 4, 0);
  std::fill(std::begin(c), std::end(c), 9);
  EXPECT_FALSE(libLoadAndCalcClipingColor(frame.data(), 64, 48, &c[0], &c[1], &c[2], &c[3], &c[4], &c[5], &c[6],
                                          &c[7], true));
  for (int n : c) EXPECT_EQ(n, 0);
}

TEST_F(FlatFunctionsTest, CallbacksReachTheHostOrFallBack) {
  uint8_t* pJpeg = reinterpret_cast<uint8_t*>(1);
  int nSize = 5;
  FirstPDFPageJPG(nullptr, 0, &pJpeg, &nSize);
  EXPECT_EQ(pJpeg, nullptr);
  EXPECT_EQ(nSize, 0);
  EXPECT_FALSE(ReadOCRAusschnitt("/tmp/region.jpg"));
  EXPECT_EQ(SearchAutoFillReady("x"), 0);
  EXPECT_EQ(DataAnalyzerReady("x", {}, {}, {}), 0);

  libSetCallbackReadOCRAusschnitt([](const char* szPath) {
    g_sRegionPath = szPath;
    return true;
  });
  EXPECT_TRUE(ReadOCRAusschnitt("/tmp/region.jpg"));
  EXPECT_EQ(g_sRegionPath, "/tmp/region.jpg");
  libSetCallbackReadOCRAusschnitt(nullptr);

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
  EXPECT_EQ(DataAnalyzerReady("result", row, address, data), 1);
  libSetCallbackDataAnalyzerReady(nullptr);
}

TEST_F(FlatFunctionsTest, CancelledPageReleasesTheTextLockForTheNextPage) {
  ASSERT_TRUE(Init());
  // Thread A holds page 1 open, as a host between open and write.
  std::promise<void> aOpened, aWrite;
  std::thread a([&] {
    libFulltextOpenPage(1, 100, 100);
    aOpened.set_value();
    aWrite.get_future().wait();
    libFulltextWriteOCRFile(1);
  });
  aOpened.get_future().wait();
  // B finishes page 2 without recognition and waits for the lock; the scan is cancelled meanwhile.
  std::promise<void> bDone;
  std::thread b([&] {
    libReadOCRAktPage(2);
    bDone.set_value();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  __atomic_store_n(&bCancelReadOCR, true, __ATOMIC_RELEASE);
  aWrite.set_value();
  a.join();
  ASSERT_EQ(bDone.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  b.join();

  // The next page opens at once.
  auto next = std::async(std::launch::async, [] {
    const bool bOpened = libFulltextOpenPage(3, 100, 100);
    libFulltextWriteOCRFile(3);
    return bOpened;
  });
  ASSERT_EQ(next.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the text lock was never released";
  EXPECT_TRUE(next.get());
}

TEST_F(FlatFunctionsTest, PageOpenedBeforeStartUpIsReleasedByItsWrite) {
  // Runs in a process of its own under CTest, where the core has not started.
  if (libInitScanStapel()) GTEST_SKIP() << "the core already runs in this process";
  EXPECT_TRUE(libFulltextOpenPage(1, 10, 10));
  EXPECT_FALSE(libFulltextWriteOCRFile(1));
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
  EXPECT_TRUE(libFulltextAddWord("12 34", 100, 50, 150, 60));
  EXPECT_TRUE(libFulltextAddWord("Rechnung", 10, 10, 60, 20));
  EXPECT_TRUE(libFulltextWriteOCRFile(1));
  EXPECT_TRUE(fs::exists(s_sBase + "/Velunora/scannedPages/Text_1.dat"));
}

TEST_F(FlatFunctionsTest, TraceLevelsTempFilesAndTemplates) {
  ASSERT_TRUE(Init());
  libSetLogLevel(6);
  EXPECT_EQ(Tracer().GetTraceLevel(), 100);
  libSetTraceLevel(6);
  EXPECT_EQ(Tracer().GetTraceLevel(), 6);
  libSetLogLevel(7);
  EXPECT_EQ(Tracer().GetTraceLevel(), 41);

  char* szTrace = libLoggerFilename();
  ASSERT_NE(szTrace, nullptr);
  EXPECT_EQ(std::string(szTrace), s_sBase + "/Velunora/Velunora.txt");
  for (int n = 0; n < 50; ++n) libWriteTrace(3, "a line of the host %s %n");
  const auto nFull = fs::file_size(szTrace);
  EXPECT_TRUE(libDeleteTempFiles(false));
  EXPECT_GE(fs::file_size(szTrace), nFull);  // the trace stays
  EXPECT_TRUE(libDeleteTempFiles(true));
  EXPECT_LT(fs::file_size(szTrace), nFull);  // emptied down to its reset banner
  ExternDataFree(szTrace);

  CaptureTemplate captureTemplate{};
  EXPECT_EQ(libGetCaptureTemplate(1, &captureTemplate), nullptr);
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
  std::thread reader([&] {
    while (!bStop) {
      libNPages();
      libGetLastErrorCode();
    }
  });
  std::vector<std::future<bool>> inits;
  for (int n = 0; n < 4; ++n) inits.push_back(std::async(std::launch::async, [] { return Init(); }));
  for (auto& init : inits) EXPECT_TRUE(init.get());
  bStop = true;
  reader.join();
  EXPECT_TRUE(libInitScanStapel());
  EXPECT_TRUE(fs::exists(s_sBase + "/Velunora/database/MainDB.dat"));
}
