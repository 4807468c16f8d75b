/*
 * Tests CChecker on top of install folders of an image manager, all over a fault-injecting
 * in-memory env. It covers telling a new installation, checking install paths once each, and
 * copying an installation from "/int" to an empty "/sd". SetUp installs at "/int" and writes a
 * main database, a document and a stamp file with short known contents, so that a copy can be
 * checked byte for byte. Every test shares the fixture's env, engine, folders and checker, and the
 * later tests change the env's fault settings.
 */
#include "core/foundation/Checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/testing/FaultEnv.h"
#include "core/image/ImageInstallFolders.h"
#include "core/image/ImageManager.h"
#include "core/image/tests/PageFixtures.h"

namespace {

class CCheckerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* szPath : {"/int", "/sd"}) ASSERT_EQ(m_env.CreateDir(szPath), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/int", "/int", ""));
    ASSERT_TRUE(m_engine.Install());
    ASSERT_EQ(m_env.CreateDir("/int/database"), kEnvOk);
    ASSERT_EQ(m_env.WriteBytesToFile("/int/database/MainDB.dat", Bytes("db")), kEnvOk);
    ASSERT_EQ(m_env.WriteBytesToFile("/int/dokumentes/7_1_0_0.DAT", Bytes("doc")), kEnvOk);
    ASSERT_EQ(m_env.WriteBytesToFile("/int/docStamps/StampImage_7.dat", Bytes("stamp")), kEnvOk);
  }

  // Declaration order matters: each member is built from the one above it, and members are
  // initialized in that order.
  CFaultEnv m_env;
  CImageManager m_engine{&m_env};
  CImageInstallFolders m_folders{m_engine, &m_env};
  CChecker m_checker{m_folders};
};

TEST_F(CCheckerTest, NewInstallationIsOneWithoutMainDatabase) {
  ASSERT_EQ(m_env.CreateDir("/sd/database"), kEnvOk);  // a folder without the database file
  struct SCase {
    const char* szPath;
    const char* szDataPath;
    bool bAppDataSD;
    bool bNew;
    uint32_t nError;
  } const cases[] = {
      {"", "/sd", false, false, eInvalidData},        {nullptr, "/sd", false, false, eInvalidData},
      {"/int", "/INT", true, false, eInvalidData},    {"/int", "", true, false, eInvalidData},
      {"/int", "/sd", false, false, eNoError},        {"/int", "/sd", true, true, eNoError},
      {"/sd", "/int", false, true, eNoError},
  };
  // The last error is reset before each call, so nLastError shows only that call's outcome. The
  // table shows that without bAppDataSD the path is judged and with it the data path is judged;
  // "/sd" has a database folder but no MainDB.dat and so counts as new. An empty or null path is
  // refused, and so is an empty or differently cased data path with bAppDataSD.
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.szPath ? c.szPath : "null") << " " << c.szDataPath << " " << c.bAppDataSD);
    m_checker.ResetLastError();
    EXPECT_EQ(m_checker.IsNewInstalled(c.szPath, c.szDataPath, c.bAppDataSD), c.bNew);
    EXPECT_EQ(m_checker.nLastError(), c.nError);
  }
}

TEST_F(CCheckerTest, CheckAllChecksEachDifferentPathOnce) {
  ASSERT_TRUE(m_engine.SetAppPath("/sd", "/sd", ""));
  ASSERT_TRUE(m_engine.Install());
  ASSERT_EQ(m_env.CreateDir("/sd/database"), kEnvOk);
  ASSERT_TRUE(m_checker.CheckAll("/int", "/sd"));
  EXPECT_GT(m_checker.nCountPath(), 0u);
  const uint32_t nSecond = m_checker.nCountDataPath();
  ASSERT_EQ(m_env.WriteBytesToFile("/sd/dokumentes/x.DAT", Bytes("x")), kEnvOk);
  // Both arguments name one folder here, so the data path is not counted again and the count from
  // the first call stays, although "/sd" now holds a new document.
  EXPECT_TRUE(m_checker.CheckAll("/int", "/int"));
  EXPECT_EQ(m_checker.nCountDataPath(), nSecond);

  // A path that does not exist fails the whole check, and the error text names that path.
  EXPECT_FALSE(m_checker.CheckAll("/missing", "/sd"));
  EXPECT_STREQ(m_checker.sLastError(), "CheckInstall:/missing failed");
}

