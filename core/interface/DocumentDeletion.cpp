/*
 * Deletes a stored document by first saving its row as deleted and only then letting the image
 * engine remove the files. During that window CDeletingDocLink keeps the row's file name findable
 * for the engine. Delete holds its own mutex across the whole sequence. The link's mutex guards
 * only the remembered key and name against concurrent lookups.
 */
#include "core/interface/DocumentDeletion.h"

#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/store/MainDatabase.h"
#include "core/store/VolltextDB.h"

bool CDeletingDocLink::GetDocFilename(uint32_t nAccessKey, std::string& sName) {
  if (CMainDatabaseDocLink::GetDocFilename(nAccessKey, sName)) return true;
  std::lock_guard guard(m_mutex);
  // Key 0 stands for "nothing remembered". After Forget, or for a caller passing 0, the lookup
  // therefore fails.
  if (nAccessKey == 0 || nAccessKey != m_nDeletingKey) return false;
  sName = m_sDeletingName;
  return true;
}

void CDeletingDocLink::Remember(uint32_t nAccessKey, const std::string& sName) {
  std::lock_guard guard(m_mutex);
  m_nDeletingKey = nAccessKey;
  m_sDeletingName = sName;
}

void CDeletingDocLink::Forget() { Remember(0, ""); }

bool CDocumentDeletion::Delete(uint32_t nAccessKey) {
  std::lock_guard guard(m_mutex);
  std::string sName;
  if (!m_link.GetDocFilename(nAccessKey, sName)) {
    // Unknown keys fail on the database; a row deleted before stays deleted.
    return m_database.DeleteRow(nAccessKey, true);
  }
  if (!m_database.DeleteRow(nAccessKey, true)) {
    Tracer().Write(3, "libDeleteRow AccessKey:%u the deleted row was not saved; the files stay", nAccessKey);
    return false;
  }
  // Remembered only once the row is saved as deleted. The live-row lookup above no longer finds
  // it, so the engine gets the name from here.
  m_link.Remember(nAccessKey, sName);
  const bool bFilesGone = m_engine.DeleteDocument(nAccessKey);
  // Forgotten whether or not the engine succeeded, so later lookups of this key fail again.
  m_link.Forget();
  if (!bFilesGone) {
    // The engine's error is copied to the database only when it set one. The call returns false
    // either way.
    if (m_engine.nLastError() != eNoError) m_database.SetLastError(m_engine);
    return false;
  }
  // The engine's history entries of the deletion.
  return m_database.Save();
}

CDeletingDocLink& DeletingDocLink() {
  // Allocated once and never deleted, so the object stays usable during static destruction.
  static auto* pLink = new CDeletingDocLink(MainDatabase(), VolltextDB());
  return *pLink;
}

CDocumentDeletion& DocumentDeletion() {
  static auto* pDeletion = new CDocumentDeletion(MainDatabase(), ImageManager(), DeletingDocLink());
  return *pDeletion;
}
