// The start-up's wiring: page loads on the global scheduler's workers, the stored documents and
// the store's flag changes through the real links, and the workers joined by CoreShutdown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/CoreShutdown.h"
#include "core/image/ImageManager.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/SchedulerWiring.h"
#include "core/interface/VelunoraSDK.h"
#include "core/store/MainDatabase.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPhoto = VELUNORA_TEST_SOURCE_DIR "/../../../examples/photos/page-1.jpg";

class CoreWiringTest : public ::testing::Test {
 protected:
  CoreWiringTest() {
    char szTemplate[] = "/tmp/velunora-wiring-XXXXXX";
    m_folder = mkdtemp(szTemplate);
  }
  ~CoreWiringTest() override {
    CoreShutdown();
    SetSchedulerService({});
    std::error_code error;
    fs::remove_all(m_folder, error);
  }

  fs::path m_folder;
};

TEST_F(CoreWiringTest, PageLoadsRunOnWorkersThatCoreShutdownJoinsAndAStartRestarts) {
  RegisterBackgroundScheduler();
  CVelunoraSDK sdk;
  ASSERT_TRUE(sdk.Init(m_folder.c_str(), 11000)) << sdk.sLastError();
  EXPECT_GE(BackgroundScheduler().nThreadCount(), 1);

  ASSERT_TRUE(sdk.LoadFile(kPhoto)) << sdk.sLastError();
  ASSERT_TRUE(SchedulerService().fnWaitToFinishedJob(20000));
  EXPECT_EQ(SchedulerService().fnQueueLen(), 0u);
  uint32_t nPage = 0;
  ASSERT_TRUE(sdk.OCRReaderQueue().RemoveFirst(nPage));
  EXPECT_EQ(nPage, 1u);
  EXPECT_EQ(ImageManager().nPages(), 1u);

  CoreShutdown();
  EXPECT_EQ(BackgroundScheduler().nThreadCount(), 0);
  ASSERT_TRUE(SchedulerService().fnStartup(sdk.sDataPath().c_str()));
  EXPECT_GE(BackgroundScheduler().nThreadCount(), 1);
  EXPECT_TRUE(sdk.InitScanStapel(true, false));
}

// A file the background load cannot read is reported with its name and why, by the wait for the loads
// and by the PDF export, instead of the missing files of its empty page; it never waits for recognition.
TEST_F(CoreWiringTest, AFileThatCannotBeLoadedIsReportedByNameAndReason) {
  RegisterBackgroundScheduler();
  CVelunoraSDK sdk;
  ASSERT_TRUE(sdk.Init(m_folder.c_str(), 11000)) << sdk.sLastError();
  const std::string sEmpty = (m_folder / "empty.jpg").string();
  std::ofstream(sEmpty).flush();
  const std::string sError =
      "LoadFile " + sEmpty + " could not be read: LoadFileAsync imread failed. " + sEmpty + " (the file is empty)";

  ASSERT_TRUE(sdk.LoadFile(kPhoto)) << sdk.sLastError();
  ASSERT_TRUE(sdk.AddPage(sEmpty.c_str())) << "the load runs in the background";
  EXPECT_FALSE(sdk.WaitForFileLoads());
  EXPECT_EQ(sdk.nLastError(), uint32_t{eInvalidData});
  EXPECT_EQ(sdk.sLastError(), sError);
  EXPECT_EQ(sdk.OCRReaderQueue().nCount(), 1u) << "only the photo waits for recognition";
  sdk.OCRReaderQueue().Clear();
  EXPECT_EQ(sdk.WritePDF(m_folder.c_str(), "out", true, 0, 0), nullptr);
  EXPECT_EQ(sdk.sLastError(), sError);

  // A new stack forgets the failure; its photo loads.
  ASSERT_TRUE(sdk.LoadFile(kPhoto));
  EXPECT_TRUE(sdk.WaitForFileLoads()) << sdk.sLastError();
  EXPECT_EQ(sdk.nLastError(), uint32_t{eNoError});
}

TEST_F(CoreWiringTest, StoreAndImageEngineReachEachOtherAfterStartUp) {
  CVelunoraSDK sdk;
  ASSERT_TRUE(sdk.Init(m_folder.c_str(), 11000)) << sdk.sLastError();
  const uint32_t nKey = MainDatabase().AddRow(0, 20260102, 5, 1000, false, "Miete Mai", "", 1, false);
  ASSERT_NE(nKey, 0u) << MainDatabase().sLastError();
  char* szSubject = ImageManager().GetSubject(nKey);
  ASSERT_NE(szSubject, nullptr);
  EXPECT_STREQ(szSubject, "Miete Mai");
  free(szSubject);

  // No document file was stored for the row: the engine is asked and refuses.
  EXPECT_FALSE(MainDatabase().UpdateFlags(nKey, 2, 1));
  EXPECT_EQ(std::string(MainDatabase().sLastError()),
            "UpdateFlags CopyAndUploadOnly failed AccessKey:" + std::to_string(nKey) + " ");
  EXPECT_NE(std::string(ImageManager().sLastError()).find("nicht lesbar"), std::string::npos)
      << ImageManager().sLastError();
}

}  // namespace
