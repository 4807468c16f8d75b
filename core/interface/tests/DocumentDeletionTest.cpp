// Deleting stored documents through the real store on an in-memory data folder whose writes,
// syncs and renames fail in turn.
#include "core/interface/DocumentDeletion.h"

#include <memory>

#include "core/image/ImageEngineStoreLink.h"
#include "core/image/tests/StoredDocumentFixture.h"
#include "core/store/History.h"
#include "core/store/MainDatabase.h"

namespace {

// Adds a store, its links and a deletion on top of the base's in-memory data folder. Members are
// built in declaration order: m_config and both histories exist before m_db takes their addresses,
// and the links and m_deletion, declared last, bind to members already built.
class CDeletionWorld : public CStoredDocumentWorld {
 public:
  CDeletionWorld() : m_config(&m_env), m_history(&m_env), m_db(&m_env, &m_history, &m_config) {}

  // Each test calls this by hand at its start. The store is created first, and only then wired to
  // the image link, the fulltext index and the engine's document link.
  void SetUp() {
    Init();
    (void)m_env.CreateDir("/data/database");
    // Uses the same base path, device and user as Reloaded, so that a reload opens the very store
    // written here.
    m_db.SetBasePath("/data", "Geraet", "anna");
    ASSERT_TRUE(m_db.Create()) << m_db.sLastError();
    m_db.SetImageLink(&m_imageLink);
    m_db.SetFulltextIndex(&m_link.m_index);
    m_engine.SetStoredDocumentLink(&m_docLink);
  }
  // A saved row with its document file.
  uint32_t StoredDocument() {
    const uint32_t nKey = m_db.AddRow(0, 20260102, 5, 1000, false, "Rechnung", "", 1, false);
    MakeStack({{"Rechnung"}});
    EXPECT_TRUE(m_engine.BuildDokument(nullptr, 0, nKey, false, CImageManager::eDocNew, 0, false))
        << m_engine.sLastError();
    return nKey;
  }
  // bLive takes GetDocFilename's result. szName is zeroed first so that it stays terminated even
  // when nothing is written into it.
  std::string DocumentFile(CMainDatabase& db, uint32_t nKey, bool& bLive) {
    char szName[64] = {};
    bool bDeleted = false;
    bLive = db.GetDocFilename(nKey, szName, sizeof szName, bDeleted);
    return std::string("/data/dokumentes/") + szName;
  }
  // The database as a restart reads it.
  std::unique_ptr<CMainDatabase> Reloaded() {
    // A second CMainDatabase on the same in-memory folder, with its own history, so that what it
    // sees comes only from what was written and not from m_db's state in memory.
    auto pDb = std::make_unique<CMainDatabase>(&m_env, &m_reloadHistory, &m_config);
    pDb->SetBasePath("/data", "Geraet", "anna");
    EXPECT_TRUE(pDb->Load("Geraet", "anna", "", 5)) << pDb->sLastError();
    return pDb;
  }

  CDeviceConfigStorage m_config;
  CHistory m_history;
  CHistory m_reloadHistory;
  CMainDatabase m_db;
  CDeletingDocLink m_docLink{m_db, m_link.m_index};
  CImageEngineStoreLink m_imageLink{m_engine, &m_env};
  CDocumentDeletion m_deletion{m_db, m_engine, m_docLink};
};

TEST(DocumentDeletionTest, RowAndFileGoAndTheDeletionIsSaved) {
  CDeletionWorld world;
  world.SetUp();
  const uint32_t nKey = world.StoredDocument();
  bool bLive = false;
  const std::string sFile = world.DocumentFile(world.m_db, nKey, bLive);
  ASSERT_TRUE(bLive && world.m_env.FileExists(sFile));

  ASSERT_TRUE(world.m_deletion.Delete(nKey)) << world.m_db.sLastError();
  EXPECT_FALSE(world.m_env.FileExists(sFile));
  world.DocumentFile(*world.Reloaded(), nKey, bLive);
  EXPECT_FALSE(bLive);
  // The name is forgotten again: the deleted row has no file name any more.
  std::string sName;
  EXPECT_FALSE(world.m_docLink.GetDocFilename(nKey, sName));
}

// Three fault kinds times call numbers 1 to 8 give 24 runs. Each run uses a fresh world, so no
// armed fault or leftover file carries over.
TEST(DocumentDeletionTest, NoFaultLeavesASavedLiveRowWithoutItsFile) {
  enum { eWrite, eSync, eRename };
  for (int nKind : {eWrite, eSync, eRename}) {
    for (int n = 1; n <= 8; ++n) {
      SCOPED_TRACE(testing::Message() << "fault kind " << nKind << ", call " << n);
      CDeletionWorld world;
      world.SetUp();
      const uint32_t nKey = world.StoredDocument();
      bool bLive = false;
      const std::string sFile = world.DocumentFile(world.m_db, nKey, bLive);
      ASSERT_TRUE(bLive);
      switch (nKind) {
        case eWrite: world.m_env.FailNthWrite(n); break;
        case eSync: world.m_env.FailNthSync(n); break;
        default: world.m_env.FailNthRename(n); break;
      }
      const bool bDeleted = world.m_deletion.Delete(nKey);
      // The armed faults are cleared by passing 0 before the reload, so the reload reads what
      // Delete left behind.
      world.m_env.FailNthWrite(0);
      world.m_env.FailNthSync(0);
      world.m_env.FailNthRename(0);

      const std::string sSaved = world.DocumentFile(*world.Reloaded(), nKey, bLive);
      // A failed Delete may leave the row live or deleted; the one outcome refused is a saved live
      // row without its file. A Delete that reports success must leave the row saved as deleted
      // and the file removed.
      if (bLive) {
        EXPECT_TRUE(world.m_env.FileExists(sSaved)) << "a saved live row lost its file";
      }
      if (bDeleted) {
        EXPECT_FALSE(bLive);
        EXPECT_FALSE(world.m_env.FileExists(sFile));
      }
    }
  }
}

}  // namespace
