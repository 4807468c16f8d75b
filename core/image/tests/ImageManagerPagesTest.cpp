/*
 * Tests how CImageManager keeps a stack of numbered page files in an in-memory file system, and
 * how it scans, inserts, removes, moves, reloads, saves and names those pages. Each test builds
 * pages by hand, then drives the engine and checks which files carry which number afterwards. Each
 * page's photo holds the text "photo<n>" of the number it was made under, so after renumbering
 * PhotoOf shows where each original page ended up. A fake store link records the change notices
 * the engine sends. SetUp points the engine at "/data" and installs it before any page is written,
 * and TearDown restores the global device configuration that some tests change.
 */
#include <thread>

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"
#include "core/image/tests/PageFixtures.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

constexpr const char* kPages = "/data/scannedPages";

// Records the page changes the engine reports to the store.
class CFakeStoreLink : public CImageStoreLink {
 public:
  // Keeps every notice in order so tests can check the kind, the page and the parameter of each
  // change.
  void AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t nParameter) override {
    m_changes.push_back({changeType, nPage, nParameter});
  }
  // IsAktDocChanged reads this while a stored document is being edited: once it is set false, the
  // document counts as changed.
  bool OwnDocument(uint32_t) override { return m_bOwn; }
  bool NewDocuFileHistory(uint32_t) override { return true; }

  struct SChange {
    int nType;
    uint32_t nPage, nParameter;
  };
  std::vector<SChange> m_changes;
  bool m_bOwn = true;
};

class CImageManagerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // InsertingOpensTheNumberByTheInsertMode changes EinfuegenModus in this global configuration,
    // so the copy lets TearDown stop that change from leaking into later tests.
    m_savedConfig = DeviceConfigStorage().m_Configdata;
    ASSERT_EQ(m_env.CreateDir("/data"), kEnvOk);
    ASSERT_TRUE(m_engine.SetAppPath("/data", "/data", ""));
    // Install must run before pages are added, because later tests expect the scan folder,
    // including its DontDelete.XAT file, to exist.
    ASSERT_TRUE(m_engine.Install());
    m_engine.SetStoreLink(&m_store);
  }
  void TearDown() override { DeviceConfigStorage().m_Configdata = m_savedConfig; }

  std::string Name(const char* szKind, int n, const char* szExt) {
    return std::string(kPages) + "/" + szKind + "_" + std::to_string(n) + szExt;
  }
  // A complete page whose files say which page it was when it was made.
  void AddPage(int n, bool bPhoto = true, bool bCut = true) {
    if (bPhoto) {
      ASSERT_EQ(m_env.WriteBytesToFile(Name("OrgImage", n, ".jpg"), Bytes("photo" + std::to_string(n))), kEnvOk);
    }
    if (bCut) {
      CScannedPageContainer page(&m_env);
      // Each page's image is coloured 20 * n, so a pixel shows which page it came from: page 2
      // reads 40 in channel 0.
      ASSERT_TRUE(page.WritePage(Name("OrgCutImage", n, ".dat").c_str(), true, ColourPage(20 * n), -1, 200, 200));
    }
  }
  void AddText(int n, std::vector<const char*> words) {
    COCRTextePageBuilder builder(&m_env);
    builder.Open();
    for (const char* szWord : words) builder.AddText(szWord, int(strlen(szWord)), 1, 1, 10, 10);
    ASSERT_TRUE(builder.WriteOCRFile(Name("Text", n, ".dat").c_str()));
  }
  // Which original page now carries number n ("photo<k>"), or "" when none.
  std::string PhotoOf(int n) { return m_env.sFileContent(Name("OrgImage", n, ".jpg")); }
  void LoadPages(int nPages) {
    for (int n = 1; n <= nPages; ++n) AddPage(n);
    // Install is called again so the engine picks up the pages just written, and the assert checks
    // it found all of them.
    ASSERT_TRUE(m_engine.Install());  // scans the folder again; removes nothing
    ASSERT_EQ(m_engine.nPages(), uint32_t(nPages));
  }

  DeviceConfig m_savedConfig;
  CMemEnv m_env;
  CImageManager m_engine{&m_env};
  CFakeStoreLink m_store;
};

