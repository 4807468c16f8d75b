/*
 * Drives the image engine's document storage through the fixture's environment and fake row link.
 * It covers building a stored document from the page stack, new revisions, pages without text,
 * existence bits, restoring named container files, deleting with the upload marker, loading,
 * subjects and reading the key from a PDF. The build tests read back the written containers with
 * DocumentPages and also check the row link's saved index, history and the page stack's files. The
 * kill test repeats a build with the Nth write, sync or rename failing, for rising N until the
 * build succeeds. After each failure it reloads the saved rows and checks that either the old or
 * the new document stands complete.
 */
#include <tuple>

#include "core/image/tests/StoredDocumentFixture.h"

namespace {

// Row key shared by most tests; the folder test adds its case index to it so that each case has
// its own row.
constexpr uint32_t kStoredDocumentKey = 7;

// Each case sets the two configuration values and the queue flag, then lists which of the local,
// cloud-upload and queue folders must hold the two-page document afterwards.
TEST_F(CStoredDocumentTest, BuildGoesToTheFoldersTheConfigurationNames) {
  struct SCase {
    uint16_t nLocalApp, nSyncMode;
    bool bToQueue;
    bool bLocal, bCloud, bQueue;
  } const cases[] = {
      {1, 0, false, true, false, false},
      {0, 0, false, false, true, false},
      {1, 1, false, true, true, false},
      {1, 0, true, false, false, true},
  };
  for (const SCase& c : cases) {
    // The trace prints the three inputs run together, so the third case shows as 11false or 111,
    // depending on how the message prints a bool.
    SCOPED_TRACE(testing::Message() << c.nLocalApp << c.nSyncMode << c.bToQueue);
    DeviceConfigStorage().m_Configdata.DokumenteLocalApp = c.nLocalApp;
    DeviceConfigStorage().m_Configdata.SyncMode = c.nSyncMode;
    // The case's index in the array is added to the key, giving keys 7, 8, 9 and 10 for the four
    // cases.
    const uint32_t nKey = kStoredDocumentKey + (&c - cases);
    m_link.AddRow(nKey);
    MakeStack({{"Rechnung", "Mueller"}, {"Betrag"}});
    ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, c.bToQueue, CImageManager::eDocNew, 0, false))
        << m_engine.sLastError();

    // A folder that should stay empty is expected to give -1 from DocumentPages, and a written
    // document gives its two pages.
    EXPECT_EQ(DocumentPages(DocPath("dokumentes", nKey, 0)), c.bLocal ? 2 : -1);
    EXPECT_EQ(DocumentPages(DocPath("cloudUploadCache", nKey, 0)), c.bCloud ? 2 : -1);
    char szQueueName[40];
    // The queue file is named from the key and the fake device, both in hex; for key 10 that gives
    // A_ followed by the device in hex and .DAT.
    snprintf(szQueueName, sizeof(szQueueName), "/data/queueCloudUploadCache/%X_%X.DAT", nKey, CFakeDocLink::kUserDevice);
    EXPECT_EQ(DocumentPages(szQueueName), c.bQueue ? 2 : -1);
    // The queue's document gets no words, stored texts or thumbnail of its own.
    const bool bStored = !c.bToQueue;
    // Words from the first page are looked up in upper case. Only a document that is not queued
    // must list its key under MUELLER.
    EXPECT_EQ(m_link.SavedKeysOf("MUELLER") == std::vector<uint32_t>{nKey}, bStored);
    EXPECT_EQ(m_env.FileExists("/data/texte/Text_" + std::to_string(nKey) + ".DAT"), bStored);
    EXPECT_EQ(m_env.FileExists(m_engine.sFilenameDocStampFile(nKey)), bStored);
    // A queued build leaves a page-change entry as its last history entry, while a stored build
    // leaves one that ends in its key.
    EXPECT_EQ(m_link.m_history.back(), c.bToQueue ? "page change 4 2" : "0/0/" + std::to_string(nKey));
    // The stack is empty and its files are gone.
    EXPECT_EQ(m_engine.nPages(), 0u);
    // The first page's cut image, stamp image and text files and the second page's original image
    // must all be gone once the stack is used up.
    for (const char* szKind : {"OrgCutImage", "StampImage", "Text"})
      EXPECT_FALSE(m_env.FileExists(PageFile(szKind, 1, ".dat"))) << szKind;
    EXPECT_FALSE(m_env.FileExists(PageFile("OrgImage", 2, ".jpg")));
    // The key's words are removed from the index and the index is saved, so the next case's
    // SavedKeysOf check sees only its own key.
    m_link.m_index.Remove(nKey);  // each case searches its own key
    ASSERT_TRUE(m_link.m_index.Save());
  }
}

