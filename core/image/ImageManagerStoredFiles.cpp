// Stored-document files: their names, existence, opening, restoring, re-writing and deleting.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextResourcen.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

// Copies the text and its terminating zero into a buffer from malloc, which the caller releases
// with free; if malloc fails, the result is nullptr.
char* MallocText(const std::string& sText) {
  char* p = static_cast<char*>(malloc(sText.size() + 1));
  if (p) std::memcpy(p, sText.c_str(), sText.size() + 1);
  return p;
}

// Only the uppercase digits that "%X" produces pass, so "1a_2_3_4.DAT" is rejected.
bool IsUpperHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// "%X_%X_%X_%X.DAT": names from the host or another device become paths, so nothing else passes.
bool IsStoredDocumentName(const char* szName) {
  if (szName == nullptr) return false;
  const char* p = szName;
  // Four groups of 1 to 8 digits, with '_' between them and ".DAT" after the last group. For
  // example, "1A_2_FF_3.DAT" passes, but "1A_2_FF.DAT" fails in the fourth group because '.' is
  // not '_'.
  for (int nGroup = 0; nGroup < 4; ++nGroup) {
    // The post-increment consumes the separator, so the next group starts at the character after
    // it.
    if (nGroup > 0 && *p++ != '_') return false;
    int nDigits = 0;
    // Counting stops at nine digits, so a run of nine or more digits fails the check below without
    // reading past the group.
    while (IsUpperHex(*p) && nDigits < 9) {
      ++p;
      ++nDigits;
    }
    if (nDigits < 1 || nDigits > 8) return false;
  }
  // Nothing may follow ".DAT", so no path separator or trailing part can reach the path built from
  // the name.
  return std::strcmp(p, ".DAT") == 0;
}

}  // namespace

// An empty name gives an empty path. Callers read an empty path as "no file": RemoveIfExists skips
// it, and the loaders and ExistsFileLocalDocument do not open it.
std::string CImageManager::sDocumentPath(const char* szSubDir, const std::string& sName) const {
  return sName.empty() ? std::string() : sAppPath + szSubDir + "/" + sName;
}

// A folder that is already there counts as success. Any other error is reported through
// SetLastError with the full path and errno.
bool CImageManager::CreateDirOnDemand(const char* szSubDir) {
  const std::string sPath = sAppPath + szSubDir;
  const EnvErrno nErr = m_pEnv->CreateDir(sPath);
  if (nErr == kEnvOk || nErr == EEXIST) return true;
  return SetLastError(eFailed, "CreateDir %s failed. errno:%d", sPath.c_str(), nErr);
}

// The stored name comes from the document store. If there is no store connection, or the key has
// no name, the name is empty and so the path is empty too.
std::string CImageManager::sFilenameLocalStorage(uint32_t nAccessKey) {
  std::string sName;
  if (m_pDocLink == nullptr || !m_pDocLink->GetDocFilename(nAccessKey, sName)) sName.clear();
  const std::string sPath = sDocumentPath("/dokumentes", sName);
  Tracer().Write(100, "sFilenameLocalStorage %s", sPath.c_str());
  return sPath;
}

// This resolves the same store name as sFilenameLocalStorage, but under "/cloudUploadCache".
std::string CImageManager::sFilenameCloudUploadCache(uint32_t nAccessKey) {
  std::string sName;
  if (m_pDocLink == nullptr || !m_pDocLink->GetDocFilename(nAccessKey, sName)) sName.clear();
  const std::string sPath = sDocumentPath("/cloudUploadCache", sName);
  Tracer().Write(100, "sFilenameCloudCacheBuf %s", sPath.c_str());
  return sPath;
}