TEST_F(CImageManagerPagesTest, FolderScanCountsUpToTheFirstMissingPhoto) {
  AddPage(1);
  AddPage(2);
  AddPage(4);
  CImageManager fresh(&m_env);
  ASSERT_TRUE(fresh.SetAppPath("/data", "/data", ""));
  // Pages 1, 2 and 4 exist, so the scan stops at the missing photo 3, counts 2 and makes the last
  // counted page current.
  EXPECT_EQ(fresh.LoadScannedImages(CImageManager::eEditScannedPages), 2u);
  EXPECT_EQ(fresh.nAktPage(), 2u);
  // Page 4 lies past the gap, so it is neither counted nor deleted.
  EXPECT_TRUE(m_env.FileExists(Name("OrgCutImage", 4, ".dat")));
  // The count is kept: a second scan does not look at the folder.
  ASSERT_EQ(m_env.RemoveFile(Name("OrgImage", 2, ".jpg")), kEnvOk);
  EXPECT_EQ(fresh.LoadScannedImages(CImageManager::eEditScannedPages), 2u);
}

TEST_F(CImageManagerPagesTest, PhotoWithoutPageFileCostsOnlyThatPage) {
  struct SCase {
    const char* szName;
    std::vector<int> complete;  // pages with photo and page file
    int nPhotoOnly;             // page with a photo but no page file
    uint32_t nExpected;
    std::vector<std::string> photos;  // photos of pages 1.. afterwards
  };
  const SCase cases[] = {
      {"crash after the last capture", {1, 2}, 3, 2, {"photo1", "photo2"}},
      {"crash after an insert in the middle", {1, 3}, 2, 2, {"photo1", "photo3"}},
      {"the only page", {}, 1, 0, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.szName);
    // The folder is emptied between cases, and the engine below is new so that it scans the folder
    // afresh.
    ASSERT_TRUE(m_engine.EmptyDir("/scannedPages", CImageManager::eBaseAppPath));
    for (int n : c.complete) AddPage(n);
    AddPage(c.nPhotoOnly, true, false);
    CImageManager engine(&m_env);
    ASSERT_TRUE(engine.SetAppPath("/data", "/data", ""));
    // The page that has a photo but no page file is dropped and the pages after it move down. With
    // complete pages 1 and 3 and photo-only page 2, the scan gives 2 pages and "photo3" becomes
    // page 2.
    EXPECT_EQ(engine.LoadScannedImages(CImageManager::eEditScannedPages), c.nExpected);
    EXPECT_EQ(engine.nLastError(), eFailed);
    for (size_t i = 0; i < c.photos.size(); ++i) EXPECT_EQ(PhotoOf(int(i) + 1), c.photos[i]);
    // No photo is left under the number just past the remaining pages.
    EXPECT_FALSE(m_env.FileExists(Name("OrgImage", int(c.photos.size()) + 1, ".jpg")));
    EXPECT_TRUE(m_env.FileExists(std::string(kPages) + "/DontDelete.XAT"));
  }
}

TEST_F(CImageManagerPagesTest, NativeDocumentIsTheWholeScanStack) {
  CScannedPageContainer page(&m_env);
  // A single native document file stands as the whole scan stack: it counts as one page and sets
  // the document format.
  ASSERT_TRUE(page.WriteNativeDocFile(Name("OrgCutImage", 1, ".dat").c_str(), eDocumentTypePDF, Bytes("%PDF-1.4")));
  CImageManager engine(&m_env);
  ASSERT_TRUE(engine.SetAppPath("/data", "/data", ""));
  EXPECT_EQ(engine.nScannedPages(), 1u);
  EXPECT_EQ(engine.LoadScannedImages(CImageManager::eEditScannedPages), 1u);
  EXPECT_EQ(engine.AktDocFormat(), eDocumentTypePDF);

  // The same content in the edit folder is no page stack: it is cleaned up.
  ASSERT_EQ(m_env.RenameFile(Name("OrgCutImage", 1, ".dat"), "/data/aktDokuPages/OrgCutImage_1.dat"), kEnvOk);
  // In the folder of the document being edited, the same file is not taken as a page: the load
  // gives 0 and deletes it.
  EXPECT_EQ(engine.LoadScannedImages(CImageManager::eEditAktDoc), 0u);
  EXPECT_FALSE(m_env.FileExists("/data/aktDokuPages/OrgCutImage_1.dat"));
}

