// Stored documents built, re-written and re-named through the real document store on an
// in-memory data folder.
#include <cstring>

#include "core/image/ImageEngineStoreLink.h"
#include "core/image/MainDatabaseDocLink.h"
#include "core/image/tests/StoredDocumentFixture.h"
#include "core/store/History.h"
#include "core/store/MainDatabase.h"

namespace {

// Uses the real CMainDatabase: m_docLink serves the engine's document requests from m_db and the
// shared index, and m_imageLink lets m_db call back into the engine.
class CStoreLinksTest : public ::testing::Test, public CStoredDocumentWorld {
 protected:
  // Members are built in declaration order, so m_config and m_history exist before m_db takes
  // their addresses; the base, with m_env and m_link, is built before all of them.
  CStoreLinksTest() : m_config(&m_env), m_history(&m_env), m_db(&m_env, &m_history, &m_config) {}

  void SetUp() override {
    Init();
    (void)m_env.CreateDir("/data/database");
    m_db.SetBasePath("/data", "Geraet", "anna");
    ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
    m_db.SetImageLink(&m_imageLink);
    m_db.SetFulltextIndex(&m_link.m_index);
    // Replaces the CFakeDocLink that Init installed, so builds go through the real database from
    // here on.
    m_engine.SetStoredDocumentLink(&m_docLink);
  }

  uint32_t AddRow(const char* szSubject) {
    // Returns the new row's key; the tests treat 0 as failure.
    return m_db.AddRow(0, 20260102, 5, 1000, false, szSubject, "", 1, false);
  }
  std::string RowFile(uint32_t nKey) {
    std::string sName;
    EXPECT_TRUE(m_docLink.GetDocFilename(nKey, sName));
    // The row's current document path, which follows the revision the database holds.
    return "/data/dokumentes/" + sName;
  }
  // The database as a restart reads it.
  std::unique_ptr<CMainDatabase> Reloaded() {
    // A separate database loaded from disk, with its own history, so only what was saved shows up.
    auto pDb = std::make_unique<CMainDatabase>(&m_env, &m_reloadHistory, &m_config);
    pDb->SetBasePath("/data", "Geraet", "anna");
    EXPECT_TRUE(pDb->Load("Geraet", "anna", "", 5)) << pDb->sLastError();
    return pDb;
  }

  static bool HasDocuFileAdd(CHistory& history, uint32_t nKey) {
    // Linear search for a DocuFile Add entry under nKey.
    for (uint32_t i = 0; i < history.nEntries(); ++i) {
      const CHistoryEntryData& entry = history.EntryAt(i).m_HistroyEntry;
      if (entry.m_ObjectType == CHistoryEntryData::DocuFile && entry.m_ChangeType == CHistoryEntryData::Add &&
          entry.m_nAccessKey == nKey)
        return true;
    }
    return false;
  }

