// Building a stored document from the page stack.
//
// Order of the steps: every file is complete on disk before the store names it, and the store
// commits (the new revision of mode 1, the saved row and history entry of modes 0 and 3) before
// the page stack is freed. A failure before the commit removes what the build wrote, so the next
// document under the same key finds neither files nor index words, and leaves the stack as it was.
#include <algorithm>
#include <cerrno>
#include <vector>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"

namespace {

constexpr uint32_t kHistoryDocuFile = 0;
constexpr uint32_t kHistoryAdd = 0;
constexpr uint8_t kQueueDokument = 4;

}  // namespace

struct CImageManager::SBuildFiles {
  std::vector<std::string> documents;  // container files written
  bool bStampMoved = false;            // page 1's thumbnail became the document's
  bool bWordsAdded = false;            // the key's words went into the index
  std::string sTextFile;               // the stored page-text file
};

bool CImageManager::BuildDokument(const uint32_t* pPages, uint32_t nPages, uint32_t nAccessKey, bool bToQueue,
                                  int32_t nUpdateMode, uint32_t nQueueEntry, bool bNoPublicCopy) {
  const DeviceConfig config = DeviceConfigStorage().m_Configdata;
  Tracer().Write(41,
                 "BuildDokument nPages:%d, AccessKey:%d, m_nPages:%d, bToQueue:%d, UpdateMode:%d, SyncMode:%d, "
                 "DokumenteLocalApp:%d ",
                 nPages, nAccessKey, m_nPages, bToQueue, nUpdateMode, config.SyncMode, config.DokumenteLocalApp);
  SaveDirtyPage();
  if (m_pDocLink == nullptr) return SetLastError(eInvalidState, "BuildDokument Dokumentablage nicht verbunden");
  if (m_nPages == 0) return SetLastError(eFailed, "BuildDokument keine Seiten verfuegbar");

  std::vector<uint32_t> pages(m_nPages);
  for (uint32_t n = 1; n <= m_nPages; ++n) pages[n - 1] = n;
  if (pPages != nullptr && nPages != 0) {
    std::vector<uint32_t> given(pPages, pPages + nPages);
    std::vector<uint32_t> sorted = given;
    std::sort(sorted.begin(), sorted.end());
    // Every page once: a page left out or named twice would be lost when the stack is freed.
    if (sorted != pages)
      return SetLastErrorDetails(eFailed, "BuildDokument zur Zeit koennen nur alle Seiten auf einmal abgelegt werden",
                                 "nPages:%d != m_nPages:%d", nPages, m_nPages);
    pages = given;
  }
  const uint32_t nCount = static_cast<uint32_t>(pages.size());
  const bool bCommitsRow = nUpdateMode == eDocNew || nUpdateMode == eDocFromInQueue;
  const bool bNewRevision = nUpdateMode == eDocNewRevision;

  // Mode 1 writes under the name of the coming revision and keeps the old file until the end.
  std::string sOldLocal;
  std::string sName;
  if (bNewRevision) {
    sOldLocal = sFilenameLocalStorage(nAccessKey);
    if (!m_pDocLink->GetNextDocFilename(nAccessKey, sName)) sName.clear();
  } else if (!m_pDocLink->GetDocFilename(nAccessKey, sName)) {
    sName.clear();
  }
  if (sName.empty()) return SetLastError(eNotFound, "BuildDokument AccessKey:%d kein Dateiname", nAccessKey);
  const char* szTargetDir = bToQueue ? "/queueCloudUploadCache" : config.DokumenteLocalApp ? "/dokumentes"
                                                                                          : "/cloudUploadCache";
  const std::string sTarget = bToQueue ? sFilenameQueueCloudUploadCache(nAccessKey) : sDocumentPath(szTargetDir, sName);
  if (sTarget.empty() || !CreateDirOnDemand(szTargetDir)) return false;

  CDocumentContainer document(m_pEnv);
  if (!AddPagesToContainer(document, pages)) return false;
  const bool bNative = document.AktDocFormat() == eDocumentTypePDF;

  SBuildFiles files;
  auto fail = [&](bool bRollBack) {
    if (bRollBack) RollBackBuild(nAccessKey, files);
    return false;
  };
  Tracer().Write(100, "BuildDoku:: 4");
  if (!document.WriteToFile(sTarget.c_str())) {
    SetLastError(document);
    return false;
  }
  files.documents.push_back(sTarget);
  if (!bToQueue && config.SyncMode != 0 && config.DokumenteLocalApp != 0) {
    const std::string sCloud = sDocumentPath("/cloudUploadCache", sName);
    if (!CreateDirOnDemand("/cloudUploadCache")) return fail(true);
    if (!document.WriteToFile(sCloud.c_str())) {
      SetLastError(document);
      return fail(true);
    }
    files.documents.push_back(sCloud);
  }
  if (bNewRevision) {
    // The new file is complete: now the row may name it.
    if (!m_pDocLink->UpdateDocOnly(nAccessKey, static_cast<uint16_t>(nCount))) {
      SetLastError(eFailed, "BuildDokument UpdateDocOnly AccessKey:%d failed", nAccessKey);
      return fail(true);
    }
  }
  // Files of mode 1 now belong to the row; those of modes 0 and 3 until their commit below.
  const bool bRollBackLater = bCommitsRow;

  if (!bToQueue) {
    if (!CopyPageStampToDoc(nAccessKey, !bCommitsRow)) return fail(bRollBackLater);
    files.bStampMoved = true;
    if (bOCRActive() && !WriteStoredTexts(nAccessKey, pages, !bCommitsRow, files)) return fail(bRollBackLater);
  }
  if (nCount != m_nPages) {
    SetLastErrorDetails(eFailed, "BuildDokument zur Zeit koennen nur alle Seiten auf einmal abgelegt werden",
                        "nPages:%d != m_nPages:%d", nCount, m_nPages);
    return fail(bRollBackLater);
  }
  if (bCommitsRow) {
    if (!m_pDocLink->HistoryNew(kHistoryDocuFile, kHistoryAdd, nAccessKey)) {
      SetLastError(eFailed, "BuildDokument HistroyLogger new failed");
      return fail(true);
    }
    if (bToQueue) m_pDocLink->HistoryAddDocuFileInfo(kQueueDokument, 0, document.nPages());
    const bool bCommitted =
        nUpdateMode == eDocFromInQueue ? m_pDocLink->InQueueRemove(nQueueEntry, nAccessKey) : m_pDocLink->Save();
    if (!bCommitted) {
      SetLastError(eFailed, "BuildDokument %s AccessKey:%d failed",
                   nUpdateMode == eDocFromInQueue ? "InQueueRemove" : "Save", nAccessKey);
      return fail(true);
    }
  }

  FreeBuiltPages(pages, bNative, nUpdateMode, bToQueue);
  m_nAktPage = 0;
  m_nPages = 0;

  if (bNewRevision && config.DokumenteLocalApp != 0 && !sOldLocal.empty() && sOldLocal != sTarget) {
    const EnvErrno nErr = m_pEnv->RemoveFile(sOldLocal);
    if (nErr != kEnvOk && nErr != ENOENT)
      return SetLastErrorDetails(eFailed, "BuildDokument remove Old File failed", "%s errno:%d", sOldLocal.c_str(),
                                 nErr);
  }
  if (!bToQueue && !bNoPublicCopy && config.DokumenteLocalPublic != 0 && !WritePublicCopy(nAccessKey, document))
    return false;
  Tracer().Write(41, "BuildDokument Exit OK Pages:%d nAccessKey:%d", document.nPages(), nAccessKey);
  return true;
}