// A page list whose length differs from the stack, or that repeats a page, makes the build fail.
// The stack's four pages and files stay, and no document is written.
TEST_F(CStoredDocumentTest, PageListMustNameEveryPageAndChangesNothingOtherwise) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"a"}, {"b"}, {"c"}, {"d"}});
  const uint32_t three[] = {1, 2, 3};
  EXPECT_FALSE(m_engine.BuildDokument(three, 3, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  // The error text gives the list's length first and the stack's size second.
  EXPECT_STREQ(m_engine.sLastError(), "nPages:3 != m_nPages:4");
  EXPECT_EQ(m_engine.nPages(), 4u);
  EXPECT_TRUE(m_env.FileExists(PageFile("OrgCutImage", 4, ".dat")));
  EXPECT_EQ(DocumentPages(DocPath("dokumentes", kStoredDocumentKey, 0)), -1);

  // This list has the right length of 4 but names page 2 twice and page 3 never, and it must still
  // be refused.
  const uint32_t twice[] = {1, 2, 2, 4};
  EXPECT_FALSE(m_engine.BuildDokument(twice, 4, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  EXPECT_EQ(m_engine.nPages(), 4u);
}

// After a second build in revision mode, the row's revision is 1. The revision-0 file is removed,
// and the index holds only the new words.
TEST_F(CStoredDocumentTest, NewRevisionReplacesFileAndWords) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"Alt"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  MakeStack({{"Neu"}, {"Seite"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNewRevision, 0, false))
      << m_engine.sLastError();
  EXPECT_EQ(m_link.m_rows[kStoredDocumentKey], 1u);
  EXPECT_EQ(DocumentPages(DocPath("dokumentes", kStoredDocumentKey, 1)), 2);
  EXPECT_FALSE(m_env.FileExists(DocPath("dokumentes", kStoredDocumentKey, 0)));
  EXPECT_TRUE(m_link.SavedKeysOf("ALT").empty());
  EXPECT_EQ(m_link.SavedKeysOf("NEU"), std::vector<uint32_t>{kStoredDocumentKey});
}

// The second page is made with no text. It must still go into the document, and reading its text
// gives a size of 0.
TEST_F(CStoredDocumentTest, PageWhoseTextNeverArrivesGoesInWithout) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"Erste"}, {}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  CDocumentContainer document(&m_env);
  bool bMissing = false;
  ASSERT_TRUE(document.Open(kStoredDocumentKey, DocPath("dokumentes", kStoredDocumentKey, 0).c_str(), &bMissing));
  const uint8_t* pText = nullptr;
  // Starting at 1 shows that GetPageText really sets the size to 0.
  uint32_t nTextSize = 1;
  ASSERT_TRUE(document.GetPageText(2, &pText, &nTextSize));
  EXPECT_EQ(nTextSize, 0u);
  // The stored text file counts two pages but holds one record.
  const std::string sTexts = m_env.sFileContent("/data/texte/Text_7.DAT");
  // The text file begins with two 32-bit values: the page count, 2 here, and the number of record
  // bytes that follow the 8-byte header.
  ASSERT_GE(sTexts.size(), 8u);
  EXPECT_EQ(U32At(sTexts, 0), 2u);
  EXPECT_EQ(U32At(sTexts, 4) + 8, sTexts.size());
}

// After a failed write, sync or rename at any step, the saved rows, the document files and the
// saved index agree, and a failed build keeps the page stack.
TEST(CStoredDocumentKillTest, KilledBuildLeavesTheOldOrTheNewDocument) {
  // For each mode and fault kind, N rises from 1 until the build succeeds. The cap of 300 stops
  // the loop, and the check at the end fails if no N let it through.
  for (int nMode : {CImageManager::eDocNew, CImageManager::eDocNewRevision}) {
    for (int nKind = 0; nKind < 3; ++nKind) {
      bool bSucceeded = false;
      for (int nFault = 1; !bSucceeded && nFault < 300; ++nFault) {
        SCOPED_TRACE(testing::Message() << "mode " << nMode << " kind " << nKind << " fault " << nFault);
        // Each attempt starts from a fresh world, so no fault or half-written file carries over
        // from the attempt before.
        CStoredDocumentWorld w;
        ASSERT_NO_FATAL_FAILURE(w.Init());
        w.m_link.AddRow(kStoredDocumentKey);
        // The rows are saved before the build, so Reload below restores this state when the build
        // never saved its own.
        ASSERT_TRUE(w.m_link.Save());
        if (nMode == CImageManager::eDocNewRevision) {
          w.MakeStack({{"Alt"}});
          // In revision mode, revision 0 with the single page Alt is built first, without faults,
          // as the old document.
          ASSERT_TRUE(w.m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
        }
        w.MakeStack({{"Neu"}, {"Zwei"}});
        if (nKind == 0) w.m_env.FailNthWrite(nFault);
        if (nKind == 1) w.m_env.FailNthSync(nFault);
        if (nKind == 2) w.m_env.FailNthRename(nFault);
        bSucceeded = w.m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, nMode, 0, false);
        // Faults are set back to 0 before checking, so the reload and the reads below see no
        // failures of their own.
        w.m_env.FailNthWrite(0);
        w.m_env.FailNthSync(0);
        w.m_env.FailNthRename(0);
        // A restart sees the rows as saved (for modes 0 and 3 this is also the flat interface's rollback).
        w.m_link.Reload();
        ASSERT_EQ(w.m_link.m_rows.count(kStoredDocumentKey), 1u);
        const uint32_t nRevision = w.m_link.m_rows[kStoredDocumentKey];
        // A new document counts as committed once the link has any history entry or the build
        // reported success. A revision counts as committed when the reloaded row names revision 1.
        const uint32_t nNewRevision = nMode == CImageManager::eDocNew ? 0 : 1;
        const bool bCommitted = nMode == CImageManager::eDocNew ? !w.m_link.m_history.empty() || bSucceeded
                                                                : nRevision == nNewRevision;
        if (bCommitted) {
          // The new document is complete under the row's name; its words are found.
          EXPECT_EQ(w.DocumentPages(w.DocPath("dokumentes", kStoredDocumentKey, nRevision)), 2);
          // Only a build that reported success is required to have its words in the saved index.
          if (bSucceeded) {
            EXPECT_EQ(w.m_link.SavedKeysOf("NEU"), std::vector<uint32_t>{kStoredDocumentKey});
          }
        } else {
          // The old one (none for a new document) is untouched, the new one left no trace, and the
          // page stack is still there.
          EXPECT_EQ(w.DocumentPages(w.DocPath("dokumentes", kStoredDocumentKey, 0)), nMode == CImageManager::eDocNew ? -1 : 1);
          EXPECT_FALSE(w.m_env.FileExists(w.DocPath("dokumentes", kStoredDocumentKey, 1)));
          EXPECT_TRUE(w.m_link.SavedKeysOf("NEU").empty());
          // A build that did not commit must leave the two-page stack and its files for a retry.
          EXPECT_EQ(w.m_engine.nPages(), 2u);
          EXPECT_TRUE(w.m_env.FileExists(w.PageFile("OrgCutImage", 2, ".dat")));
        }
      }
      EXPECT_TRUE(bSucceeded);
    }
  }
}

TEST_F(CStoredDocumentTest, ExistenceBits) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"a"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  // After a plain local build the bits are 5, which is 1 + 4.
  EXPECT_EQ(m_engine.ExistsFileLocalDocument(kStoredDocumentKey), 5u);
  ASSERT_EQ(m_env.CreateDir("/data/cloudUploadCache"), kEnvOk);
  ASSERT_EQ(m_env.WriteBytesToFile(DocPath("cloudUploadCache", kStoredDocumentKey, 0), Bytes("damaged")), kEnvOk);
  ASSERT_EQ(m_env.RemoveFile(m_engine.sFilenameDocStampFile(kStoredDocumentKey)), kEnvOk);
  // After a damaged cloud copy is written and the stamp file is removed, the bits become 1 + 16.
  EXPECT_EQ(m_engine.ExistsFileLocalDocument(kStoredDocumentKey), 1u + 16u);
  // A key with no files gives 0.
  EXPECT_EQ(m_engine.ExistsFileLocalDocument(99), 0u);
}

