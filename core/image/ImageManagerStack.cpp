// The page stack: edit modes, the start of a capture, editing a stored document, dropping edited
// pages, rebuilding the page count from the page folder and deleting all pages.
#include <cerrno>

#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// These are all the kinds of file a page consists of. Renaming and removing go over all of them,
// so a page's files stay under one number.
constexpr CImageManager::enPageFileKind kAllKinds[] = {CImageManager::ePagePhoto, CImageManager::ePageFile,
                                                       CImageManager::ePageStamp, CImageManager::ePageText};

}  // namespace

// Switches the edit mode and forgets any unsaved page. The dirty flag is only traced, not saved,
// so a caller that wants the page kept calls SaveDirtyPage first, as StartAufnahme does.
void CImageManager::SetModeScannedPages(enEditMode mode) {
  Tracer().Write(41, "CImageManager::SetModeScannedPages OldMode:%d, ModeScannedPages:%d", m_EditMode, mode);
  LeaveInMemoryMode();
  m_AktImageMode = eImageAsStored;
  m_EditMode = mode;
  if (bPageIsDiry)
    Tracer().Write(11, "CImageManager::SetModeScannedPages nicht gespeicherte Seite geht verloren. bPageIsDiry==TRUE");
  bPageIsDiry = false;
  m_AktDocument.Free(mode == eEditAktDoc);
}

// Saves the dirty page before releasing the image so edits to it survive. With bEditPages the
// pages already loaded are kept and true is returned. Otherwise the scanned pages are loaded, and
// true means at least one page was found.
bool CImageManager::StartAufnahme(bool bEditPages) {
  Tracer().Write(41, "StartAufnahme bEditPages:%d", bEditPages);
  m_nRectStatsHigh = 0;
  m_nRectStatsLow = 0;
  SaveDirtyPage();
  m_Image.release();
  m_AktImageMode = eImageAsStored;
  m_bCancelCliping = false;
  if (bEditPages) return true;
  const uint32_t nFound = LoadScannedImages(eEditScannedPages);
  Tracer().Write(41, "StartAufnahme Exit rc:%d bEditPages:%d", nFound != 0, bEditPages);
  return nFound != 0;
}

bool CImageManager::StartEditAktDoc(bool bNoHistory) {
  Tracer().Write(41, "StartEditAktDoc %d", m_AktDocument.nAccessKey());
  {
    CImageLockGuard lock(*this, "StartEditAktDoc");
    m_bCancelCliping = false;
    m_bAktDocChanged = false;
    EmptyDir("/aktDokuPages", eBaseAppPath);
    if (!m_AktDocument.StoreToDir(*this, false)) {
      Tracer().Write(3, "StartEditAktDoc returned false");
      return SetLastError(m_AktDocument);
    }
    m_nPages = m_AktDocument.nPages();
    SetModeScannedPages(eEditAktDoc);
  }
  // Reading the page takes the lock itself; a page that cannot be read does not stop the edit.
  GotoPage(m_nAktPage, false);
  // History is recorded only when wanted and a store link exists. If recording fails, false is
  // returned although the document is already in edit mode.
  if (!bNoHistory && m_pStoreLink != nullptr && !m_pStoreLink->NewDocuFileHistory(m_AktDocument.nAccessKey()))
    return SetLastError(eFailed, "StartEditAktDoc HistroyLogger new failed");
  Tracer().Write(41, "StartEditAktDoc Exit nPages:%d, nAktPage:%d", m_nPages, m_nAktPage);
  return true;
}

// Drops the edited pages and the change flag but leaves the edit mode as it is.
bool CImageManager::CancelEditAktDoc() {
  Tracer().Write(41, "CancelEditAktDoc");
  m_bAktDocChanged = false;
  bPageIsDiry = false;
  EmptyDir("/aktDokuPages", eBaseAppPath);
  return true;
}

bool CImageManager::IsAktDocChanged() {
  Tracer().Write(41, "IsAktDocChanged: %d, EditMode:%d, m_bAktDocChanged:%d",
                 m_EditMode == eEditAktDoc && m_bAktDocChanged, m_EditMode, m_bAktDocChanged.load());
  if (m_EditMode != eEditAktDoc) return false;
  if (m_bAktDocChanged) return true;
  // A document last changed elsewhere is saved as changed.
  return m_pStoreLink != nullptr && !m_pStoreLink->OwnDocument(m_AktDocument.nAccessKey());
}

