/*
 * Adapts a CMainDatabase and a CVolltextDB to CStoredDocumentLink. Every override forwards to one
 * of the two references it was built with, and history and fulltext calls reach the database's
 * History() object or the index. The filename methods copy the database's C strings into
 * std::string through zeroed fixed buffers, so sName is empty whenever the lookup fails. No state
 * is kept beyond the two references.
 */
#include "core/image/MainDatabaseDocLink.h"

#include <vector>

#include "core/store/MainDatabase.h"
#include "core/store/VolltextDB.h"

namespace {

// Large enough for "%X_%X_%X_%X.DAT" with four 32-bit numbers.
constexpr size_t kDocNameSize = 64;

}  // namespace

// The database also reports whether the row is deleted; the flag is read into a local and not
// passed on.
bool CMainDatabaseDocLink::GetDocFilename(uint32_t nAccessKey, std::string& sName) {
  char szName[kDocNameSize] = {};
  bool bDeleted = false;
  const bool bFound = m_database.GetDocFilename(nAccessKey, szName, sizeof szName, bDeleted);
  sName = bFound ? szName : "";
  return bFound;
}

// Same as GetDocFilename, but for the document the database finds after nAccessKey.
bool CMainDatabaseDocLink::GetNextDocFilename(uint32_t nAccessKey, std::string& sName) {
  char szName[kDocNameSize] = {};
  bool bDeleted = false;
  const bool bFound = m_database.GetNextDocFilename(nAccessKey, szName, sizeof szName, bDeleted);
  sName = bFound ? szName : "";
  return bFound;
}

uint32_t CMainDatabaseDocLink::nAktUserDevice() { return m_database.nAktUserDevice(); }

bool CMainDatabaseDocLink::UpdateDocOnly(uint32_t nAccessKey, uint16_t nPages) {
  return m_database.UpdateDocOnly(nAccessKey, nPages);
}

// sName is cleared first, so every false return leaves it empty.
bool CMainDatabaseDocLink::PublicFilename(uint32_t nAccessKey, std::string& sName, uint32_t nMaxLen) {
  sName.clear();
  // A zero length is refused before the database is asked, because an empty buffer could not hold
  // even the terminator.
  if (nMaxLen == 0) return false;
  // The buffer is zero-filled so buffer.data() is terminated even if the database writes fewer
  // than nMaxLen bytes.
  std::vector<char> buffer(nMaxLen, '\0');
  if (!m_database.GetReadableDocFilename(nAccessKey, buffer.data(), nMaxLen, true)) return false;
  sName = buffer.data();
  return true;
}

bool CMainDatabaseDocLink::InQueueRemove(uint32_t nQueueEntry, uint32_t nAccessKey) {
  return m_database.InQueueRemove(nQueueEntry, nAccessKey);
}

bool CMainDatabaseDocLink::Save() { return m_database.Save(); }

char* CMainDatabaseDocLink::GetSubject(uint32_t nAccessKey) { return m_database.GetSubject(nAccessKey); }

int32_t CMainDatabaseDocLink::GetAccessKeyFromUniqueKey(const char* szUniqueKey) {
  return m_database.GetAccessKeyFromUniqueKey(szUniqueKey);
}

// The fourth argument of History().New is always passed as 0 here.
bool CMainDatabaseDocLink::HistoryNew(uint32_t nObjectType, uint32_t nChangeType, uint32_t nAccessKey) {
  return m_database.History().New(nObjectType, nChangeType, nAccessKey, 0);
}

// nKind and nPage arrive already narrowed to 8 and 16 bits by the interface and are forwarded
// unchanged.
void CMainDatabaseDocLink::HistoryAddDocuFileInfo(uint8_t nKind, uint16_t nPage, uint32_t nParameter) {
  m_database.History().AddDocuFileInfo(nKind, nPage, nParameter);
}

// Adds one page's text to the fulltext index; textFile is forwarded as is.
bool CMainDatabaseDocLink::FulltextAddPage(uint32_t nAccessKey, const char* szPageTextPath, CSerializer& textFile) {
  return m_index.AddPage(nAccessKey, szPageTextPath, textFile);
}

void CMainDatabaseDocLink::FulltextRemove(uint32_t nAccessKey) { m_index.Remove(nAccessKey); }

bool CMainDatabaseDocLink::FulltextCloseDoc() { return m_index.CloseDoc(); }

bool CMainDatabaseDocLink::FulltextAddPageData(uint32_t nAccessKey, const uint8_t* pRecord, uint32_t nSize) {
  return m_index.AddPageData(nAccessKey, pRecord, nSize);
}

bool CMainDatabaseDocLink::FulltextSave() { return m_index.Save(); }