TEST_F(CImageManagerPagesTest, StartingACaptureOnAnEmptyStackFindsNoPages) {
  m_engine.ResetLastError();
  // An empty stack makes the start fail, but the test expects no error code to be set.
  EXPECT_FALSE(m_engine.StartAufnahme(false));
  EXPECT_EQ(m_engine.nLastError(), 0u);
}

TEST_F(CImageManagerPagesTest, InsertingOpensTheNumberByTheInsertMode) {
  struct SCase {
    uint8_t nMode;
    uint32_t nPages, nAkt, nExpected;
    std::vector<std::string> photos;  // pages 1..4 afterwards ("" = free for the new page)
  };
  // Mode 1 inserts behind the current page and mode 0 in front of it. With 3 pages and current
  // page 2, mode 1 frees number 3 and mode 0 frees number 2, and the later photos move up by one.
  // On an empty stack both modes give page 1.
  const SCase cases[] = {
      {1, 3, 2, 3, {"photo1", "photo2", "", "photo3"}},
      {1, 3, 3, 4, {"photo1", "photo2", "photo3", ""}},
      {0, 3, 2, 2, {"photo1", "", "photo2", "photo3"}},
      {0, 3, 0, 1, {"", "photo1", "photo2", "photo3"}},
      {1, 0, 0, 1, {""}},
      {0, 0, 0, 1, {""}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.nMode) << " pages " << c.nPages << " current " << c.nAkt);
    ASSERT_TRUE(m_engine.EmptyDir("/scannedPages", CImageManager::eBaseAppPath));
    for (uint32_t n = 1; n <= c.nPages; ++n) AddPage(int(n));
    DeviceConfigStorage().m_Configdata.EinfuegenModus = c.nMode;
    // The page count and current page are set directly, so the insert works from exactly the state
    // of each case.
    m_engine.TEST_SetPages(c.nPages, c.nAkt);
    EXPECT_EQ(m_engine.InsertPageToStore(), c.nExpected);
    EXPECT_EQ(m_engine.nPages(), c.nPages + 1);
    EXPECT_EQ(m_engine.nAktPage(), c.nExpected);
    for (size_t i = 0; i < c.photos.size(); ++i) EXPECT_EQ(PhotoOf(int(i) + 1), c.photos[i]) << i + 1;
  }
  m_engine.TEST_SetPages(0, 0);
  DeviceConfigStorage().m_Configdata.EinfuegenModus = 1;
  // With no pages, the name for the next photo is number 1.
  EXPECT_EQ(m_engine.sNewFilenameOrgFile(), std::string(kPages) + "/OrgImage_1.jpg");
}

