// The stored documents' view of the document store: the rows and history of a CMainDatabase and
// the words of a CVolltextDB. The start-up registers one over MainDatabase() and VolltextDB() with
// CImageManager::SetStoredDocumentLink; tests build one over their own store.
#pragma once

#include "core/image/StoredDocumentLink.h"

class CMainDatabase;
class CVolltextDB;

class CMainDatabaseDocLink : public CStoredDocumentLink {
 public:
  // Both must outlive the link.
  CMainDatabaseDocLink(CMainDatabase& database, CVolltextDB& index) : m_database(database), m_index(index) {}

  bool GetDocFilename(uint32_t nAccessKey, std::string& sName) override;
  bool GetNextDocFilename(uint32_t nAccessKey, std::string& sName) override;
  uint32_t nAktUserDevice() override;
  bool UpdateDocOnly(uint32_t nAccessKey, uint16_t nPages) override;
  bool PublicFilename(uint32_t nAccessKey, std::string& sName, uint32_t nMaxLen) override;
  bool InQueueRemove(uint32_t nQueueEntry, uint32_t nAccessKey) override;
  bool Save() override;
  char* GetSubject(uint32_t nAccessKey) override;
  int32_t GetAccessKeyFromUniqueKey(const char* szUniqueKey) override;
  bool HistoryNew(uint32_t nObjectType, uint32_t nChangeType, uint32_t nAccessKey) override;
  void HistoryAddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter) override;
  bool FulltextAddPage(uint32_t nAccessKey, const char* szPageTextPath, CSerializer& textFile) override;
  void FulltextRemove(uint32_t nAccessKey) override;
  bool FulltextCloseDoc() override;
  bool FulltextAddPageData(uint32_t nAccessKey, const uint8_t* pRecord, uint32_t nSize) override;
  bool FulltextSave() override;

 private:
  CMainDatabase& m_database;
  CVolltextDB& m_index;
};
