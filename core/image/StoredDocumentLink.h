// What the stored documents of the image engine need of the document store: the row's file
// names, its new revision, the inbound queue, the history entries, the save of the database and
// the full-text index. The start-up registers the store's implementation with
// CImageManager::SetStoredDocumentLink; until then stored documents cannot be built, deleted or
// named (error 8). Errors stay in the store's objects; results say only whether a step worked.
#pragma once

#include <cstdint>
#include <string>

class CSerializer;

class CStoredDocumentLink {
 public:
  virtual ~CStoredDocumentLink() = default;

  // "%X_%X_%X_%X.DAT" of a live row; false (sName empty) for a deleted row or no such row.
  virtual bool GetDocFilename(uint32_t nAccessKey, std::string& sName) = 0;
  // The name the live row gets with its next revision (changed by the current user and device):
  // a new revision's file is written under it before the row takes the revision.
  virtual bool GetNextDocFilename(uint32_t nAccessKey, std::string& sName) = 0;
  // Current user and device (user << 16 | device): names of the inbound queue's documents.
  virtual uint32_t nAktUserDevice() = 0;
  // New revision, page count, changer and time of the row; saves the database.
  virtual bool UpdateDocOnly(uint32_t nAccessKey, uint16_t nPages) = 0;
  // Readable public name of the document with its date (at most nMaxLen bytes).
  virtual bool PublicFilename(uint32_t nAccessKey, std::string& sName, uint32_t nMaxLen) = 0;
  // Removes the inbound queue's entry, leaving a receipt that names the document built from it,
  // and saves the database.
  virtual bool InQueueRemove(uint32_t nQueueEntry, uint32_t nAccessKey) = 0;
  // Saves the database with the history entry being built.
  virtual bool Save() = 0;
  // A malloc'ed copy of the row's subject (the default title for an unknown key).
  virtual char* GetSubject(uint32_t nAccessKey) = 0;
  // The key inside a document key text of a PDF, or a negative code.
  virtual int32_t GetAccessKeyFromUniqueKey(const char* szUniqueKey) = 0;

  // History: object types 0 DocuFile, 1 IndexData; change types 0 Add, 2 Remove.
  virtual bool HistoryNew(uint32_t nObjectType, uint32_t nChangeType, uint32_t nAccessKey) = 0;
  virtual void HistoryAddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter) = 0;

  // Full-text index: adds the words of a page text file under the key and appends the page's
  // record to the open stored text file; removes a key's words; saves the index.
  virtual bool FulltextAddPage(uint32_t nAccessKey, const char* szPageTextPath, CSerializer& textFile) = 0;
  virtual void FulltextRemove(uint32_t nAccessKey) = 0;
  virtual bool FulltextCloseDoc() = 0;
  // Adds the words of a page-text record held in memory under the key; saves the index.
  virtual bool FulltextAddPageData(uint32_t nAccessKey, const uint8_t* pRecord, uint32_t nSize) = 0;
  virtual bool FulltextSave() = 0;
};