bool CImageManager::ReadFirstPageFormat(const std::string& sPageFile) {
  CScannedPageContainer page(m_pEnv);
  if (!page.ReadPageFile(sPageFile.c_str())) return false;
  page.Close();
  m_AktDocument.SetAktDocFormat(page.GetAktDocFormat());
  return true;
}

// Returns 0 so callers can return it directly as the page count. Setting bIsScanCacheInit makes
// the next LoadScannedImages in the same mode return that 0 without scanning again. The folder
// emptied follows m_EditMode, which the caller has already switched.
uint32_t CImageManager::CleanUpPageFolder(bool bError, const std::string& sFolder) {
  Tracer().Write(41, "LoadScannedImages Delete Schrott. bError:%d, m_nPages:%d. %s", bError, m_nPages, sFolder.c_str());
  EmptyDir(m_EditMode == eEditScannedPages ? "/scannedPages" : "/aktDokuPages", eBaseAppPath);
  m_nAktPage = 0;
  m_nPages = 0;
  bIsScanCacheInit = true;
  Tracer().Write(41, "LoadScannedImages alle Files geloescht");
  return 0;
}

uint32_t CImageManager::LoadScannedImages(enEditMode mode) {
  Tracer().Write(41, "LoadScannedImages bIsScanCacheInit:%d EditMode:%d", bIsScanCacheInit, mode);
  // Fast path: pages already counted for this mode are returned from the cache. For scanned pages,
  // the document format is still refreshed from page 1's file.
  if (bIsScanCacheInit && mode == m_EditMode) {
    Tracer().Write(41, "LoadScannedImages nPages:%d bIsScanCacheInit:%d && EditMode:%d=m_EditMode", m_nPages,
                   bIsScanCacheInit, mode);
    if (mode == eEditScannedPages && m_nPages > 0) ReadFirstPageFormat(sFilenameOfKind(ePageFile, 1));
    return m_nPages;
  }
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  bIsScanCacheInit = false;
  SetModeScannedPages(mode);
  const std::string sFolder = sPageFolder();
  Tracer().Write(41, "LoadScannedImages %s", sFolder.c_str());
  std::vector<std::string> names;
  // The listing is only traced. If it fails, 0 is returned with the cache left invalid, so the
  // next call scans again.
  if (m_pEnv->ListDir(sFolder, &names) != kEnvOk) return 0;
  for (const std::string& sName : names) Tracer().Write(21, "Found %s", sName.c_str());

  m_nAktPage = 0;
  m_nPages = 0;
  uint32_t nDropped = 0;
  // Page n counts only if both its photo and its cut file exist. Broken pages are removed, and
  // later pages are renamed down by the number dropped so far. Example: pages 1 to 4 with page 2's
  // cut file missing. Page 1 stays, page 2 is removed and recorded as a removal at 2, pages 3 and
  // 4 become 2 and 3, and m_nPages ends at 3. The loop stops at the first number without a photo.
  for (uint32_t n = 1;; ++n) {
    const bool bPhoto = m_pEnv->FileExists(sFilenameOfKind(ePagePhoto, n));
    const std::string sCut = sFilenameOfKind(ePageFile, n);
    if (!bPhoto) {
      if (n != 1 || mode != eEditScannedPages || !m_pEnv->FileExists(sCut)) break;
      // Page 1 without photo: a native document is the whole stack; an image page has lost its photo.
      if (!ReadFirstPageFormat(sCut)) return CleanUpPageFolder(false, sFolder);
      if (m_AktDocument.AktDocFormat() != eDocumentTypeScan) {
        m_nAktPage = m_nPages = 1;
        bIsScanCacheInit = true;
        Tracer().Write(41, "LoadScannedImages NoneImage found. Seiten fix auf 1");
        return 1;
      }
      // A scan-format page 1 without a photo falls through to the removal below, and the scan goes
      // on with page 2.
      SetLastError(eFailed, "LoadScannedImages CutFile %s found. OrgFile failed und kein Image ", sCut.c_str());
    } else if (!m_pEnv->FileExists(sCut)) {
      // A crash between capture and cut: this page is lost, the others stay.
      SetLastError(eFailed, "LoadScannedImages CutFile %s failed. errno:%d", sCut.c_str(), ENOENT);
    } else {
      if (nDropped != 0) {
        for (enPageFileKind kind : kAllKinds)
          (void)m_pEnv->RenameFile(sFilenameOfKind(kind, n), sFilenameOfKind(kind, n - nDropped));
      }
      m_nPages = n - nDropped;
      continue;
    }
    for (enPageFileKind kind : kAllKinds) (void)m_pEnv->RemoveFile(sFilenameOfKind(kind, n));
    RecordRenumbering(SRenumbering::eRemove, n - nDropped, 0);
    ++nDropped;
  }
  if (m_nPages == 0) return CleanUpPageFolder(nDropped != 0, sFolder);
  // The last page loaded becomes the current one.
  m_nAktPage = m_nPages;
  bIsScanCacheInit = true;
  Tracer().Write(41, "LoadScannedImages %d Pages loaded", m_nPages);
  return m_nPages;
}

