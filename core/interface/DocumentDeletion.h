// Deleting a stored document so that no saved live row ever lacks its file: the row is saved as
// deleted first, then the image engine removes the files, the delete marker and writes the history
// entries, which a second save keeps. A failed first save leaves the saved row and the files as they were; a
// failure after it leaves at most a file without a row.
//
// The engine finds a document's file names through its stored-document link, which knows only
// live rows; CDeletingDocLink also answers for the one row being deleted.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "core/image/MainDatabaseDocLink.h"

class CImageManager;
class CMainDatabase;

class CDeletingDocLink : public CMainDatabaseDocLink {
 public:
  using CMainDatabaseDocLink::CMainDatabaseDocLink;

  bool GetDocFilename(uint32_t nAccessKey, std::string& sName) override;

 private:
  friend class CDocumentDeletion;
  void Remember(uint32_t nAccessKey, const std::string& sName);
  void Forget();

  std::mutex m_mutex;
  uint32_t m_nDeletingKey = 0;
  std::string m_sDeletingName;
};

class CDocumentDeletion {
 public:
  // All must outlive the object; link must be the engine's stored-document link over database.
  CDocumentDeletion(CMainDatabase& database, CImageManager& engine, CDeletingDocLink& link)
      : m_database(database), m_engine(engine), m_link(link) {}

  // Errors end up on the database (the engine's are published there too).
  bool Delete(uint32_t nAccessKey);

 private:
  CMainDatabase& m_database;
  CImageManager& m_engine;
  CDeletingDocLink& m_link;
  std::mutex m_mutex;  // one deletion at a time: the link remembers one row
};

// The start-up's link over MainDatabase() and VolltextDB(), and the deletion over it and the
// global image engine.
CDeletingDocLink& DeletingDocLink();
CDocumentDeletion& DocumentDeletion();
