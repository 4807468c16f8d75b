// The image engine's editing history over a CMainDatabase: a stored document opened for editing
// starts an Update entry of the database's history, its page changes are appended to that entry
// and the document's owner is the row's. The start-up registers one over MainDatabase() and
// ImageManager() with CImageManager::SetStoreLink.
#pragma once

#include "core/image/ImageStoreLink.h"

class CImageManager;
class CMainDatabase;

class CMainDatabaseStoreLink : public CImageStoreLink {
 public:
  // Both must outlive the link.
  CMainDatabaseStoreLink(CMainDatabase& database, const CImageManager& engine)
      : m_database(database), m_engine(engine) {}

  bool NewDocuFileHistory(uint32_t nAccessKey) override;
  // Only while the engine edits a stored document: pages of a new scan belong to no history entry
  // yet (building the document writes its own), and must not land in another document's.
  void AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t nParameter) override;
  bool OwnDocument(uint32_t nAccessKey) override;

 private:
  CMainDatabase& m_database;
  const CImageManager& m_engine;
};
