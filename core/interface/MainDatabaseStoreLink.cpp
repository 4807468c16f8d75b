/*
 * Forwards the image engine's history and ownership requests to the main database, dropping
 * page-change records whenever the engine is not editing a stored document.
 */
#include "core/interface/MainDatabaseStoreLink.h"

#include "core/image/ImageManager.h"
#include "core/store/HistoryEntry.h"
#include "core/store/MainDatabase.h"

bool CMainDatabaseStoreLink::NewDocuFileHistory(uint32_t nAccessKey) {
  return m_database.History().New(CHistoryEntryData::DocuFile, CHistoryEntryData::Update, nAccessKey, 0);
}

void CMainDatabaseStoreLink::AddDocuFileInfo(enDocuFileChangeType changeType, uint32_t nPage, uint32_t nParameter) {
  if (m_engine.EditMode() != CImageManager::eEditAktDoc) return;
  // The change type is narrowed to 8 bits and the page to 16 bits, so a page above 65535 wraps.
  m_database.History().AddDocuFileInfo(static_cast<uint8_t>(changeType), static_cast<uint16_t>(nPage), nParameter);
}

bool CMainDatabaseStoreLink::OwnDocument(uint32_t nAccessKey) { return m_database.OwnDocument(nAccessKey); }
