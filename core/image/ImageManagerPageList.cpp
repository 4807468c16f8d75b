// Page list operations: making room for a page, removing and moving pages, dropping pages without
// text, waiting for page texts, and placing page texts that arrive after a renumbering.
#include <cerrno>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/store/OCRTextePageBuilder.h"

namespace {

// Insert order: photo, cut file, thumbnail, text. Each page shifted up moves all four kinds before
// the next lower page moves.
constexpr CImageManager::enPageFileKind kInsertOrder[] = {CImageManager::ePagePhoto, CImageManager::ePageFile,
                                                          CImageManager::ePageStamp, CImageManager::ePageText};
// Order used when pages move down or are moved: photo, thumbnail, cut file, text.
constexpr CImageManager::enPageFileKind kShiftOrder[] = {CImageManager::ePagePhoto, CImageManager::ePageStamp,
                                                         CImageManager::ePageFile, CImageManager::ePageText};
// 99 polls of 50 ms wait about 4,950 ms; the trace after the loop reports 5000 ms and 100 tries.
constexpr int kOCRPolls = 99;
constexpr uint32_t kOCRPollMillis = 50;

}  // namespace

// OCR counts as active only when the configuration flag and both members are set.
bool CImageManager::bOCRActive() const {
  return DeviceConfigStorage().m_Configdata.bOCRAktiv != 0 && m_bOCRFunctional && m_bOCROption;
}

// Waits for the OCR text file of a page. It returns true at once when OCR is off or the file
// exists. It returns false without setting an error as soon as a text writer is waiting. Callers
// hold m_PageNumbersMutex, which WriteArrivedPageText needs.
bool CImageManager::WaitForOCR(const std::string& sPath) {
  if (!bOCRActive() || m_pEnv->FileExists(sPath)) return true;
  // A text that waits for the page-number lock is placed after the renumbering: no point waiting.
  if (m_nTextsWaiting.load() > 0) return false;
  const int64_t nStart = m_pEnv->MonotonicMicros();
  const int64_t nClockStart = m_pEnv->ProcessorMicros();
  for (int nTry = 1; nTry <= kOCRPolls; ++nTry) {
    m_pEnv->SleepMillis(kOCRPollMillis);
    if (m_nTextsWaiting.load() > 0) return false;
    if (m_pEnv->FileExists(sPath)) {
      Tracer().Write(11, "OCR slow %dms clock:%d. nRetries:%d %s", int((m_pEnv->MonotonicMicros() - nStart) / 1000),
                     int((m_pEnv->ProcessorMicros() - nClockStart) / 1000), nTry, sPath.c_str());
      return true;
    }
  }
  // After the last poll the call fails with an error naming the file.
  Tracer().Write(11, "OCR slow %dms clock:%d nRetries:%d %s", 5000,
                 int((m_pEnv->ProcessorMicros() - nClockStart) / 1000), 100, sPath.c_str());
  return SetLastErrorDetails(eFailed, "WaitForOCR OCR nicht gelesen", "File %s failed. errno:%d", sPath.c_str(),
                             ENOENT);
}

bool CImageManager::RenamePage(uint32_t nSrc, uint32_t nDest, enPageFileKind kind) {
  const std::string sSrc = sFilenameOfKind(kind, nSrc);
  const std::string sDest = sFilenameOfKind(kind, nDest);
  // A text file is renamed only when OCR is active and the text exists, after waiting if needed;
  // when the wait fails the text is skipped and the rename still counts as a success.
  if (kind == ePageText && (!bOCRActive() || !WaitForOCR(sSrc))) return true;
  const EnvErrno nErr = m_pEnv->RenameFile(sSrc, sDest);
  if (nErr == kEnvOk) return true;
  // A page may lack its photo (native documents), its thumbnail (not written yet) and, outside
  // the scan stack, the other files.
  if (kind == ePagePhoto || kind == ePageStamp || m_EditMode != eEditScannedPages) return true;
  return SetLastError(eFailed, "RenamePage rename %s-> %s failed. errno:%d", sSrc.c_str(), sDest.c_str(), nErr);
}

// Stops at the first failed kind; kinds renamed before it stay renamed.
bool CImageManager::ShiftPage(uint32_t nSrc, uint32_t nDest, const enPageFileKind* pOrder, int nKinds) {
  for (int i = 0; i < nKinds; ++i)
    if (!RenamePage(nSrc, nDest, pOrder[i])) return false;
  return true;
}