// Refused names cover parent paths, a lower-case extension, non-hex fields, too few or too many
// fields, a nine-digit key, an empty field, leading or trailing slashes and trailing text. Each
// gives -1 with eInvalidData.
TEST_F(CStoredDocumentTest, RestoreTakesOnlyStoredDocumentNames) {
  const std::vector<uint8_t> data = Bytes("container bytes");
  const char* const refused[] = {"../x",           "../../etc/passwd", "7_10001_0_1.dat", "a_b_c_d.DAT",
                                 "7_10001_0.DAT",  "123456789_1_0_1.DAT", "7_10001_0_1.DAT/", "7__0_1.DAT",
                                 "7_10001_0_1.DAT.x", "",             "/7_10001_0_1.DAT", "7_1_0_1_2.DAT"};
  for (const char* szName : refused) {
    SCOPED_TRACE(szName);
    EXPECT_EQ(m_engine.RestoreFileLocalDocument(szName, data.data(), static_cast<uint32_t>(data.size())), -1);
    EXPECT_EQ(m_engine.nLastError(), uint32_t{eInvalidData});
  }
  EXPECT_EQ(m_engine.RestoreFileLocalDocument(nullptr, data.data(), 4), -1);
  // The first restore writes the file and returns 0. The same name again returns 1, and the file
  // is left as it was.
  EXPECT_EQ(m_engine.RestoreFileLocalDocument("7_10001_0_1.DAT", data.data(), static_cast<uint32_t>(data.size())), 0);
  EXPECT_EQ(m_env.sFileContent("/data/dokumentes/7_10001_0_1.DAT"), "container bytes");
  EXPECT_EQ(m_engine.RestoreFileLocalDocument("7_10001_0_1.DAT", data.data(), static_cast<uint32_t>(data.size())), 1);
  // Upper-case hex up to FFFFFFFF is taken in the first and last fields.
  EXPECT_EQ(m_engine.RestoreFileLocalDocument("FFFFFFFF_1_0_A.DAT", data.data(), 3), 0);
}