// Counts scanned pages without loading them or touching the cache. Only the document format may
// change, through ReadFirstPageFormat.
uint32_t CImageManager::nScannedPages() {
  if (m_EditMode == eEditScannedPages && bIsScanCacheInit) return m_nPages;
  const std::string sFolder = sAppPath + "/scannedPages";
  uint32_t nCount = 0;
  for (uint32_t n = 1;; ++n) {
    const std::string sPhoto = sFolder + "/OrgImage_" + std::to_string(n) + ".jpg";
    if (!m_pEnv->FileExists(sPhoto)) break;
    nCount = n;
    const std::string sCut = sFolder + "/OrgCutImage_" + std::to_string(n) + ".dat";
    // A page whose photo exists is counted even if its cut file is missing, and counting stops
    // there. Photos 1 to 3 with cut file 2 missing give 2.
    if (!m_pEnv->FileExists(sCut)) {
      SetLastError(eFailed, "nScannedPages CutFile %s failed. errno:%d", sCut.c_str(), ENOENT);
      break;
    }
  }
  if (nCount != 0) return nCount;
  const std::string sCut = sFolder + "/OrgCutImage_1.dat";
  if (!m_pEnv->FileExists(sCut) || !ReadFirstPageFormat(sCut)) return 0;
  if (m_AktDocument.AktDocFormat() != eDocumentTypeScan) {
    Tracer().Write(41, "nScannedPages NoneImage found. Seiten fix auf 1");
    return 1;
  }
  SetLastError(eFailed, "nScannedPages CutFile %s found. OrgFile failed und kein Image ", sCut.c_str());
  return 0;
}

// Removes each page's photo, cut file and text file, then empties the folder. Only the emptying
// decides the result; a failed cut removal is just recorded as the last error.
bool CImageManager::FreeAllScannedPages() {
  Tracer().Write(41, "FreeAllScannedPages nPages:%d, bPageIsDiry:%d, EditMode:%d", m_nPages, bPageIsDiry, m_EditMode);
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  bPageIsDiry = false;
  for (uint32_t i = 1; i <= m_nPages; ++i) {
    (void)m_pEnv->RemoveFile(sFilenameOrgFile(i));
    const std::string sCut = sFilenameOrgCutFile(i);
    const EnvErrno nErr = m_pEnv->RemoveFile(sCut);
    if (nErr != kEnvOk)
      SetLastErrorDetails(eFailed, "FreeAllScannedPages Cut remove failed", "File:%s errno:%d", sCut.c_str(), nErr);
    (void)m_pEnv->RemoveFile(sFilenameTextFile(i));
    // Each removal is recorded at position 1, because once the earlier pages are gone, the next
    // page is the first of the stack.
    RecordRenumbering(SRenumbering::eRemove, 1, 0);
  }
  const bool bResult = EmptyDir("/scannedPages", eBaseAppPath);
  m_nAktPage = 0;
  m_nPages = 0;
  return bResult;
}