TEST_F(CImageManagerPagesTest, RemovingAPageMovesTheCurrentPage) {
  LoadPages(3);  // current page 3
  // Page 3 was current. After page 2 is removed, the former page 3 moves down, becomes the current
  // page 2 and is read again.
  ASSERT_TRUE(m_engine.RemovePage(2));
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_EQ(m_engine.nAktPage(), 2u);
  EXPECT_EQ(PhotoOf(2), "photo3");
  EXPECT_FALSE(m_env.FileExists(Name("OrgImage", 3, ".jpg")));
  // The size packs the height into the upper 32 bits and the width into the lower 32: 48 << 32 |
  // 64 is the 64 by 48 page that was page 3.
  EXPECT_EQ(m_engine.GetSizeAktImage(), (uint64_t{48} << 32) | 64);  // the former page 3, reloaded
  ASSERT_EQ(m_store.m_changes.size(), 1u);
  EXPECT_EQ(m_store.m_changes[0].nType, CImageStoreLink::eSeiteGeloescht);
  EXPECT_EQ(m_store.m_changes[0].nPage, 2u);

  // Number 0 and any number past the count, here 3 with 2 pages left, are refused with
  // eInvalidData and change nothing.
  for (uint32_t nBad : {0u, 3u}) {
    EXPECT_FALSE(m_engine.RemovePage(nBad));
    EXPECT_EQ(m_engine.nLastError(), eInvalidData);
    EXPECT_EQ(m_engine.nPages(), 2u);
  }
  ASSERT_TRUE(m_engine.RemovePage(1));
  ASSERT_TRUE(m_engine.RemovePage(1));
  EXPECT_EQ(m_engine.nPages(), 0u);
  // After the last page is removed, the current page is 0 and the size reads 0.
  EXPECT_EQ(m_engine.nAktPage(), 0u);
  EXPECT_EQ(m_engine.GetSizeAktImage(), 0u);
}

TEST_F(CImageManagerPagesTest, PageWithoutPhotoIsRemovedOnlyOutsideTheScanStack) {
  LoadPages(2);
  ASSERT_EQ(m_env.RemoveFile(Name("OrgImage", 1, ".jpg")), kEnvOk);
  // Page 1 has lost its photo. The move still succeeds and puts that page at number 2.
  ASSERT_TRUE(m_engine.MovePage(1, 2));  // a missing photo or thumbnail does not stop a move
  // Removing the page that has no photo fails with eFailed and leaves the count at 2.
  EXPECT_FALSE(m_engine.RemovePage(2));
  EXPECT_EQ(m_engine.nLastError(), eFailed);
  EXPECT_EQ(m_engine.nPages(), 2u);
}

TEST_F(CImageManagerPagesTest, MovingAPageShiftsTheOthers) {
  LoadPages(3);
  // Moving page 3 to the front shifts pages 1 and 2 up by one. The current page number stays 3,
  // which now holds the former page 2.
  ASSERT_TRUE(m_engine.MovePage(3, 1));
  EXPECT_EQ(PhotoOf(1), "photo3");
  EXPECT_EQ(PhotoOf(2), "photo1");
  EXPECT_EQ(PhotoOf(3), "photo2");
  EXPECT_EQ(m_engine.nAktPage(), 3u);
  ASSERT_TRUE(m_engine.MovePage(1, 3));
  EXPECT_EQ(PhotoOf(1), "photo1");
  EXPECT_EQ(PhotoOf(3), "photo3");
  // After the moves, no page file is left under number 999999.
  EXPECT_FALSE(m_env.FileExists(Name("OrgImage", 999999, ".jpg")));

  // A move onto the same number fails with eInvalidState. Number 0 and numbers past the count also
  // fail, and none of these failed moves sends a notice.
  EXPECT_FALSE(m_engine.MovePage(2, 2));
  EXPECT_EQ(m_engine.nLastError(), eInvalidState);
  EXPECT_FALSE(m_engine.MovePage(0, 2));
  EXPECT_FALSE(m_engine.MovePage(2, 4));
  ASSERT_EQ(m_store.m_changes.size(), 2u);
  EXPECT_EQ(m_store.m_changes[0].nType, CImageStoreLink::eSeiteVerschoben);
  // The notice for the first move gives its target number, 1, as the parameter.
  EXPECT_EQ(m_store.m_changes[0].nParameter, 1u);
}