// Each fault kind uses its own name. After the failed restore, unsynced data is dropped, and the
// retry must write the file again (0), not report it as already there (1).
TEST_F(CStoredDocumentTest, KilledRestoreIsNeverReportedAsAlreadyThere) {
  const std::vector<uint8_t> data = Bytes("container bytes");
  for (int nKind = 0; nKind < 3; ++nKind) {
    SCOPED_TRACE(nKind);
    const std::string sName = "7_10001_0_" + std::to_string(nKind + 1) + ".DAT";
    if (nKind == 0) m_env.FailNthWrite(1);
    if (nKind == 1) m_env.FailNthSync(1);
    if (nKind == 2) m_env.FailNthRename(1);
    EXPECT_EQ(m_engine.RestoreFileLocalDocument(sName.c_str(), data.data(), static_cast<uint32_t>(data.size())), -1);
    m_env.DropUnsyncedData();
    EXPECT_EQ(m_engine.RestoreFileLocalDocument(sName.c_str(), data.data(), static_cast<uint32_t>(data.size())), 0);
    EXPECT_EQ(m_env.sFileContent("/data/dokumentes/" + sName), "container bytes");
  }
}

TEST_F(CStoredDocumentTest, DeleteWritesTheMarkerOnlyForTheUploadSide) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"a"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  // The marker's name is the first 12 characters of the document's stored name followed by DEL.
  const std::string sMarker = "/data/cloudUploadCache/" + CFakeDocLink::sName(kStoredDocumentKey, 0).substr(0, 12) + "DEL";
  ASSERT_TRUE(m_engine.DeleteDocument(kStoredDocumentKey));
  EXPECT_EQ(m_engine.ExistsFileLocalDocument(kStoredDocumentKey), 0u);
  EXPECT_FALSE(m_env.FileExists(sMarker));
  // A delete leaves two pending history entries for key 7.
  EXPECT_EQ(m_link.m_pendingHistory, (std::vector<std::string>{"1/2/7", "0/2/7"}));

  // With synchronisation on, the other devices learn of it through the marker.
  DeviceConfigStorage().m_Configdata.SyncMode = 1;
  m_link.m_pendingHistory.clear();
  MakeStack({{"b"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  // A marker that cannot be written: files go, but no history entry tells others to remove it.
  m_link.m_pendingHistory.clear();
  // With the marker's rename failing, the delete fails. It adds no history entry and leaves no
  // marker, even though the document's files go.
  m_env.FailNthRename(1);
  EXPECT_FALSE(m_engine.DeleteDocument(kStoredDocumentKey));
  m_env.FailNthRename(0);
  EXPECT_TRUE(m_link.m_pendingHistory.empty());
  EXPECT_FALSE(m_env.FileExists(sMarker));
  ASSERT_TRUE(m_engine.DeleteDocument(kStoredDocumentKey));
  // The marker's content is the document's stored name.
  EXPECT_EQ(m_env.sFileContent(sMarker), CFakeDocLink::sName(kStoredDocumentKey, 0));
  EXPECT_EQ(m_link.m_pendingHistory, (std::vector<std::string>{"1/2/7", "0/2/7"}));
}

TEST_F(CStoredDocumentTest, LoadsLocalThenCloudCopy) {
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"a"}, {"b"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  ASSERT_TRUE(m_engine.LoadFileLocalDocument(kStoredDocumentKey)) << m_engine.sLastError();
  EXPECT_EQ(m_engine.EditMode(), CImageManager::eViewAktDoc);
  EXPECT_EQ(m_engine.nAktPage(), 1u);
  EXPECT_EQ(m_engine.m_AktDocument.nPages(), 2u);

  ASSERT_EQ(m_env.CreateDir("/data/cloudUploadCache"), kEnvOk);
  ASSERT_EQ(m_env.RenameFile(DocPath("dokumentes", kStoredDocumentKey, 0), DocPath("cloudUploadCache", kStoredDocumentKey, 0)), kEnvOk);
  // With only the cloud-upload copy there, the load still succeeds.
  EXPECT_TRUE(m_engine.LoadFileLocalDocument(kStoredDocumentKey));
  ASSERT_EQ(m_env.RemoveFile(DocPath("cloudUploadCache", kStoredDocumentKey, 0)), kEnvOk);
  // With neither copy present, the load fails with eNotFound.
  EXPECT_FALSE(m_engine.LoadFileLocalDocument(kStoredDocumentKey));
  EXPECT_EQ(m_engine.nLastError(), uint32_t{eNotFound});

  // GetSubject returns a buffer that the caller must free with free. The fake link gives row 7 the
  // subject Row 7.
  std::unique_ptr<char, decltype(&free)> subject(m_engine.GetSubject(0), &free);
  EXPECT_STREQ(subject.get(), "Row 7");
}

TEST_F(CStoredDocumentTest, NewScanHasTheDefaultTitle) {
  std::unique_ptr<char, decltype(&free)> subject(m_engine.GetSubject(0), &free);
  EXPECT_STREQ(subject.get(), TextResourcen().sTextBase(CTextResourcen::eTextDefaultTitle));
}

// With the public-copy option on, the build writes a PDF into the public folder, and the key read
// back from that PDF is the row's key.
TEST_F(CStoredDocumentTest, PublicCopyIsThePdfOfTheDocument) {
  DeviceConfigStorage().m_Configdata.DokumenteLocalPublic = 1;
  m_engine.SetInstallationIdent(&m_link.m_ident);
  m_link.AddRow(kStoredDocumentKey);
  MakeStack({{"a"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, kStoredDocumentKey, false, CImageManager::eDocNew, 0, false));
  // The public folder had to be made: noted, not failed.
  EXPECT_EQ(m_engine.nLastError(), uint32_t{ePublicFolderRecreated});
  uint32_t nKey = 0;
  // ReadVelunoraPDFInfo returns nullptr here and sets the key read from the PDF.
  EXPECT_EQ(m_engine.ReadVelunoraPDFInfo("/public/2026-01-02 Rechnung.pdf", &nKey, 0), nullptr);
  EXPECT_EQ(nKey, kStoredDocumentKey);
}

TEST_F(CStoredDocumentTest, PdfTailsAreReadWithinTheirBytes) {
  // The unique-key text for 5, which a well-formed PDF tail must turn back into 5.
  const std::string sKey = m_link.m_ident.GetUniqueKey(5);
  const std::string sFiller(5000, 'x');
  // An empty file gives 0xFFFFFFFF. A key is taken only when its closed text follows the Author
  // entry within the bytes read, and every other layout gives 0.
  const std::tuple<std::string, uint32_t> cases[] = {
      {"", 0xFFFFFFFF},                                                          // too small
      {"%PDF-1.4 " + sFiller + " trailer end of file", 0},                     // no author
      {"%PDF " + sFiller + "/Author (Maker) /VelunoraUniqueKey (" + sKey + ") >> end", 5},
      {"%PDF /Author (Maker) /VelunoraUniqueKey (" + sKey + " no close paren ..........", 0},
      {"%PDF /Author (Maker) >> trailer .......... /VelunoraUniqueKey (", 0},
      {"/VelunoraUniqueKey (" + sKey + ") " + sFiller + "/Author (Maker)...................", 0},
      {"%PDF /Author (Maker) /VelunoraUniqueKey (00000000000000000000000000000000) .........",
       static_cast<uint32_t>(CInstallationIdent::kNotAKey)},
  };
  for (const auto& [sPdf, nExpected] : cases) {
    SCOPED_TRACE(sPdf.substr(sPdf.size() > 60 ? sPdf.size() - 60 : 0));
    ASSERT_EQ(m_env.WriteBytesToFile("/data/x.pdf", Bytes(sPdf)), kEnvOk);
    // Starting at 12345 shows that every case sets the key.
    uint32_t nKey = 12345;
    EXPECT_EQ(m_engine.ReadVelunoraPDFInfo("/data/x.pdf", &nKey, 0), nullptr);
    EXPECT_EQ(nKey, nExpected);
  }
  uint32_t nKey = 0;
  // A missing file also gives 0xFFFFFFFF and sets the error text.
  m_engine.ReadVelunoraPDFInfo("/data/missing.pdf", &nKey, 0);
  EXPECT_EQ(nKey, 0xFFFFFFFFu);
  EXPECT_STREQ(m_engine.sLastError(), "ReadVelunoraPDFInfo File not Exists");
}

}  // namespace