  CDeviceConfigStorage m_config;
  CHistory m_history;
  CHistory m_reloadHistory;
  CMainDatabase m_db;
  CMainDatabaseDocLink m_docLink{m_db, m_link.m_index};
  CImageEngineStoreLink m_imageLink{m_engine, &m_env};
};

TEST_F(CStoreLinksTest, PageStackBecomesAStoredDocumentOfTheRow) {
  const uint32_t nKey = AddRow("Rechnung Mueller");
  ASSERT_NE(nKey, 0u);
  MakeStack({{"Rechnung", "Mueller"}, {"Betrag"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, false))
      << m_engine.sLastError();

  // Both pages are in the stored container, the words are in the saved index under the row's key,
  // and a text file named by the key exists.
  EXPECT_EQ(DocumentPages(RowFile(nKey)), 2);
  EXPECT_EQ(m_link.SavedKeysOf("MUELLER"), std::vector<uint32_t>{nKey});
  EXPECT_TRUE(m_env.FileExists("/data/texte/Text_" + std::to_string(nKey) + ".DAT"));
  // Row and history entry were saved: a restart names the file and has the entry.
  auto pSaved = Reloaded();
  char szName[64];
  bool bDeleted = false;
  ASSERT_TRUE(pSaved->GetDocFilename(nKey, szName, sizeof szName, bDeleted));
  EXPECT_EQ("/data/dokumentes/" + std::string(szName), RowFile(nKey));
  EXPECT_TRUE(HasDocuFileAdd(m_reloadHistory, nKey));
}

TEST_F(CStoreLinksTest, NewRevisionReplacesFileAndWords) {
  const uint32_t nKey = AddRow("Rechnung");
  MakeStack({{"Mueller"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, false));
  const std::string sOld = RowFile(nKey);

  MakeStack({{"Gutschrift"}, {"Schmidt"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNewRevision, 0, false))
      << m_engine.sLastError();
  const std::string sNew = RowFile(nKey);
  // A new revision gets a new file name, and both the old file and its words are removed.
  EXPECT_NE(sNew, sOld);
  EXPECT_EQ(DocumentPages(sNew), 2);
  EXPECT_FALSE(m_env.FileExists(sOld));
  EXPECT_EQ(m_link.SavedKeysOf("SCHMIDT"), std::vector<uint32_t>{nKey});
  EXPECT_TRUE(m_link.SavedKeysOf("MUELLER").empty());
  char szName[64];
  bool bDeleted = false;
  ASSERT_TRUE(Reloaded()->GetDocFilename(nKey, szName, sizeof szName, bDeleted));
  EXPECT_EQ("/data/dokumentes/" + std::string(szName), sNew);
}

TEST_F(CStoreLinksTest, DocumentFromTheInboundQueueLeavesAReceiptNamingIt) {
  const uint32_t nEntry = m_db.InQueueAdd();
  ASSERT_NE(nEntry, 0u) << m_db.sLastError();
  const uint32_t nKey = AddRow("Eingang");
  MakeStack({{"Brief"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocFromInQueue, nEntry, false))
      << m_engine.sLastError();

  char szReceipt[80];
  // The receipt is named by queue entry and user device in hex, with the extension .REO.
  snprintf(szReceipt, sizeof szReceipt, "/data/queueCloudUploadCache/%X_%X.REO", nEntry, m_db.nAktUserDevice());
  std::vector<uint8_t> receipt;
  ASSERT_EQ(m_env.ReadFileToBytes(szReceipt, &receipt), kEnvOk);
  // The row key is expected as four little-endian bytes; writing only its low byte assumes the key
  // is below 256.
  EXPECT_EQ(receipt, (std::vector<uint8_t>{uint8_t(nKey), 0, 0, 0}));
  ReturnInQueueRow row{};
  free(m_db.InQueueGet(1, &row));
  // Reading queue entry 1 afterwards yields no access key.
  EXPECT_EQ(row.AccessKey, 0u);
  EXPECT_EQ(DocumentPages(RowFile(nKey)), 1);
}

TEST_F(CStoreLinksTest, FlagChangeStoresTheRowsOwnDocumentUnderItsNewName) {
  const uint32_t nKey = AddRow("Rechnung");
  const uint32_t nOther = AddRow("Anderes");
  MakeStack({{"Mueller"}, {"Betrag"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, false));
  MakeStack({{"Schmidt"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nOther, false, CImageManager::eDocNew, 0, false));
  const std::string sOld = RowFile(nKey);

  // Opened or not, the row's own document is stored under the new name.
  for (bool bOpenFirst : {false, true}) {
    SCOPED_TRACE(bOpenFirst);
    // Loading nOther covers the case where the engine holds another row's document when the flags
    // change.
    if (bOpenFirst) {
      ASSERT_TRUE(m_engine.LoadFileLocalDocument(nKey));
    } else {
      ASSERT_TRUE(m_engine.LoadFileLocalDocument(nOther));
    }
    ASSERT_TRUE(m_db.UpdateFlags(nKey, 2, bOpenFirst ? 0 : 1)) << m_db.sLastError();
    EXPECT_EQ(DocumentPages(RowFile(nKey)), 2);
  }
  EXPECT_NE(RowFile(nKey), sOld);

  // Pages being edited are not given up for it: refused, stack and row stay.
  const std::string sBefore = RowFile(nKey);
  // Edit mode makes UpdateFlags fail with eInvalidState, leaving the one-page stack and the row's
  // file name as they were.
  m_engine.SetModeScannedPages(CImageManager::eEditScannedPages);
  MakeStack({{"Neu"}});
  EXPECT_FALSE(m_db.UpdateFlags(nKey, 2, 1));
  EXPECT_EQ(m_engine.nLastError(), eInvalidState);
  EXPECT_EQ(m_engine.nPages(), 1u);
  EXPECT_EQ(RowFile(nKey), sBefore);
  // Empties the stack so the next step is not refused for the same reason.
  m_engine.TEST_SetPages(0, 0);

  // A document that cannot be read leaves the row as it was.
  ASSERT_EQ(m_env.RemoveFile(sBefore), kEnvOk);
  ASSERT_TRUE(m_engine.LoadFileLocalDocument(nOther));
  EXPECT_FALSE(m_db.UpdateFlags(nKey, 2, 1));
  EXPECT_EQ(RowFile(nKey), sBefore);
}

}  // namespace

// A stored document arriving from another device brings its words into the index under its key;
// a thumbnail-only arrival does not.
TEST_F(CStoreLinksTest, ArrivingDocumentIsIndexed) {
  const uint32_t nKey = AddRow("Rechnung");
  MakeStack({{"Rechnung", "Mueller"}});
  ASSERT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, false));
  std::vector<uint8_t> arrived;
  ASSERT_EQ(m_env.ReadFileToBytes(RowFile(nKey), &arrived), kEnvOk);
  // Key 40 arrives as a full stored document and is indexed; key 41 arrives as a stamp only and
  // must not appear in the result.
  ASSERT_TRUE(m_engine.BackgroudDocLoaded(arrived.data(), static_cast<uint32_t>(arrived.size()), 40, "C_40.DAT",
                                          CImageManager::eDocLoadedStore))
      << m_engine.sLastError();
  ASSERT_TRUE(m_engine.BackgroudDocLoaded(arrived.data(), static_cast<uint32_t>(arrived.size()), 41, nullptr,
                                          CImageManager::eDocLoadedStampOnly))
      << m_engine.sLastError();
  EXPECT_EQ(m_link.SavedKeysOf("MUELLER"), (std::vector<uint32_t>{40, nKey}));
}