TEST_F(CImageManagerPagesTest, PagesWithEmptyTextsAreDropped) {
  LoadPages(4);
  AddText(1, {"Rechnung"});
  AddText(2, {});
  AddText(3, {"Betrag"});
  AddText(4, {});
  // Pages 2 and 4 have text files with no words, so 2 pages are removed. The remaining pages 1 and
  // 3 are renumbered 1 and 2, and the old number 3 has neither photo nor text left.
  EXPECT_EQ(m_engine.RemoveEmptyPages(), 2);
  EXPECT_EQ(m_engine.nPages(), 2u);
  EXPECT_EQ(PhotoOf(1), "photo1");
  EXPECT_EQ(PhotoOf(2), "photo3");
  EXPECT_FALSE(m_env.FileExists(Name("OrgImage", 3, ".jpg")));
  EXPECT_FALSE(m_env.FileExists(Name("Text", 3, ".dat")));

  m_engine.SetOCRFunctional(false);
  AddText(1, {});
  // With OCR switched off, the empty page is still counted in the result, yet no page is removed.
  EXPECT_EQ(m_engine.RemoveEmptyPages(), 1);
  EXPECT_EQ(m_engine.nPages(), 2u);
}

TEST_F(CImageManagerPagesTest, LateTextLandsOnItsPageAfterRenumbering) {
  LoadPages(3);
  // The generation taken before the renumbering lets a text that arrives late be matched to the
  // page it was made for.
  const uint64_t nGeneration = m_engine.nPageGeneration();
  ASSERT_TRUE(m_engine.RemovePage(1));   // page 3 is now page 2
  ASSERT_TRUE(m_engine.MovePage(2, 1));  // and now page 1
  COCRTextePageBuilder builder(&m_env);
  builder.Open();
  builder.AddText("Summe", 5, 1, 1, 10, 10);
  // The text was made for page 3 under the old numbering. After one removal and one move that page
  // is number 1, so the text is written as Text_1.
  ASSERT_TRUE(m_engine.WriteArrivedPageText(3, nGeneration, builder));
  EXPECT_EQ(PhotoOf(1), "photo3");
  EXPECT_TRUE(m_env.FileExists(Name("Text", 1, ".dat")));
  EXPECT_FALSE(m_env.FileExists(Name("Text", 3, ".dat")));

  COCRTextePageBuilder removed(&m_env);
  removed.Open();
  // Under the same generation, page 1 was the page removed, so its text has no page to go to and
  // fails with eNotFound.
  EXPECT_FALSE(m_engine.WriteArrivedPageText(1, nGeneration, removed));  // page 1 is gone
  EXPECT_EQ(m_engine.nLastError(), eNotFound);
}

TEST_F(CImageManagerPagesTest, GotoPageReadsOnlyWhenNeeded) {
  LoadPages(3);
  ASSERT_TRUE(m_engine.GotoPage(2, false));
  ASSERT_EQ(m_env.RemoveFile(Name("OrgCutImage", 2, ".dat")), kEnvOk);
  // Page 2 is already current, so its missing page file goes unnoticed unless the read is forced.
  EXPECT_TRUE(m_engine.GotoPage(2, false));  // same page: not read again
  EXPECT_FALSE(m_engine.GotoPage(2, true));  // forced: the missing file shows
  EXPECT_FALSE(m_engine.GotoPage(4, false));
  EXPECT_EQ(m_engine.nLastError(), eFailed);
  // After numbers 4 and 0 fail, the current page stays 2.
  EXPECT_FALSE(m_engine.GotoPage(0, false));
  EXPECT_EQ(m_engine.nAktPage(), 2u);
  m_engine.SetModeScannedPages(CImageManager::eViewAktDoc);
  // In view mode the number is not checked against the stack, so even 0 is accepted.
  EXPECT_TRUE(m_engine.GotoPage(0, false));  // viewing: any number
}