// The queue name does not depend on a store name. It joins the key and the current user device in
// uppercase hex, so key 26 on device 3 gives "1A_3.DAT". Forty bytes hold two 8-digit groups plus
// "_", ".DAT" and the terminator.
std::string CImageManager::sFilenameQueueCloudUploadCache(uint32_t nAccessKey) {
  if (m_pDocLink == nullptr) return {};
  char szName[40];
  snprintf(szName, sizeof(szName), "%X_%X.DAT", nAccessKey, m_pDocLink->nAktUserDevice());
  const std::string sPath = sDocumentPath("/queueCloudUploadCache", szName);
  Tracer().Write(100, "sFilenameCloudCache %s", sPath.c_str());
  return sPath;
}

std::string CImageManager::sFilenameTextLocalStorage(uint32_t nAccessKey) const {
  // This key is written in decimal, unlike the hex of the other names: key 26 gives "Text_26.DAT".
  return sAppPath + "/texte/Text_" + std::to_string(nAccessKey) + ".DAT";
}

// pbExisted must not be null. An empty path and a file that is not there both return true, with
// *pbExisted false. A size query that fails for a reason other than ENOENT is recorded, but the
// file is still treated as existing and the remove is still tried. Only a failed remove makes the
// result come from SetLastErrorDetails.
bool CImageManager::RemoveIfExists(const std::string& sPath, const char* szMessage, bool* pbExisted) {
  *pbExisted = false;
  if (sPath.empty()) return true;
  uint64_t nSize = 0;
  EnvErrno nErr = m_pEnv->GetFileSize(sPath, &nSize);
  if (nErr == ENOENT) return true;
  if (nErr != kEnvOk) SetLastError(eFailed, "VelunoraFileExists %s failed. errno:%d", sPath.c_str(), nErr);
  *pbExisted = true;
  nErr = m_pEnv->RemoveFile(sPath);
  if (nErr == kEnvOk) return true;
  return SetLastErrorDetails(eFailed, szMessage, "File:%s errno:%d", sPath.c_str(), nErr);
}

bool CImageManager::DeleteDocument(uint32_t nAccessKey) {
  Tracer().Write(41, "CImageManager::DeleteDocument %d", nAccessKey);
  if (m_pDocLink == nullptr) return SetLastError(eInvalidState, "DeleteDocument Dokumentablage nicht verbunden");
  // The history entries tell the other devices to remove the document: started only once the
  // files here are gone.
  auto startHistory = [&] {
    // The results of HistoryNew are not checked, so every path that reaches startHistory returns
    // true.
    m_pDocLink->HistoryNew(1, 2, nAccessKey);
    m_pDocLink->HistoryNew(0, 2, nAccessKey);
    return true;
  };
  const std::string sStamp = sFilenameDocStampFile(nAccessKey);
  // A stamp that cannot be removed is only recorded; the delete goes on.
  EnvErrno nErr = m_pEnv->RemoveFile(sStamp);
  if (nErr != kEnvOk && nErr != ENOENT)
    SetLastErrorDetails(eFailed, "DeleteDocument Stamp remove failed", "File:%s errno:%d", sStamp.c_str(), nErr);

  bool bExisted = false;
  if (!RemoveIfExists(sFilenameLocalStorage(nAccessKey), "DeleteDocument remove failed", &bExisted)) return false;
  // When the local copy existed and SyncMode is 0, no cloud marker is written. The history entries
  // are the last step.
  if (bExisted && DeviceConfigStorage().m_Configdata.SyncMode == 0) return startHistory();
  if (!RemoveIfExists(sFilenameCloudUploadCache(nAccessKey), "DeleteDocument remove failed", &bExisted)) return false;

  std::string sName;
  // The marker name replaces the last three characters of the store name, so "1A_2_3_4.DAT"
  // becomes "1A_2_3_4.DEL". A name shorter than three characters ends the delete before any marker
  // or history entry.
  if (!m_pDocLink->GetDocFilename(nAccessKey, sName) || sName.size() < 3) return false;
  const std::string sMarker = sDocumentPath("/cloudUploadCache", sName.substr(0, sName.size() - 3) + "DEL");
  Tracer().Write(41, "CImageManager::DeleteDocument sFilename:%s", sMarker.c_str());
  if (!CreateDirOnDemand("/cloudUploadCache")) return false;
  CSerializer marker(sMarker.c_str(), true, m_pEnv);
  if (!marker.OpenWrite(0))
    return SetLastErrorDetails(eFailed, "DeleteDocument Open UploadCache failed", "File:%s", sMarker.c_str());
  // The marker holds the store name of the deleted document. Abort on a failed write keeps a
  // partly written marker from appearing under the name.
  if (!marker.Write(sName.data(), static_cast<uint32_t>(sName.size()))) {
    marker.Abort();
    return SetLastErrorDetails(eFailed, "DeleteDocument write UploadCache failed", "File:%s", sMarker.c_str());
  }
  if (!marker.Close()) return SetLastError(eFailed, "DeleteDocument Close failed");
  return startHistory();
}

