// The SDK object on its own instances: the start-up, the recognition queue and the waits. Waits
// run on a fake clock.
#include "core/interface/VelunoraSDK.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/foundation/DeviceConfig.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/testing/TempFolder.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/velunora.h"

namespace fs = std::filesystem;

namespace {
class VelunoraSDKTest : public ::testing::Test {
 protected:
  void TearDown() override {
    SetDocumentAnalyzerService({});
    SetSchedulerService({});
  }
  std::string Base() const { return m_folder.Path(); }
  int64_t ElapsedMillis() { return (m_env.MonotonicMicros() - m_nStart) / 1000; }

  CTempFolder m_folder{"velunora-sdk"};
  CMemEnv m_env;
  int64_t m_nStart = m_env.MonotonicMicros();
  CVelunoraSDK m_sdk{&m_env};
};

std::vector<uint32_t> Drain(COCRReaderQueue& queue) {
  std::vector<uint32_t> pages;
  uint32_t nPage = 0;
  while (queue.RemoveFirst(nPage)) pages.push_back(nPage);
  return pages;
}
}  // namespace

TEST_F(VelunoraSDKTest, EveryGatedOperationAnswers13BeforeInit) {
  uint8_t* pJpeg = nullptr;
  int nSize = 0;
  const std::pair<const char*, std::function<bool()>> operations[] = {
      {"InitScanStapel", [&] { return m_sdk.InitScanStapel(true, false); }},
      {"LoadFile path", [&] { return m_sdk.LoadFile("/tmp/x.jpg"); }},
      {"AddPage path", [&] { return m_sdk.AddPage("/tmp/x.jpg"); }},
      {"WaitForBackgroudReady", [&] { return m_sdk.WaitForBackgroudReady(); }},
      {"WritePDF", [&] { return m_sdk.WritePDF("/tmp", "x", true, 0, 0) != nullptr; }},
      {"WriteImage", [&] { return m_sdk.WriteImage(1, "/tmp/x.jpg") != nullptr; }},
      {"GetImage", [&] { return m_sdk.GetImage(1, &pJpeg, &nSize, 1); }},
      {"AnalyzeDoc", [&] { return m_sdk.AnalyzeDoc() != nullptr; }},
      {"GetText", [&] { return m_sdk.GetText(-1) != nullptr; }},
      {"WriteOCRFile", [&] { return m_sdk.WriteOCRFile(1); }},
  };
  for (const auto& [szName, fnOperation] : operations) {
    EXPECT_FALSE(fnOperation()) << szName;
    EXPECT_EQ(m_sdk.nLastError(), eNotInitialized) << szName;
    EXPECT_STREQ(m_sdk.sLastError(), "VelunoraSDK not INIT") << szName;
  }
  EXPECT_EQ(m_sdk.sDataPath(), "");
  EXPECT_EQ(ElapsedMillis(), 0);
  // The e-invoice import needs the data folder only.
  const uint8_t xml[] = "<x/>";
  EXPECT_FALSE(m_sdk.LoadXRechnung(xml, 4));
  EXPECT_EQ(m_sdk.nLastError(), eNotCompleted);
  EXPECT_STREQ(m_sdk.sLastError(), "Load GetConstDataPath failed");
}

TEST_F(VelunoraSDKTest, DataFolderDropsOneTrailingSeparatorAndLoadsAnExistingInstallation) {
  const std::string sBase = Base();
  const std::string sFolder = sBase + "/Velunora/";
  ASSERT_TRUE(m_sdk.Init(sBase.c_str(), 11000)) << m_sdk.sLastError();
  EXPECT_EQ(m_sdk.sDataPath(), sFolder);
  EXPECT_TRUE(fs::exists(sFolder + "database/MainDB.dat"));
  EXPECT_TRUE(fs::exists(sFolder + "ConfigData.DAT"));
  // The same folder again, written three ways: each Init loads what the first one made.
  for (const std::string& sSpelling : {sBase + "/", sBase + "\\"}) {
    CVelunoraSDK sdk(&m_env);
    ASSERT_TRUE(sdk.Init(sSpelling.c_str(), 11000)) << sSpelling << ": " << sdk.sLastError();
    EXPECT_EQ(sdk.sDataPath(), sFolder) << sSpelling;
  }
  CVelunoraSDK sdk(&m_env);
  ASSERT_TRUE(sdk.Init((sBase + "//").c_str(), 11000));
  EXPECT_EQ(sdk.sDataPath(), sBase + "//Velunora/");  // only the last separator goes
}

