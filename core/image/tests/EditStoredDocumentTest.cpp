/*
 * Checks how the engine turns a stored document opened for viewing into an editable page stack.
 * StartEditAktDoc unpacks the opened container into the edit folder and switches to edit mode on
 * the shown page. Depending on its argument and the store link, it also opens a history entry.
 * OpenStoredDocument builds the stored document and puts the engine in view mode, and it must run
 * before each start.
 */
#include "core/image/DocumentContainer.h"
#include "core/image/tests/EngineFixture.h"

namespace {

constexpr uint32_t kAccessKey = 42;

class EditStoredDocumentTest : public CEngineTest {
 protected:
  static constexpr const char* kEdit = "/data/aktDokuPages";

  void SetUp() override {
    CEngineTest::SetUp();
    ASSERT_EQ(m_env.CreateDir("/data/src"), kEnvOk);
  }
  // Stores a document of nPages distinct colour pages and opens it for viewing on page nShown.
  void OpenStoredDocument(int nPages, uint32_t nShown) {
    CDocumentContainer doc(&m_env);
    for (int n = 1; n <= nPages; ++n) {
      const std::string sPage = "/data/src/OrgCutImage_" + std::to_string(n) + ".dat";
      CScannedPageContainer page(&m_env);
      ASSERT_TRUE(page.WritePage(sPage.c_str(), true, PageNumbered(n), -1, 200, 200));
      ASSERT_TRUE(doc.AddPage(sPage.c_str(), nullptr)) << doc.sLastError();
    }
    ASSERT_TRUE(doc.WriteToFile("/data/src/doc.DAT")) << doc.sLastError();
    m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
    bool bMissing = false;
    // The engine's own current document is opened, and StartEditAktDoc later unpacks it.
    ASSERT_TRUE(m_engine.m_AktDocument.Open(kAccessKey, "/data/src/doc.DAT", &bMissing));
    ASSERT_TRUE(m_engine.GotoPage(nShown, false));
  }
  // Each page is brightened by 10 per page number, so unpacked pages can be matched to their
  // order.
  static cv::Mat PageNumbered(int n) { return MarkedPage() + cv::Scalar::all(10 * n); }
  bool InEditFolder(const char* szKind, int n, const char* szExt) {
    return m_env.FileExists(std::string(kEdit) + "/" + szKind + "_" + std::to_string(n) + szExt);
  }
};

TEST_F(EditStoredDocumentTest, UnpacksTheDocumentAndEditsItOnTheShownPage) {
  OpenStoredDocument(3, 2);
  // Left over from an earlier editing run: must not become a page of this one.
  CScannedPageContainer stale(&m_env);
  ASSERT_TRUE(stale.WritePage((std::string(kEdit) + "/OrgCutImage_4.dat").c_str(), true, MarkedPage(), -1, 200, 200));
  // Every page intake marks the document changed, even one that is refused.
  EXPECT_FALSE(m_engine.LoadOrgBitmapAsync(nullptr, 0, 0, 0, 0, 0));

  ASSERT_TRUE(m_engine.StartEditAktDoc(false)) << m_engine.sLastError();

  EXPECT_EQ(m_engine.EditMode(), CImageManager::eEditAktDoc);
  EXPECT_EQ(m_engine.nPages(), 3u);
  EXPECT_EQ(m_engine.nAktPage(), 2u);
  EXPECT_EQ(m_engine.nAktAccessKey(), kAccessKey);
  // Starting to edit clears the changed flag that the refused LoadOrgBitmapAsync call set.
  EXPECT_FALSE(m_engine.IsAktDocChanged());
  for (int n = 1; n <= 3; ++n) {
    EXPECT_TRUE(InEditFolder("OrgCutImage", n, ".dat")) << n;
    EXPECT_TRUE(InEditFolder("StampImage", n, ".dat")) << n;
  }
  // The stale page 4 is gone, so the folder holds only this document's pages.
  EXPECT_FALSE(InEditFolder("OrgCutImage", 4, ".dat"));
  // Exactly one history entry is opened, for the opened document's key.
  EXPECT_EQ(m_store.m_historyKeys, std::vector<uint32_t>{kAccessKey});

  // The unpacked pages are the document's own, in order.
  ASSERT_TRUE(m_engine.GotoPage(3, true));
  // A mean difference below 2 picks page 3 out from its neighbours, which differ by 10 per
  // channel.
  EXPECT_LT(MeanDifference(m_engine.m_Image, PageNumbered(3)), 2.0);
}

TEST_F(EditStoredDocumentTest, HistoryEntryIsOpenedOnlyWhenAskedAndALinkIsThere) {
  OpenStoredDocument(1, 1);
  // With true, no history entry is opened.
  ASSERT_TRUE(m_engine.StartEditAktDoc(true));
  EXPECT_TRUE(m_store.m_historyKeys.empty());

  // Opening the stored document again puts the engine back in view mode for the second start.
  OpenStoredDocument(1, 1);
  // Without a store link, editing still starts and no history is recorded.
  m_engine.SetStoreLink(nullptr);
  EXPECT_TRUE(m_engine.StartEditAktDoc(false)) << m_engine.sLastError();
  EXPECT_EQ(m_engine.EditMode(), CImageManager::eEditAktDoc);
  EXPECT_TRUE(m_store.m_historyKeys.empty());
}

TEST_F(EditStoredDocumentTest, HistoryFailureLeavesThePagesUnpacked) {
  OpenStoredDocument(2, 1);
  m_store.m_bHistoryFails = true;
  // A failing history entry makes the start fail with eFailed, yet edit mode and the unpacked
  // pages remain.
  EXPECT_FALSE(m_engine.StartEditAktDoc(false));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eFailed));
  EXPECT_STREQ(m_engine.sLastError(), "StartEditAktDoc HistroyLogger new failed");
  EXPECT_EQ(m_engine.EditMode(), CImageManager::eEditAktDoc);
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_TRUE(InEditFolder("OrgCutImage", 2, ".dat"));
}

TEST_F(EditStoredDocumentTest, DocumentThatCannotBeUnpackedIsNotEdited) {
  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  // No document was opened, so nothing can be unpacked: the start fails with eNotFound before any
  // history entry or mode change.
  EXPECT_FALSE(m_engine.StartEditAktDoc(false));
  EXPECT_EQ(m_engine.nLastError(), uint32_t(eNotFound));
  EXPECT_EQ(m_engine.EditMode(), CImageManager::eViewAktDoc);
  EXPECT_TRUE(m_store.m_historyKeys.empty());
}

}  // namespace