bool CImageManager::AddPagesToContainer(CDocumentContainer& document, const std::vector<uint32_t>& pages) {
  const bool bTexts = bOCRActive();
  bool bNativeSeen = false;
  for (uint32_t nPage : pages) {
    std::string sText;
    if (bTexts) {
      sText = sFilenameTextFile(nPage);
      // A text that never arrives: the page goes in without one.
      if (!WaitForOCR(sText) || !m_pEnv->FileExists(sText)) sText.clear();
    }
    // A native PDF travels in the first page; later pages carry their texts only.
    const std::string sPageFile = bNativeSeen ? std::string() : sFilenameOrgCutFile(nPage);
    if (!document.AddPage(sPageFile.c_str(), sText.c_str())) {
      SetLastError(document);
      return false;
    }
    if (document.AktDocFormat() == eDocumentTypePDF) bNativeSeen = true;
  }
  return true;
}

bool CImageManager::WriteStoredTexts(uint32_t nAccessKey, const std::vector<uint32_t>& pages, bool bReplaceWords,
                                     SBuildFiles& files) {
  if (bReplaceWords) m_pDocLink->FulltextRemove(nAccessKey);
  if (!CreateDirOnDemand("/texte")) return false;
  const std::string sPath = sFilenameTextLocalStorage(nAccessKey);
  // Safe save: a failed build must not leave a cut text file under the key.
  CSerializer text(sPath.c_str(), true, m_pEnv);
  if (!text.OpenWrite(0)) return SetLastError(text);
  if (!text.Write(static_cast<uint32_t>(pages.size()))) {
    text.Abort();
    return SetLastError(eFailed, "BuildDokument Write Textfile nPages failed");
  }
  files.bWordsAdded = true;
  // A page whose text is unreadable adds no record; its result is therefore not examined.
  for (uint32_t nPage : pages) m_pDocLink->FulltextAddPage(nAccessKey, sFilenameTextFile(nPage).c_str(), text);
  if (!m_pDocLink->FulltextCloseDoc()) {
    text.Abort();
    return SetLastError(eFailed, "BuildDokument Volltext CloseDoc AccessKey:%d failed", nAccessKey);
  }
  if (!text.Close()) {
    SetLastError(text);
    return SetLastError(eFailed, "BuildDokument TextFile.Close failed");
  }
  files.sTextFile = sPath;
  return true;
}