void CImageManager::RecordRenumbering(SRenumbering::enKind kind, uint32_t nA, uint32_t nB) {
  // The index of each entry is its generation, so entries are only ever appended.
  m_Renumberings.push_back({kind, nA, nB});
}

// Opens a gap in the page files for a new page and returns its number, or kInsertFailed. With 5
// pages and current page 3, insert mode 1 gives page 4 and moves pages 4 and 5 to 5 and 6. Any
// other mode gives page 3 and moves pages 3 to 5 up by one.
uint32_t CImageManager::MakeRoomForPage(const char* szTrace) {
  const uint8_t nInsertMode = DeviceConfigStorage().m_Configdata.EinfuegenModus;
  Tracer().Write(41, "%s nAktPage:%d, nPages:%d EinfuegenModus:%d", szTrace, m_nAktPage, m_nPages, nInsertMode);
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  if (nInsertMode == 1) {
    Tracer().Write(41, "Insert hinter Page %d nPages:%d", m_nAktPage, m_nPages);
    // When the current page is already past the last page it is kept, so the new page goes at that
    // position.
    if (m_nAktPage <= m_nPages)
      ++m_nAktPage;
    else
      Tracer().Write(41, "Insert hinter Page %d bereits hinter letzter Seite nPages:%d", m_nAktPage, m_nPages);
  } else if (m_nAktPage == 0) {
    m_nAktPage = 1;
  }
  const uint32_t nNew = m_nAktPage;
  // Both branches leave the current page at 1 or more, so nNew >= 1 and the descending unsigned
  // loop never wraps; moving the highest page first means no file is overwritten.
  if (m_nPages >= nNew) {
    Tracer().Write(41, "Seiten %d bis %d verschieben", nNew, m_nPages);
    for (uint32_t k = m_nPages; k >= nNew; --k)
      if (!ShiftPage(k, k + 1, kInsertOrder, 4)) return kInsertFailed;
  }
  // The insertion is recorded only after every shift succeeded; on failure some pages may already
  // be shifted.
  RecordRenumbering(SRenumbering::eInsert, nNew, 0);
  ++m_nPages;
  return nNew;
}

uint32_t CImageManager::InsertPageToStore() {
  const uint32_t nNew = MakeRoomForPage("InsertPageToStore");
  if (nNew != kInsertFailed) Tracer().Write(41, "InsertPageToStore Exit AktPage:%d, Pages:%d", m_nAktPage, m_nPages);
  return nNew;
}

std::string CImageManager::sNewFilenameOrgFile() {
  // An empty string signals that no room could be made; otherwise it is the photo path of the new
  // current page.
  if (MakeRoomForPage("Insert Page") == kInsertFailed) return {};
  Tracer().Write(41, "sNewFilenameOrgFile AktPage:%d, Pages:%d", m_nAktPage, m_nPages);
  return sFilenameOrgFile(m_nAktPage);
}

bool CImageManager::RemoveFileOf(const std::string& sPath, EnvErrno* pnErr) {
  *pnErr = m_pEnv->RemoveFile(sPath);
  return *pnErr == kEnvOk;
}