// Encodes the current m_Image as a JPEG at the configured quality and writes it to
// "/Documents/<n>.jpg", with n in decimal. The returned path comes from MallocText. An empty
// image, a failed encode, a caught exception or a failed write returns nullptr.
char* CImageManager::StoreFileLocalDocument(uint32_t n) {
  Tracer().Write(41, "StoreFileLocalDocument %d to local Dokumente ", n);
  const std::string sPath = sAppPath + "/Documents/" + std::to_string(n) + ".jpg";
  bool bWritten = false;
  if (CreateDirOnDemand("/Documents")) {
    std::vector<uint8_t> jpeg;
    try {
      // The image lock covers only the encode. The file write below runs after the guard has left
      // scope.
      CImageLockGuard lock(*this, "StoreFileLocalDocument");
      bWritten = !m_Image.empty() &&
                 cv::imencode(".jpg", m_Image, jpeg,
                              {cv::IMWRITE_JPEG_QUALITY, DeviceConfigStorage().m_Configdata.JPG_Quality});
    } catch (const cv::Exception& e) {
      SetLastError(eException, "StoreFileLocalDocument imencode %s", e.what());
    }
    // The write is tried only if the encode succeeded, because && stops at a false bWritten.
    bWritten = bWritten && m_pEnv->WriteBytesToFile(sPath, jpeg) == kEnvOk;
  }
  Tracer().Write(bWritten ? 41 : 3, "StoreFileLocalDocument Path:%s rc:%d", sPath.c_str(), bWritten);
  return bWritten ? MallocText(sPath) : nullptr;
}

bool CImageManager::LoadMemoryDocument(uint32_t nAccessKey, const uint8_t* pData, uint32_t nSize) {
  // The view switches to the current document before the open, so a failed open leaves that mode
  // set.
  SetModeScannedPages(eViewAktDoc);
  if (!m_AktDocument.OpenMemory(nAccessKey, pData, nSize)) {
    Tracer().Write(3, "!m_AktDocument.Open Memory returned false");
    SetLastError(m_AktDocument);
    return false;
  }
  Tracer().Write(41, "GotoPage alt:%d nach %d, EditMode:%d", m_nAktPage, 1, m_EditMode);
  // The dirty page is saved before GotoPage(1) moves away from the page being edited.
  SaveDirtyPage();
  if (!GotoPage(1, true)) return false;
  Tracer().Write(41, "CImageManager::LoadMemoryDocument successful");
  return true;
}