TEST_F(CImageManagerPagesTest, DirtyPageIsSavedAsEditedVersionWithThumbnail) {
  LoadPages(2);
  ASSERT_TRUE(m_engine.SetAktImageMode(CImageManager::eImageInMemory, false));  // reads page 2
  ASSERT_EQ(m_engine.m_Image.cols, 64);
  // The values fill the in-memory copy with blue 10, green 20 and red 30, so a later read can tell
  // the edited version from the original.
  m_engine.m_Image.setTo(cv::Scalar(10, 20, 30));
  m_engine.TEST_SetDirty(true);
  ASSERT_TRUE(m_engine.SaveDirtyPage());
  EXPECT_FALSE(m_engine.IsPageDirty());
  // Saving writes the edited version and a thumbnail, clears the dirty flag and frees the
  // in-memory image, which leaves the mode back at as-stored.
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageAsStored);
  EXPECT_TRUE(m_engine.m_Image.empty());
  const std::string file = m_env.sFileContent(Name("OrgCutImage", 2, ".dat"));
  EXPECT_NE(U32At(file, 40), 0u);
  EXPECT_TRUE(m_env.FileExists(Name("StampImage", 2, ".dat")));

  ASSERT_TRUE(m_engine.ReadAktPage(false, false));
  // A read without the original flag gives the edited version, whose red channel reads 30. The
  // original of page 2 still reads 40 in channel 0, because it was made with colour 20 * 2.
  EXPECT_NEAR(m_engine.m_Image.at<cv::Vec3b>(1, 1)[2], 30, 3);
  ASSERT_TRUE(m_engine.ReadAktPage(true, false));
  EXPECT_NEAR(m_engine.m_Image.at<cv::Vec3b>(40, 60)[0], 40, 3);  // the original of page 2

  // A clean page in memory is released without writing.
  ASSERT_TRUE(m_engine.SetAktImageMode(CImageManager::eImageInMemory, false));
  // A clean in-memory page is released without writing anything.
  ASSERT_TRUE(m_engine.SaveDirtyPage());
  EXPECT_TRUE(m_engine.m_Image.empty());
}

TEST_F(CImageManagerPagesTest, OriginalIsTurnedToTheStoredDirection) {
  LoadPages(1);
  std::string file = m_env.sFileContent(Name("OrgCutImage", 1, ".dat"));
  // This byte sets the direction stored in the page file, so reading the original turns the 64 by
  // 48 page into 48 by 64 without marking it dirty.
  file[21] = 1;  // a quarter turn clockwise
  ASSERT_EQ(m_env.WriteBytesToFile(Name("OrgCutImage", 1, ".dat"), Bytes(file)), kEnvOk);
  ASSERT_TRUE(m_engine.ReadAktPage(true, false));
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(48, 64));
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageInMemory);
  EXPECT_FALSE(m_engine.IsPageDirty());
}

TEST_F(CImageManagerPagesTest, LoadOrgTakesThePhotoOrMakesItFromThePageFile) {
  LoadPages(1);
  // The plain-text photo written by AddPage cannot be decoded, so a real JPEG replaces it before
  // the original is loaded.
  ASSERT_EQ(m_env.WriteBytesToFile(Name("OrgImage", 1, ".jpg"),
                                   [] {
                                     std::vector<uint8_t> jpeg;
                                     cv::imencode(".jpg", ColourPage(), jpeg);
                                     return jpeg;
                                   }()),
            kEnvOk);
  ASSERT_TRUE(m_engine.LoadOrg());
  EXPECT_EQ(m_engine.AktImageMode(), CImageManager::eImageOriginal);
  EXPECT_EQ(m_engine.m_Image.channels(), 3);

  // A page unpacked from a stored document has no photo: its original becomes the photo.
  CScannedPageContainer page(&m_env);
  ASSERT_TRUE(
      page.WritePage("/data/aktDokuPages/OrgCutImage_1.dat", true, BlackWhitePage(), eColorModeBlackWhite, 200, 200));
  m_engine.SetModeScannedPages(CImageManager::eEditAktDoc);
  // A page in the edit folder of a stored document has no photo, so LoadOrg loads the page file
  // and writes it out as OrgImage_1.jpg.
  ASSERT_TRUE(m_engine.LoadOrg());
  EXPECT_EQ(m_engine.m_Image.size(), cv::Size(64, 48));
  const std::string photo = m_env.sFileContent("/data/aktDokuPages/OrgImage_1.jpg");
  ASSERT_GT(photo.size(), 2u);
  EXPECT_EQ(photo.substr(0, 2), "\xFF\xD8");

  // Once a photo exists, it is decoded instead of the page file, and a photo that cannot be
  // decoded fails with eInvalidData and leaves no image.
  ASSERT_EQ(m_env.WriteBytesToFile("/data/aktDokuPages/OrgImage_1.jpg", Bytes("no image")), kEnvOk);
  EXPECT_FALSE(m_engine.LoadOrg());
  EXPECT_EQ(m_engine.nLastError(), eInvalidData);
  EXPECT_TRUE(m_engine.m_Image.empty());
}