// Deletes page nPage (1 to m_nPages) and moves every later page down by one. The current page is
// then adjusted and reread, or the image is freed once no page is left. The dirty page is saved
// before anything is checked.
bool CImageManager::RemovePage(uint32_t nPage) {
  Tracer().Write(41, "RemovePage %d, m_nAktPage:%d, m_nPages:%d, EditMode:%d", nPage, m_nAktPage, m_nPages, m_EditMode);
  SaveDirtyPage();
  if (nPage > m_nPages)
    return SetLastError(eInvalidData, "RemovePage Page:%d > Pages:%d, EditMode:%d", nPage, m_nPages, m_EditMode);
  if (nPage == 0)
    return SetLastError(eInvalidData, "RemovePage Page:%d <= 0, Pages:%d, EditMode:%d", nPage, m_nPages, m_EditMode);
  {
    std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
    auto fail = [&](const std::string& sPath, EnvErrno nErr) {
      return SetLastError(eFailed, "RemovePage remove %s failed. errno:%d, Page:%d, Pages:%d, EditMode:%d",
                          sPath.c_str(), nErr, m_nAktPage, m_nPages, m_EditMode);
    };
    EnvErrno nErr = 0;
    const std::string sPhoto = sFilenameOfKind(ePagePhoto, nPage);
    // A missing photo is an error only in the scan stack; the cut file must always be removed.
    if (!RemoveFileOf(sPhoto, &nErr) && m_EditMode == eEditScannedPages) return fail(sPhoto, nErr);
    const std::string sCut = sFilenameOfKind(ePageFile, nPage);
    if (!RemoveFileOf(sCut, &nErr)) return fail(sCut, nErr);
    // The thumbnail goes too, so that no stale one is left behind the last page.
    (void)m_pEnv->RemoveFile(sFilenameOfKind(ePageStamp, nPage));
    const std::string sText = sFilenameOfKind(ePageText, nPage);
    // The text is removed only when OCR is active, the wait succeeded and the file exists.
    if (bOCRActive() && WaitForOCR(sText) && m_pEnv->FileExists(sText) && !RemoveFileOf(sText, &nErr))
      return fail(sText, nErr);
    // Recorded before the shifts, so an arriving text for nPage is dropped and texts for later
    // pages land one number lower.
    RecordRenumbering(SRenumbering::eRemove, nPage, 0);
    for (uint32_t k = nPage; k < m_nPages; ++k)
      if (!ShiftPage(k + 1, k, kShiftOrder, 4)) return false;
    --m_nPages;
    m_bAktDocChanged = true;
  }
  // With 5 pages and page 3 removed: current page 4 becomes 3, the same page renumbered. Current
  // page 3 stays 3 and shows the old page 4. Removing the only page leaves 0, so the image is
  // freed.
  bool bResult = true;
  uint32_t c = m_nAktPage;
  if (!(c < nPage && c <= m_nPages)) {
    if (c > m_nPages || c > nPage) --c;
    m_nAktPage = c;
    bResult = c != 0 ? ReadAktPage(false, false) : Free();
  }
  Tracer().Write(41, "RemovePage EXIT OK %d, m_nAktPage:%d, m_nPages:%d, EditMode:%d", nPage, m_nAktPage, m_nPages,
                 m_EditMode);
  if (m_pStoreLink) m_pStoreLink->AddDocuFileInfo(CImageStoreLink::eSeiteGeloescht, nPage, 0);
  return bResult;
}

// Moves a page by parking it at kParkingPage, shifting the pages in between by one, and then
// placing it at nDest. Moving 2 to 5 turns pages 3, 4 and 5 into 2, 3 and 4, and the parked page
// becomes 5.
bool CImageManager::MovePage(uint32_t nSrc, uint32_t nDest) {
  Tracer().Write(41, "MovePage %d->%d EditMode:%d", nSrc, nDest, m_EditMode);
  SaveDirtyPage();
  if (nSrc == 0 || nSrc > m_nPages)
    return SetLastError(eInvalidState, "MovePage nSrcPage:%d ungueltig. nPages:%d, EditMode:%d", nSrc, m_nPages,
                        m_EditMode);
  if (nDest == 0 || nDest > m_nPages)
    return SetLastError(eInvalidState, "MovePage nDestPage:%d ungueltig. nSrcPage%d, nPages:%d, EditMode:%d", nDest,
                        nSrc, m_nPages, m_EditMode);
  if (nSrc == nDest)
    return SetLastError(eInvalidState, "MovePage nSrcPage:%d == nDestPage:%d, EditMode:%d", nSrc, nSrc, m_EditMode);
  {
    std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
    RecordRenumbering(SRenumbering::eMove, nSrc, nDest);
    if (!ShiftPage(nSrc, kParkingPage, kShiftOrder, 4)) return false;
    if (nSrc < nDest) {
      for (uint32_t k = nSrc; k < nDest; ++k)
        if (!ShiftPage(k + 1, k, kShiftOrder, 4)) return false;
    } else {
      for (uint32_t k = nSrc; k > nDest; --k)
        if (!ShiftPage(k - 1, k, kShiftOrder, 4)) return false;
    }
    if (!ShiftPage(kParkingPage, nDest, kShiftOrder, 4)) return false;
    m_bAktDocChanged = true;
  }
  Tracer().Write(41, "MovePage EXIT OK %d->%d EditMode:%d", nSrc, nDest, m_EditMode);
  if (m_pStoreLink) m_pStoreLink->AddDocuFileInfo(CImageStoreLink::eSeiteVerschoben, nSrc, nDest);
  return true;
}