bool CImageManager::LoadFileLocalDocument(uint32_t nAccessKey) {
  Tracer().Write(41, "CImageManager::LoadFileLocalDocument %d", nAccessKey);
  SetModeScannedPages(eViewAktDoc);
  const std::string sLocal = sFilenameLocalStorage(nAccessKey);
  // bMissing starts true, so an empty local path falls through to the cloud cache, as a missing
  // file does. A local file that is present but will not open stops with eInvalidData, and the
  // cloud copy is not tried.
  bool bMissing = true;
  if (sLocal.empty() || !m_AktDocument.Open(nAccessKey, sLocal.c_str(), &bMissing)) {
    if (!bMissing)
      return SetLastError(eInvalidData, "LoadFileLocalDocument %s m_AktDocument.Open LocalStorage nAccessKey:%d returned false",
                          sLocal.c_str(), nAccessKey);
    const std::string sCloud = sFilenameCloudUploadCache(nAccessKey);
    if (sCloud.empty() || !m_AktDocument.Open(nAccessKey, sCloud.c_str(), &bMissing))
      return SetLastErrorDetails(eNotFound, "LoadFileLocalDocument: M\xFCsste in Cloud liegen",
                                 "%s m_AktDocument.Open CloudUploadCache nAccessKey:%d returned false", sCloud.c_str(),
                                 nAccessKey);
  }
  Tracer().Write(41, "GotoPage alt:%d nach %d, EditMode:%d", m_nAktPage, 1, m_EditMode);
  SaveDirtyPage();
  if (!GotoPage(1, true)) return false;
  Tracer().Write(41, "CImageManager::LoadFileLocalDocument %d successful", nAccessKey);
  return true;
}

// Returns 1 when the file is already there (nothing is written), 0 when it was written, and -1 on
// a bad name, missing data or any failure.
int CImageManager::RestoreFileLocalDocument(const char* szName, const uint8_t* pData, uint32_t nSize) {
  if (!IsStoredDocumentName(szName)) {
    SetLastError(eInvalidData, "RestoreFileLocalDocument ungueltiger Dateiname %s", szName ? szName : "");
    return -1;
  }
  const std::string sPath = sAppPath + "/dokumentes/" + szName;
  uint64_t nExisting = 0;
  const EnvErrno nErr = m_pEnv->GetFileSize(sPath, &nExisting);
  if (nErr == kEnvOk) {
    Tracer().Write(41, "RestoreFileLocalDocument %s File bereits vorhanden", sPath.c_str());
    return 1;
  }
  // Any error from the size query other than "not found" stops the restore, so a file that cannot
  // be reached is never overwritten.
  if (nErr != ENOENT) {
    SetLastError(eFailed, "RestoreFileLocalDocument %s existiert aber kann nicht zugegriffen werden. errno:%d ",
                 sPath.c_str(), nErr);
    return -1;
  }
  if (pData == nullptr || nSize == 0) {
    SetLastError(eInvalidData, "RestoreFileLocalDocument %s keine Daten", sPath.c_str());
    return -1;
  }
  // Through a temporary file: a write cut short never sits under the name as "already there".
  CSerializer writer(sPath.c_str(), true, m_pEnv);
  writer.SetClassName("RestoreFileLocalDocument");
  if (!writer.OpenWrite(0) || !writer.Write(pData, nSize)) {
    writer.Abort();
    SetLastError(writer);
    return -1;
  }
  if (!writer.Close()) {
    SetLastError(writer);
    return -1;
  }
  return 0;
}

// Returns a bit mask. 1 means the local copy opens and 8 means it is present but will not open. 2
// and 16 say the same for the cloud cache copy. 4 means the stamp can be opened for reading, and
// 32 means it exists but cannot be opened. For example, a good local copy and stamp with no cloud
// copy give 1|4 = 5. A missing file sets no bit.
uint32_t CImageManager::ExistsFileLocalDocument(uint32_t nAccessKey) {
  uint32_t nBits = 0;
  auto probeDocument = [&](const std::string& sPath, uint32_t nOk, uint32_t nBroken) {
    if (sPath.empty()) return;
    CDocumentContainer document(m_pEnv);
    bool bMissing = false;
    if (document.Open(nAccessKey, sPath.c_str(), &bMissing))
      nBits |= nOk;
    else if (!bMissing)
      nBits |= nBroken;
  };
  probeDocument(sFilenameLocalStorage(nAccessKey), 1, 8);
  probeDocument(sFilenameCloudUploadCache(nAccessKey), 2, 16);
  const std::string sStamp = sFilenameDocStampFile(nAccessKey);
  std::unique_ptr<CEnvFile> pFile;
  if (m_pEnv->OpenFile(sStamp, CEnv::enOpenMode::eRead, &pFile) == kEnvOk)
    nBits |= 4;
  else if (m_pEnv->FileExists(sStamp))
    nBits |= 32;
  return nBits;
}