TEST_F(CCheckerTest, CopiesAFreshInstallationToTheExternalPath) {
  ASSERT_TRUE(m_checker.CheckAndRepairSDRestore("/int", "/sd")) << m_checker.sLastError();
  // The outcome is recorded although the copy succeeded; "/cloudUploadCache" was made on need.
  EXPECT_EQ(m_checker.nLastError(), uint32_t{eNotCompleted});
  EXPECT_STREQ(m_checker.sLastError(), "CheckAndRepairSDRestore Daten erfolgreich auf SD kopiert");
  EXPECT_EQ(m_env.sFileContent("/sd/database/MainDB.dat"), "db");
  EXPECT_EQ(m_env.sFileContent("/sd/dokumentes/7_1_0_0.DAT"), "doc");
  EXPECT_EQ(m_env.sFileContent("/sd/docStamps/StampImage_7.dat"), "stamp");
  // After a successful copy the engine runs from the external path.
  EXPECT_EQ(m_engine.sAppPathValue(), "/sd");
  EXPECT_TRUE(m_env.FileExists("/int/database/MainDB.dat"));  // copied, not moved

  // An installation on the external path is never overwritten.
  EXPECT_FALSE(m_checker.CheckAndRepairSDRestore("/int", "/sd"));
  EXPECT_EQ(m_checker.nLastError(), uint32_t{eInvalidData});
  // Source and target being the same folder is refused too.
  EXPECT_FALSE(m_checker.CheckAndRepairSDRestore("/sd", "/sd"));
}

TEST_F(CCheckerTest, ExternalDocumentsFolderRefusesTheCopy) {
  ASSERT_EQ(m_env.CreateDir("/sd/dokumentes"), kEnvOk);
  EXPECT_FALSE(m_checker.CheckAndRepairSDRestore("/int", "/sd"));
  EXPECT_STREQ(m_checker.sLastError(), "CheckAndRepairSDRestore LOCAL_STORAGE_DIR:/sd/dokumentes existiert bereits");
  // The refusal happens before anything is copied, and the engine stays on the internal path.
  EXPECT_FALSE(m_env.FileExists("/sd/database/MainDB.dat"));
  EXPECT_EQ(m_engine.sAppPathValue(), "/int");
}

TEST_F(CCheckerTest, FailedCopyIsUndoneAndCanBeRetried) {
  // A card that fills up while the installation is copied.
  m_env.SetFaultsSticky(true);
  m_env.FailNthWrite(8);
  EXPECT_FALSE(m_checker.CheckAndRepairSDRestore("/int", "/sd"));
  // Faults are switched off right after the failed call, so that the retry below runs on a sound
  // env.
  m_env.SetFaultsSticky(false);
  m_env.FailNthWrite(0);
  EXPECT_STREQ(m_checker.sLastError(), "CheckAndRepairSDRestore Daten konnten nicht auf SD kopiert werden");
  EXPECT_EQ(m_engine.sAppPathValue(), "/int");
  // The half-made database and documents folders on "/sd" are gone after the failure. Without
  // that, the retry would be refused the way an existing documents folder is refused above.
  std::vector<std::string> names;
  EXPECT_NE(m_env.ListDir("/sd/database", &names), kEnvOk);
  EXPECT_NE(m_env.ListDir("/sd/dokumentes", &names), kEnvOk);

  ASSERT_TRUE(m_checker.CheckAndRepairSDRestore("/int", "/sd")) << m_checker.sLastError();
  EXPECT_EQ(m_env.sFileContent("/sd/dokumentes/7_1_0_0.DAT"), "doc");
}

}  // namespace