// Drops pages whose OCR text is empty and closes the gaps, with s reading and t writing. It
// returns 0 on error, 1 when nothing changed or there are no pages, and 2 when pages were removed.
// For pages 1 to 4 with page 2 empty, 3 and 4 move to 2 and 3, leaving 3 pages.
int CImageManager::RemoveEmptyPages() {
  Tracer().Write(41, "RemoveEmptyPages Start %d", m_nPages);
  SaveDirtyPage();
  uint32_t r = m_nPages;
  if (r == 0) return 1;
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  const bool bTexts = bOCRActive();
  uint32_t t = 1;
  for (uint32_t s = 1; s <= m_nPages; ++s) {
    const std::string sText = sFilenameOfKind(ePageText, s);
    COCRTextePageBuilder text(m_pEnv);
    // Without active OCR, or with no text file, no page counts as empty.
    const bool bEmpty = bTexts && m_pEnv->FileExists(sText) && text.IsEmpty(sText.c_str());
    if (!bEmpty) {
      if (s > t && !ShiftPage(s, t, kShiftOrder, 4)) return 0;
      ++t;
      continue;
    }
    for (enPageFileKind kind : {ePagePhoto, ePageFile, ePageStamp}) {
      const std::string sPath = sFilenameOfKind(kind, s);
      EnvErrno nErr = 0;
      // A failed removal is tolerated for photos outside the scan stack and for a thumbnail that
      // is missing (ENOENT) or outside the scan stack; a cut file that cannot be removed always
      // stops the pass.
      if (!RemoveFileOf(sPath, &nErr) && (kind == ePageFile || m_EditMode == eEditScannedPages) &&
          !(kind == ePageStamp && nErr == ENOENT)) {
        SetLastError(eFailed, "RemoveEmptyPages RemovePage remove %s failed. errno:%d, Page:%d, Pages:%d, EditMode:%d",
                     sPath.c_str(), nErr, s, m_nPages, m_EditMode);
        return 0;
      }
    }
    EnvErrno nErr = 0;
    if (!RemoveFileOf(sText, &nErr)) {
      SetLastError(eFailed, "RemoveEmptyPages RemovePage remove %s failed. errno:%d, Page:%d, Pages:%d, EditMode:%d",
                   sText.c_str(), nErr, m_nAktPage, m_nPages, m_EditMode);
      return 0;
    }
    // Recorded as t: after the earlier removal entries, that is the number this page carries in
    // the renumbering sequence.
    RecordRenumbering(SRenumbering::eRemove, t, 0);
    // The current page steps back only when it equals r, the count before this removal, and is at
    // least 2.
    if (m_nAktPage == r && m_nAktPage >= 2) {
      Tracer().Write(41, "RemoveEmptyPages Removed Pages is last and akt page, go one page back ");
      --m_nAktPage;
    }
    --r;
  }
  if (r == m_nPages) return 1;
  m_nPages = r;
  return 2;
}

// A caller notes this generation when it requests a page text and hands it back to
// WriteArrivedPageText.
uint64_t CImageManager::nPageGeneration() {
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  return m_Renumberings.size();
}

bool CImageManager::WriteArrivedPageText(uint32_t nPage, uint64_t nGeneration, COCRTextePageBuilder& builder) {
  // The counter goes up before the lock is awaited, so a WaitForOCR polling under the lock gives
  // up and frees it.
  ++m_nTextsWaiting;
  std::lock_guard<std::mutex> numbers(m_PageNumbersMutex);
  --m_nTextsWaiting;
  // Follow the page through every renumbering since its text was requested.
  for (size_t i = nGeneration; i < m_Renumberings.size() && nPage != 0; ++i) {
    const SRenumbering& step = m_Renumberings[i];
    switch (step.kind) {
      case SRenumbering::eInsert:
        // A text for page 3 moves to page 4 after an insertion at 2.
        if (nPage >= step.nA) ++nPage;
        break;
      case SRenumbering::eRemove:
        // The removed page maps to 0, which ends the loop; pages above it drop by one.
        nPage = nPage == step.nA ? 0 : nPage > step.nA ? nPage - 1 : nPage;
        break;
      case SRenumbering::eMove:
        // Moving 2 to 5 maps 2 to 5 and 3 to 5 onto 2 to 4; moving 5 to 2 maps 2 to 4 onto 3 to 5.
        if (nPage == step.nA)
          nPage = step.nB;
        else if (step.nA < step.nB && nPage > step.nA && nPage <= step.nB)
          --nPage;
        else if (step.nA > step.nB && nPage >= step.nB && nPage < step.nA)
          ++nPage;
        break;
    }
  }
  // A text whose page was removed is not written.
  if (nPage == 0)
    return SetLastError(eNotFound, "WriteArrivedPageText Seite entfernt. Generation:%llu",
                        (unsigned long long)nGeneration);
  // Written while the lock is still held, so the mapped number cannot change before the file
  // exists.
  if (!builder.WriteOCRFile(sFilenameOfKind(ePageText, nPage).c_str())) return SetLastError(builder);
  return true;
}