// Writes the open m_AktDocument, not the file named by szOldName; that name only appears in traces
// and error texts. With DokumenteLocalApp set, the local copy is written first, and SyncMode 0
// stops there. Otherwise the copy goes to the cloud cache. A failure reports EIO as its errno.
bool CImageManager::CopyAndUploadOnly(uint32_t nAccessKey, const char* szOldName) {
  const DeviceConfig config = DeviceConfigStorage().m_Configdata;
  const char* szOld = szOldName ? szOldName : "";
  Tracer().Write(41, "CopyAndUploadOnly nAccessKey:%d, DokumenteLocalApp:%d, SyncMode:%d, sOldFilename:%s", nAccessKey,
                 config.DokumenteLocalApp, config.SyncMode, szOld);
  if (config.DokumenteLocalApp != 0) {
    const std::string sOld = sAppPath + "/dokumentes/" + szOld;
    const std::string sNew = sFilenameLocalStorage(nAccessKey);
    Tracer().Write(41, "CopyAndUploadOnly Rename %s->%s", sOld.c_str(), sNew.c_str());
    if (sNew.empty() || !m_AktDocument.WriteToFile(sNew.c_str()))
      return SetLastError(eNotMovedIntoPlace,
                          "CopyAndUploadOnly File %s kann nicht in %s umbenannt werden errno:%d. Alte Datei wird gel\xF6scht",
                          sOld.c_str(), sNew.c_str(), EIO);
    if (config.SyncMode == 0) return true;
  }
  const std::string sOld = sAppPath + "/dokumentes/" + szOld;
  const std::string sCloud = sFilenameCloudUploadCache(nAccessKey);
  Tracer().Write(41, "CopyAndUploadOnly Copy %s->%s", sOld.c_str(), sCloud.c_str());
  if (sCloud.empty() || !CreateDirOnDemand("/cloudUploadCache") || !m_AktDocument.WriteToFile(sCloud.c_str()))
    return SetLastError(eNotMovedIntoPlace,
                        "CopyAndUploadOnly To UploadCache File %s kann nicht in %s umbenannt werden errno:%d. Alte Datei wird gel\xF6scht",
                        sOld.c_str(), sCloud.c_str(), EIO);
  return true;
}

bool CImageManager::CopyAktDocument(CDocumentContainer& target, bool bLocked) {
  // The guard gets !bLocked, so the caller states whether it already holds the image lock.
  CImageLockGuard lock(*this, "CopyAktDocument", !bLocked);
  if (target.Copy(m_AktDocument)) return true;
  SetLastError(target);
  return false;
}

char* CImageManager::GetSubject(uint32_t nAccessKey) {
  Tracer().Write(41, "CImageManager::GetSubject m_EditMode:%d, nAccessKey:%d", m_EditMode, nAccessKey);
  // Key 0 while editing scanned pages, or no store connection, gives a MallocText copy of the
  // default title.
  if ((nAccessKey == 0 && m_EditMode == eEditScannedPages) || m_pDocLink == nullptr)
    return MallocText(TextResourcen().sTextBase(CTextResourcen::eTextDefaultTitle));
  // Outside that case, key 0 stands for the current document's key.
  return m_pDocLink->GetSubject(nAccessKey != 0 ? nAccessKey : nAktAccessKey());
}