TEST_F(CImageManagerPagesTest, ModeSwitchDropsAnUnsavedChange) {
  LoadPages(1);
  ASSERT_TRUE(m_engine.SetAktImageMode(CImageManager::eImageInMemory, false));
  m_engine.TEST_SetDirty(true);
  // Switching the edit mode drops the unsaved dirty image instead of writing it.
  m_engine.SetModeScannedPages(CImageManager::eEditAktDoc);
  EXPECT_FALSE(m_engine.IsPageDirty());
  EXPECT_TRUE(m_engine.m_Image.empty());
  EXPECT_FALSE(m_engine.IsAktDocChanged());
  m_store.m_bOwn = false;
  EXPECT_TRUE(m_engine.IsAktDocChanged());  // last changed on another device
  // Back on the scan stack, the store's answer no longer counts.
  m_engine.SetModeScannedPages(CImageManager::eEditScannedPages);
  EXPECT_FALSE(m_engine.IsAktDocChanged());
}

TEST_F(CImageManagerPagesTest, FreeAllPagesEmptiesTheScanStack) {
  LoadPages(2);
  AddText(1, {"a"});
  ASSERT_TRUE(m_engine.FreeAllScannedPages());
  EXPECT_EQ(m_engine.nPages(), 0u);
  std::vector<std::string> names;
  ASSERT_EQ(m_env.ListDir(kPages, &names), kEnvOk);
  // Photos, page files and texts are all removed, and only DontDelete.XAT stays in the folder.
  EXPECT_EQ(names, std::vector<std::string>{"DontDelete.XAT"});
}

TEST_F(CImageManagerPagesTest, ImageLockIsReleasedOnlyByItsThread) {
  ASSERT_TRUE(m_engine.LockCVImage("Cut"));
  // An unlock from a thread that does not hold the lock is ignored, so the lock stays taken.
  std::thread other([&] { m_engine.UnLockCVImage("Cut"); });
  other.join();
  bool bTaken = true;
  std::thread probe([&] {
    bTaken = false;
    m_engine.LockCVImage("Probe");
    bTaken = true;
    m_engine.UnLockCVImage("Probe");
  });
  // The probe thread blocks in LockCVImage while this thread still holds the lock.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(bTaken);                   // still held by this thread
  // The holder's unlock releases the lock even under a name other than the one it locked with.
  m_engine.UnLockCVImage("AnotherName");  // the holder releases under any name
  probe.join();
  EXPECT_TRUE(bTaken);
}

TEST_F(CImageManagerPagesTest, NamesFollowTheEditMode) {
  m_engine.TEST_SetPages(3, 2);
  // The name is built for any number, even one past the 3 pages set here.
  EXPECT_EQ(m_engine.sFilenameOrgCutFile(7), std::string(kPages) + "/OrgCutImage_7.dat");
  // -1 gives the photo path of the current page, here 2. The string returned is freed with free.
  char* szPath = m_engine.GetAktDokuPagePath(-1);
  EXPECT_STREQ(szPath, "/data/scannedPages/OrgImage_2.jpg");
  free(szPath);
  m_engine.SetModeScannedPages(CImageManager::eEditAktDoc);
  // In edit mode for a stored document, names point into /data/aktDokuPages instead of the scan
  // folder.
  EXPECT_EQ(m_engine.sFilenameTextFile(1), "/data/aktDokuPages/Text_1.dat");
}

}  // namespace