void CImageManager::RollBackBuild(uint32_t nAccessKey, const SBuildFiles& files) {
  Tracer().Write(11, "BuildDokument AccessKey:%d wird zurueckgenommen", nAccessKey);
  for (const std::string& sPath : files.documents) (void)m_pEnv->RemoveFile(sPath);
  if (files.bStampMoved) (void)m_pEnv->RenameFile(sFilenameDocStampFile(nAccessKey), sFilenameStampFile(1));
  if (!files.sTextFile.empty()) (void)m_pEnv->RemoveFile(files.sTextFile);
  if (files.bWordsAdded) {
    m_pDocLink->FulltextRemove(nAccessKey);
    m_pDocLink->FulltextCloseDoc();
  }
}

void CImageManager::FreeBuiltPages(const std::vector<uint32_t>& pages, bool bNative, int32_t nUpdateMode,
                                   bool bToQueue) {
  const uint32_t nCount = static_cast<uint32_t>(pages.size());
  for (uint32_t n = nCount; n >= 1; --n) {
    EnvErrno nErr = m_pEnv->RemoveFile(sFilenameOrgFile(n));
    if (nErr != kEnvOk && nErr != ENOENT && nUpdateMode == eDocNew && !bNative)
      SetLastErrorDetails(eFailed, "BuildDokument FreeOrgFile remove failed", "%s errno:%d",
                          sFilenameOrgFile(n).c_str(), nErr);
    nErr = m_pEnv->RemoveFile(sFilenameOrgCutFile(n));
    if (nErr != kEnvOk && !(bNative && n > 1))
      SetLastErrorDetails(eFailed, "BuildDokument FreeCutOrgFile remove failed.", "%s errno:%d",
                          sFilenameOrgCutFile(n).c_str(), nErr);
    // Page 1's thumbnail became the document's, unless the document went to the queue.
    if (n != 1 || bToQueue) {
      nErr = m_pEnv->RemoveFile(sFilenameStampFile(n));
      if (nErr != kEnvOk && nErr != ENOENT)
        SetLastErrorDetails(eFailed, "BuildDokument FreePageStampFile remove failed.", "%s errno:%d",
                            sFilenameStampFile(n).c_str(), nErr);
    }
    // The page texts are in the stored text file now (or were never made).
    nErr = m_pEnv->RemoveFile(sFilenameTextFile(n));
    if (nErr != kEnvOk && nErr != ENOENT)
      SetLastErrorDetails(eFailed, "BuildDokument Textfile remove failed.", "%s errno:%d",
                          sFilenameTextFile(n).c_str(), nErr);
  }
}

bool CImageManager::WritePublicCopy(uint32_t nAccessKey, CDocumentContainer& document) {
  std::string sName;
  if (!m_pDocLink->PublicFilename(nAccessKey, sName, 256) || sName.empty())
    return SetLastError(eFailed, "BuildDokument WritePDF PublicFilename AccessKey:%d failed", nAccessKey);
  const bool bCreated = !IsFolder(sPublicPath);
  if (bCreated && !CreateDir(sPublicPath.c_str(), eBaseAbsolute, false))
    return SetLastError(eFailed, "BuildDokument WritePDF BuildUniqueFilename CreatePublicPathOnDemand failed");
  char szPath[256] = {};
  const std::string sBase = sPublicPath + "/" + sName;
  if (sBase.size() >= sizeof(szPath)) return SetLastError(eFailed, "BuildDokument WritePDF BuildUniqueFilename failed");
  sBase.copy(szPath, sBase.size());
  if (!BuildUniqueFilename(szPath, sizeof(szPath), ".pdf"))
    return SetLastError(eFailed, "BuildDokument WritePDF BuildUniqueFilename failed");
  if (!DocumentToPDF(document, nAccessKey, szPath, DeviceConfigStorage().m_Configdata.PublicPageFormat, false, "", 0, 0))
    return SetLastError(eFailed, "BuildDokument WritePDF failed");
  if (bCreated)
    SetLastErrorDetails(ePublicFolderRecreated, "BuildDokument WritePDF PublicFolder neu angelegt.", "%s",
                        sPublicPath.c_str());
  return true;
}
