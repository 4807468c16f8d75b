/*
 * Checks how CImageManager sets up and keeps its working folders, on an in-memory file system and
 * once on disk. Install creates a fixed set of folders, each holding a marker file with fixed
 * text. Repeating Install keeps their content and recreates any lost folder. CreateDir and
 * EmptyDir clear files but keep markers and subfolders. Other tests cover folder recreation,
 * status counts, kB counting, copying and path-length limits. The fixture only creates /data and
 * sets the app path, so each test decides whether to call Install.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"
#include "core/image/tests/PageFixtures.h"
#include "core/store/StatusData.h"

namespace {

// Each working folder's DontDelete.XAT must hold exactly this text. The \x escapes are single
// bytes, and the first test pins the length at 76.
const std::string kFolderMarkerText = "Darf nicht gel\xF6scht werden sonst l\xF6schen Tools zum Aufr\xE4umen das Verzeichnis";

class CImageManagerFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
  }
  void Put(const std::string& sPath, const std::string& sContent) {
    ASSERT_EQ(m_env.WriteBytesToFile(sPath, Bytes(sContent)), kEnvOk);
  }

  CMemEnv m_env;
  CImageManager m_engine{&m_env};
};

// Install creates the six folders with their markers but not "/database". IsNewInstalled therefore
// stays true until that folder exists.
TEST_F(CImageManagerFolderTest, InstallMakesTheWorkingFoldersWithMarkers) {
  EXPECT_TRUE(m_engine.IsNewInstalled());
  ASSERT_TRUE(m_engine.Install());
  for (const char* szFolder : {"/Temp", "/scannedPages", "/docStamps", "/aktDokuPages", "/dokumentes", "/texte"}) {
    SCOPED_TRACE(szFolder);
    EXPECT_EQ(m_env.sFileContent(std::string("/data") + szFolder + "/DontDelete.XAT"), kFolderMarkerText);
  }
  EXPECT_EQ(kFolderMarkerText.size(), 76u);
  EXPECT_TRUE(m_engine.IsNewInstalled());  // the store makes "/database"
  ASSERT_EQ(m_env.CreateDir("/data/database"), kEnvOk);
  EXPECT_FALSE(m_engine.IsNewInstalled());
}

// This test uses the real file system through CEnv::Default. The engine lives in an inner scope,
// so it is gone before the folder modes are checked and the tree is removed.
TEST(CImageManagerFolderOnDiskTest, WorkingFoldersArePrivateToTheUser) {
  char szRoot[] = "/tmp/velunora-folders-XXXXXX";
  ASSERT_NE(mkdtemp(szRoot), nullptr);
  {
    CImageManager engine(CEnv::Default());
    ASSERT_TRUE(engine.SetAppPath(szRoot, szRoot, ""));
    ASSERT_TRUE(engine.Install()) << engine.sLastError();
  }
  for (const char* szFolder : {"/Temp", "/scannedPages", "/dokumentes", "/texte"}) {
    SCOPED_TRACE(szFolder);
    struct stat st {};
    ASSERT_EQ(stat((std::string(szRoot) + szFolder).c_str(), &st), 0);
    // Masking with 0777 drops the file-type bits, leaving only the owner-only permissions to
    // compare.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
  std::error_code ec;
  std::filesystem::remove_all(szRoot, ec);
}

// The second Install must keep documents, texts, stamps and the scan stack, recreate the lost
// folder with its marker, and find the one stored page.
TEST_F(CImageManagerFolderTest, RepeatedInstallKeepsStoredDocumentsAndTheScanStack) {
  ASSERT_TRUE(m_engine.Install());
  Put("/data/dokumentes/1_1_0_0.DAT", "document");
  Put("/data/texte/Text_1.DAT", "text");
  Put("/data/docStamps/StampImage_1.dat", "stamp");
  ASSERT_EQ(m_env.RemoveFile("/data/aktDokuPages/DontDelete.XAT"), kEnvOk);
  ASSERT_EQ(m_env.RemoveDir("/data/aktDokuPages"), kEnvOk);  // one folder lost
  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(page.WritePage("/data/scannedPages/OrgCutImage_1.dat", true, ColourPage(), -1, 200, 200));
  Put("/data/scannedPages/OrgImage_1.jpg", "photo");

  ASSERT_TRUE(m_engine.Install());
  EXPECT_EQ(m_env.sFileContent("/data/dokumentes/1_1_0_0.DAT"), "document");
  EXPECT_EQ(m_env.sFileContent("/data/texte/Text_1.DAT"), "text");
  EXPECT_EQ(m_env.sFileContent("/data/docStamps/StampImage_1.dat"), "stamp");
  EXPECT_EQ(m_env.sFileContent("/data/aktDokuPages/DontDelete.XAT"), kFolderMarkerText);
  EXPECT_EQ(m_env.sFileContent("/data/scannedPages/OrgImage_1.jpg"), "photo");
  EXPECT_EQ(m_engine.nPages(), 1u);
}

// With the last argument false, CreateDir on an existing folder deletes its files. It keeps the
// marker in either case, and keeps any subfolder.
TEST_F(CImageManagerFolderTest, CreateDirOnAnExistingFolderEmptiesItButKeepsMarkerAndSubfolders) {
  ASSERT_TRUE(m_engine.CreateDir("/scannedPages", CImageManager::eBaseAppPath, true));
  Put("/data/scannedPages/OrgImage_1.jpg", "x");
  Put("/data/scannedPages/dontdelete.xat", "lower-case marker");
  ASSERT_EQ(m_env.CreateDir("/data/scannedPages/sub"), kEnvOk);
  ASSERT_TRUE(m_engine.CreateDir("/scannedPages", CImageManager::eBaseAppPath, false));
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/OrgImage_1.jpg"));
  EXPECT_TRUE(m_env.FileExists("/data/scannedPages/DontDelete.XAT"));
  EXPECT_TRUE(m_env.FileExists("/data/scannedPages/dontdelete.xat"));
  EXPECT_TRUE(m_env.FileExists("/data/scannedPages/sub"));

  Put("/data/scannedPages/a.jpg", "x");
  // The folder is taken relative to the app path, and a trailing "/" is accepted.
  EXPECT_TRUE(m_engine.EmptyDir("/scannedPages/", CImageManager::eBaseAppPath));  // trailing "/"
  EXPECT_FALSE(m_env.FileExists("/data/scannedPages/a.jpg"));
  Put("/data/scannedPages/a.jpg", "x");
  // An absolute base is refused with eInvalidState, and the file stays.
  EXPECT_FALSE(m_engine.EmptyDir("/data/scannedPages", CImageManager::eBaseAbsolute));
  EXPECT_EQ(m_engine.nLastError(), eInvalidState);
  EXPECT_TRUE(m_env.FileExists("/data/scannedPages/a.jpg"));
}

TEST_F(CImageManagerFolderTest, RecreatesMissingFoldersAndSaysSo) {
  ASSERT_TRUE(m_engine.Install());
  ASSERT_EQ(m_env.RemoveFile("/data/aktDokuPages/DontDelete.XAT"), kEnvOk);
  ASSERT_EQ(m_env.RemoveDir("/data/aktDokuPages"), kEnvOk);
  // The last error is cleared first, so eFolderRecreated can only come from this call, which still
  // returns true.
  m_engine.ResetLastError();
  EXPECT_TRUE(m_engine.CheckAndRecreateFolders(false));
  EXPECT_EQ(m_engine.nLastError(), eFolderRecreated);
  EXPECT_EQ(m_env.sFileContent("/data/aktDokuPages/DontDelete.XAT"), kFolderMarkerText);
}

// With flag 0 the file counts are not taken. With 1 they are: 2048 + 10 bytes gives 2 documents
// and 2 kB, and 4096 bytes gives 1 thumbnail and 4 kB. nDocs, filled by the store, is left alone,
// and a null status is accepted.
TEST_F(CImageManagerFolderTest, StatusCountsDocumentsAndThumbnailsOnlyWhenAsked) {
  ASSERT_TRUE(m_engine.Install());
  Put("/data/dokumentes/1_1_0_0.DAT", std::string(2048, 'x'));
  Put("/data/dokumentes/2_1_0_0.DAT", std::string(10, 'x'));
  Put("/data/docStamps/1.dat", std::string(4096, 'x'));
  StatusData status{};
  status.nDocs = 7;  // the store's field stays
  ASSERT_TRUE(m_engine.Status(&status, 0));
  EXPECT_EQ(status.nDocFiles, 0);
  ASSERT_TRUE(m_engine.Status(&status, 1));
  EXPECT_EQ(status.nDocFiles, 2);
  EXPECT_EQ(status.nkBDocuments, 2u);
  EXPECT_EQ(status.nThumbnailFiles, 1);
  EXPECT_EQ(status.nkBThumbnails, 4u);
  EXPECT_EQ(status.nDocs, 7u);
  EXPECT_TRUE(m_engine.Status(nullptr, 1));
}

// Kilobytes are rounded down per file and then summed: 1023 bytes gives 0 and 3000 gives 2, so the
// total is 2 rather than the 3 that the 4023-byte sum would give. The marker file is not counted.
TEST_F(CImageManagerFolderTest, CountsFilesWithoutMarkersInWholeKilobytes) {
  ASSERT_TRUE(m_engine.Install());
  ASSERT_EQ(m_env.CreateDir("/data/database"), kEnvOk);
  Put("/data/texte/small", std::string(1023, 'x'));
  Put("/data/texte/big", std::string(3000, 'x'));
  uint16_t nCount = 0;
  uint32_t nKB = 0;
  ASSERT_TRUE(m_engine.CountDir("/texte", &nCount, &nKB, false, false));
  EXPECT_EQ(nCount, 2);
  EXPECT_EQ(nKB, 2u);

  // CheckInstall inspects another root without changing the app path. On a missing root it returns
  // false and leaves nFiles untouched.
  ASSERT_TRUE(m_engine.SetAppPath("/elsewhere", "/elsewhere", ""));
  int nFiles = -1;
  EXPECT_TRUE(m_engine.CheckInstall("/data", &nFiles));
  EXPECT_EQ(nFiles, 2);
  EXPECT_EQ(m_engine.sAppPathValue(), "/elsewhere");
  nFiles = -1;
  EXPECT_FALSE(m_engine.CheckInstall("/missing", &nFiles));
  EXPECT_EQ(nFiles, -1);
  EXPECT_EQ(m_engine.sAppPathValue(), "/elsewhere");
}

// CopyDir overwrites existing files and copies the marker too. A missing source fails with
// eFailed.
TEST_F(CImageManagerFolderTest, CopiesTheFilesOfAFolderMarkerIncluded) {
  ASSERT_TRUE(m_engine.Install());
  Put("/data/texte/Text_1.DAT", "one");
  ASSERT_EQ(m_env.CreateDir("/copy"), kEnvOk);
  ASSERT_EQ(m_env.CreateDir("/copy/texte"), kEnvOk);
  Put("/copy/texte/Text_1.DAT", "old");
  ASSERT_TRUE(m_engine.CopyDir("/data", "/copy", "/texte"));
  EXPECT_EQ(m_env.sFileContent("/copy/texte/Text_1.DAT"), "one");
  EXPECT_EQ(m_env.sFileContent("/copy/texte/DontDelete.XAT"), kFolderMarkerText);
  EXPECT_FALSE(m_engine.CopyDir("/missing", "/copy", "/texte"));
  EXPECT_EQ(m_engine.nLastError(), eFailed);
}

// A 240-character data path is refused with eTooLong and the old path stays. A long second path is
// refused too, and temporary names still come from the kept path as Temp/$<name>.
TEST_F(CImageManagerFolderTest, RefusesDataPathsTooLongForPageNames) {
  const std::string sLong(240, 'd');
  EXPECT_FALSE(m_engine.SetAppPath(sLong.c_str(), "/data", ""));
  EXPECT_EQ(m_engine.nLastError(), eTooLong);
  EXPECT_EQ(m_engine.sAppPathValue(), "/data");
  EXPECT_FALSE(m_engine.SetAppPath("/data", sLong.c_str(), ""));
  EXPECT_EQ(m_engine.sTempFilename("x"), "/data/Temp/$x");
}

}  // namespace