TEST_F(VelunoraSDKTest, UnreadableOrMissingDeviceConfigurationIsReplacedAndStartUpGoesOn) {
  const std::string sBase = Base();
  ASSERT_TRUE(m_sdk.Init(sBase.c_str(), 11000));
  const std::string sConfig = sBase + "/Velunora/ConfigData.DAT";
  std::ofstream(sConfig, std::ios::trunc) << "damaged";
  CVelunoraSDK sdk(&m_env);
  ASSERT_TRUE(sdk.Init(sBase.c_str(), 11000)) << sdk.sLastError();
  EXPECT_GT(fs::file_size(sConfig), 64u);

  // Deleted while its previous version stays beside it: the running object starts again, and so
  // does a new one; each time the file is back, with the settings the backup kept.
  ASSERT_TRUE(sdk.SetScanConfig(77, 9));
  ASSERT_TRUE(sdk.SetScanConfig(77, 9));
  ASSERT_TRUE(fs::exists(sConfig + ".bak"));
  CVelunoraSDK fresh(&m_env);
  for (CVelunoraSDK* pSdk : {&sdk, &fresh}) {
    fs::remove(sConfig);
    ASSERT_TRUE(pSdk->Init(sBase.c_str(), 11000)) << pSdk->sLastError();
    ASSERT_TRUE(fs::exists(sConfig));
    DeviceConfig config;
    ASSERT_TRUE(pSdk->ReadDeviceConfig(config)) << pSdk->sLastError();
    EXPECT_EQ(config.JPG_Quality, 77);
  }
}

TEST_F(VelunoraSDKTest, FailedStartUpNamesItsCause) {
  // The base is a file: the data folder cannot be made.
  const std::string sFile = Base() + "/file";
  std::ofstream(sFile) << "x";
  EXPECT_FALSE(m_sdk.Init(sFile.c_str(), 11000));
  EXPECT_EQ(m_sdk.nLastError(), eFailed);
  EXPECT_EQ(std::string(m_sdk.sLastError()).rfind("Basedir ", 0), 0u) << m_sdk.sLastError();
  EXPECT_FALSE(m_sdk.IsInit());

  // A new installation whose database folder is taken by a file: the database's error is kept.
  const std::string sBase = Base() + "/taken";
  fs::create_directories(sBase + "/Velunora");
  std::ofstream(sBase + "/Velunora/database") << "x";
  EXPECT_FALSE(m_sdk.Init(sBase.c_str(), 11000));
  EXPECT_NE(m_sdk.nLastError(), eNoError);
  EXPECT_FALSE(m_sdk.IsInit());
}

TEST_F(VelunoraSDKTest, RunningCoreRefusesAnotherDataFolder) {
  ASSERT_TRUE(m_sdk.Init(Base().c_str(), 11000));
  const std::string sOther = Base() + "/other";
  fs::create_directories(sOther);
  EXPECT_FALSE(m_sdk.Init(sOther.c_str(), 11000));
  EXPECT_EQ(m_sdk.nLastError(), eInvalidState);
  EXPECT_TRUE(m_sdk.IsInit());
  EXPECT_EQ(m_sdk.sDataPath(), Base() + "/Velunora/");
  EXPECT_FALSE(fs::exists(sOther + "/Velunora"));
}

TEST_F(VelunoraSDKTest, LogLevelsMapToTracerLevels) {
  const std::pair<int, int> levels[] = {{0, 0}, {1, 1}, {2, 3}, {3, 11}, {4, 21}, {5, 31}, {6, 100}, {7, 41}, {99, 41}};
  for (const auto& [nHost, nTracer] : levels) EXPECT_EQ(CVelunoraSDK::TraceLevelOfLogLevel(nHost), nTracer) << nHost;
}

TEST_F(VelunoraSDKTest, FinishingAPageRemovesItFromTheQueue) {
  struct SCase {
    std::vector<uint32_t> queued;
    int nFinished;
    bool bResult;
    const char* szError;
    std::vector<uint32_t> left;
  };
  const SCase cases[] = {
      {{4, 5}, 4, true, "", {5}},
      // Another page leads: it keeps its place, the finished page leaves.
      {{4, 5, 6}, 5, false, "OCRPageReadFinish First Entry:4 not expected. Expected:5", {4, 6}},
      {{4}, 5, false, "OCRPageReadFinish First Entry:4 not expected. Expected:5", {4}},
      {{}, 5, false, "OCRPageReadFinish Queue war leer", {}},
      // A page queued again while it waits stands once: one finish empties the queue.
      {{3, 3}, 3, true, "", {}},
  };
  for (const SCase& c : cases) {
    COCRReaderQueue& queue = m_sdk.OCRReaderQueue();
    for (uint32_t nPage : c.queued) queue.Add(nPage);
    m_sdk.ResetLastError();
    EXPECT_EQ(m_sdk.OCRPageReadFinish(c.nFinished), c.bResult);
    EXPECT_STREQ(m_sdk.sLastError(), c.szError);
    EXPECT_EQ(m_sdk.nLastError(), c.bResult ? eNoError : eNotCompleted);
    EXPECT_EQ(Drain(queue), c.left);
  }
}

// A page queued again keeps its one waiting entry; once the host has its image, the page is queued
// anew so that its newer image is read too.
TEST(OCRReaderQueueTest, PageQueuedAgainWaitsOnceUntilItsImageIsHandedOut) {
  COCRReaderQueue queue;
  queue.Add(1);
  queue.Add(2);
  queue.Add(1);
  queue.Add(2);
  EXPECT_EQ(queue.nCount(), 2u);
  uint32_t nHead = 0;
  ASSERT_TRUE(queue.HandOutFirst(nHead));
  EXPECT_EQ(nHead, 1u);
  EXPECT_FALSE(queue.IsQueuedAgain(1));
  queue.Add(2);  // still waiting
  queue.Add(1);  // handed out: read again after page 2
  EXPECT_TRUE(queue.IsQueuedAgain(1));
  EXPECT_FALSE(queue.IsQueuedAgain(2));
  ASSERT_TRUE(queue.RemoveFirst(nHead));
  // The new head has not been handed out: queued again, it keeps its one entry.
  queue.Add(2);
  EXPECT_EQ(Drain(queue), (std::vector<uint32_t>{2, 1}));
}

TEST_F(VelunoraSDKTest, AnalysisResultStaysValidUntilTheNextAnalyzeOrReset) {
  ASSERT_TRUE(m_sdk.Init(Base().c_str(), 11000));
  SetDocumentAnalyzerService({});  // the start-up's analyzer would wait for pages: only the kept results here
  m_sdk.DataAnalyzerReadyJsonInternal("first");
  const char* szFirst = m_sdk.AnalyzeDoc();
  ASSERT_STREQ(szFirst, "first");
  m_sdk.DataAnalyzerReadyJsonInternal("second");
  m_sdk.DataAnalyzerReadyJsonInternal("");  // ignored
  EXPECT_STREQ(szFirst, "first");  // a worker's new result does not free the handed-out one
  EXPECT_STREQ(m_sdk.AnalyzeDoc(), "second");
  EXPECT_STREQ(m_sdk.AnalyzeDoc(), "second");
  ASSERT_TRUE(m_sdk.InitScanStapel(false, false));
  EXPECT_EQ(m_sdk.AnalyzeDoc(), nullptr);
  EXPECT_EQ(m_sdk.nLastError(), eInvalidData);  // no analysis in this build and nothing kept
  EXPECT_EQ(ElapsedMillis(), 0);
}

TEST_F(VelunoraSDKTest, PageThatNeverRendersIsFinishedAfterThreeTries) {
  ASSERT_TRUE(m_sdk.Init(Base().c_str(), 11000));
  m_sdk.OCRReaderQueue().Add(7);  // no such page
  m_sdk.OCRReaderQueue().Add(8);
  uint8_t* pJpeg = nullptr;
  int nPage = 0, nSize = 0;
  for (int nTry = 1; nTry <= 3; ++nTry) {
    EXPECT_FALSE(m_sdk.NextOCRPageJPG(&nPage, &pJpeg, &nSize, true)) << nTry;
    EXPECT_EQ(nPage, 7);
  }
  uint32_t nHead = 0;
  ASSERT_TRUE(m_sdk.OCRReaderQueue().PeakFirst(nHead));
  EXPECT_EQ(nHead, 8u);
  EXPECT_EQ(m_sdk.OCRReaderQueue().nCount(), 1u);
}
