// The data folder: installation, the check and repair of the working folders, emptying, counting
// and copying folders. None of these operations removes a folder.
#include <cerrno>
#include <cstring>

#include "core/foundation/Env.h"
#include "core/foundation/Serializer.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageManager.h"
#include "core/store/StatusData.h"

namespace {

// Windows-1252, written raw: no length, no terminator.
constexpr char kMarkerText[] = "Darf nicht gel\xF6scht werden sonst l\xF6schen Tools zum Aufr\xE4umen das Verzeichnis";

// The working folders every installation has, in the order they are made.
struct SWorkingFolder {
  const char* szName;
  // Root the name is appended to; only /Temp lives under the internal app path.
  CImageManager::enBaseDir base;
};
// Install walks this table front to back and stops at the first folder it cannot make, so the
// later entries are then left missing.
constexpr SWorkingFolder kInstallFolders[] = {
    {"/Temp", CImageManager::eBaseInternalAppPath}, {"/scannedPages", CImageManager::eBaseAppPath},
    {"/docStamps", CImageManager::eBaseAppPath},    {"/aktDokuPages", CImageManager::eBaseAppPath},
    {"/dokumentes", CImageManager::eBaseAppPath},   {"/texte", CImageManager::eBaseAppPath},
};

// CheckInstall counts each of these under the given root. /database is listed here but Install
// never makes it.
constexpr const char* kCheckedFolders[] = {"/database",     "/dokumentes",   "/texte", "/docStamps",
                                           "/scannedPages", "/aktDokuPages", "/Temp"};

}  // namespace

// A null szSubDir counts as empty. eBaseAbsolute uses the sub-path alone, cut to 255 characters,
// and any other base falls back to sAppPath.
std::string CImageManager::sFolderPath(const char* szSubDir, enBaseDir base) const {
  const std::string sSub = szSubDir ? szSubDir : "";
  if (base == eBaseInternalAppPath) return sInternalAppPath + sSub;
  if (base == eBaseAbsolute) return sSub.substr(0, 255);
  return sAppPath + sSub;
}

// A path counts as a folder exactly when ListDir succeeds on it; the listed names are thrown away.
bool CImageManager::IsFolder(const std::string& sPath) {
  std::vector<std::string> names;
  return m_pEnv->ListDir(sPath, &names) == kEnvOk;
}

// EmptyDir and CountDir skip this file by name. On a failed open or write the writer is aborted
// and false comes back; otherwise Close decides the result.
bool CImageManager::WriteMarker(const std::string& sFolder) {
  const std::string sPath = sFolder + "/" + kMarkerFile;
  CSerializer writer(sPath.c_str(), false, m_pEnv);
  // sizeof counts the array's closing zero, so one byte less writes the text alone.
  if (!writer.OpenWrite(0) || !writer.Write(kMarkerText, sizeof kMarkerText - 1)) {
    writer.Abort();
    return false;
  }
  return writer.Close();
}

// An existing folder is not an error: it is emptied of its plain files through EmptyDir and then
// treated as made. Only other errno values fail, and a failed marker write does not change the
// result.
bool CImageManager::CreateDir(const char* szSubDir, enBaseDir base, bool bWriteMarker) {
  const std::string sPath = sFolderPath(szSubDir, base);
  // Private to the user: the folders hold page images and texts, unencrypted.
  const EnvErrno nErr = m_pEnv->CreateDir(sPath);
  if (nErr == kEnvOk) {
    Tracer().Write(21, "CImageManager::Create Verzeichnis angelegt  %s", sPath.c_str());
  } else if (nErr == EEXIST) {
    Tracer().Write(21, "CImageManager::Create Verzeichnis bereits vorhanden  %s", sPath.c_str());
    // EmptyDir's result is not checked. It refuses eBaseAbsolute without removing anything, so an
    // existing absolute folder keeps its files and CreateDir still reports success.
    EmptyDir(szSubDir, base);
  } else {
    return SetLastError(eFailed, "CreateDir %s failed. errno:%d", sPath.c_str(), nErr);
  }
  if (bWriteMarker) WriteMarker(sPath);
  return true;
}

// Removes only the plain files directly in one folder. Subfolders with their contents stay, and so
// does the marker file. Only the two app-relative bases are accepted.
bool CImageManager::EmptyDir(const char* szSubDir, enBaseDir base) {
  if (base != eBaseAppPath && base != eBaseInternalAppPath)
    return SetLastErrorDetails(eInvalidState, "EmptyDir baseDir ungueltig", "sSubDir:%s baseDir:%d ungueltig",
                               szSubDir ? szSubDir : "", base);
  std::string sPath = sFolderPath(szSubDir, base);
  if (!sPath.empty() && sPath.back() == '/') sPath.pop_back();
  std::vector<std::string> names;
  const EnvErrno nErr = m_pEnv->ListDir(sPath, &names);
  if (nErr != kEnvOk) return SetLastError(eFailed, "EmptyDir opendir %s failed. Errno:%d", sPath.c_str(), nErr);
  bool bResult = true;
  for (const std::string& sName : names) {
    const std::string sFile = sPath + "/" + sName;
    if (IsFolder(sFile)) continue;
    if (VelunoraStringIsEqual(sName.c_str(), kMarkerFile)) {
      Tracer().Write(21, "CImageManager::EmptyDir NotToDelete File found %s ", sFile.c_str());
      continue;
    }
    const EnvErrno nRemoveErr = m_pEnv->RemoveFile(sFile);
    if (nRemoveErr != kEnvOk) {
      // A file that cannot be removed is recorded and the loop goes on with the rest; the result
      // then becomes whatever SetLastError returned.
      bResult = SetLastError(eFailed, "EmptyDir remove %s failed. errno:%d", sFile.c_str(), nRemoveErr);
      continue;
    }
    Tracer().Write(21, "CImageManager::EmptyDir File geloescht %s ", sFile.c_str());
  }
  return bResult;
}

// Existing folders only gain a missing marker and are not emptied; missing ones are made with
// their marker.
bool CImageManager::Install() {
  // Only missing folders are made: an existing installation keeps its documents, texts and
  // thumbnails when one of its folders was lost.
  for (const SWorkingFolder& folder : kInstallFolders) {
    const std::string sPath = sFolderPath(folder.szName, folder.base);
    if (IsFolder(sPath)) {
      if (!m_pEnv->FileExists(sPath + "/" + kMarkerFile)) WriteMarker(sPath);
      continue;
    }
    if (!CreateDir(folder.szName, folder.base, true)) return false;
  }
  // The scan stack is counted, not dropped: a repeated installation keeps the pages of a scan.
  bIsScanCacheInit = false;
  LoadScannedImages(eEditScannedPages);
  Tracer().Write(21, "CImageManager::Install OK");
  return true;
}

// Install never makes the database folder, so its absence marks an installation that was never set
// up.
bool CImageManager::IsNewInstalled() { return !IsFolder(sAppPath + "/database"); }

bool CImageManager::CreateTempDirIfNotExists(const char* szSubDir, bool bCreateFileAlways, enBaseDir base) {
  const std::string sPath = sFolderPath(szSubDir, base);
  if (!IsFolder(sPath)) {
    const bool bCreated = CreateDir(szSubDir, base, true);
    // Recorded even when making the folder worked, so a caller can see that a folder had gone
    // missing; rc tells whether it was made.
    SetLastError(eFolderRecreated, "Missing Folder %s angelegt rc:%d. %s", szSubDir ? szSubDir : "", bCreated ? 1 : 0,
                 sPath.c_str());
    return bCreated;
  }
  if (bCreateFileAlways && !m_pEnv->FileExists(sPath + "/" + kMarkerFile) && !WriteMarker(sPath))
    return SetLastError(eFolderRecreated, "CreateTempDirIfNotExists %s OpenWrite %s failed", szSubDir ? szSubDir : "",
                        (sPath + "/" + kMarkerFile).c_str());
  return true;
}

bool CImageManager::CheckAndRecreateFolders(bool bCreateFileAlways) {
  Tracer().Write(21, "CImageManager::CheckAndRecreateFolders bCreateFileAlways %d", bCreateFileAlways);
  // Each check is the left operand of &&, so it still runs after an earlier one failed, and any
  // failure makes the result false. /texte is not checked here.
  bool bResult = CreateTempDirIfNotExists("/scannedPages", bCreateFileAlways, eBaseAppPath);
  bResult = CreateTempDirIfNotExists("/aktDokuPages", bCreateFileAlways, eBaseAppPath) && bResult;
  bResult = CreateTempDirIfNotExists("/Temp", bCreateFileAlways, eBaseInternalAppPath) && bResult;
  // The document and thumbnail folders are checked only on a full check, and always with their
  // marker.
  if (bCreateFileAlways) {
    bResult = CreateTempDirIfNotExists("/dokumentes", true, eBaseAppPath) && bResult;
    bResult = CreateTempDirIfNotExists("/docStamps", true, eBaseAppPath) && bResult;
  }
  return bResult;
}

// With nLocalPublic zero nothing is done. Otherwise the public folder is made at its absolute path
// without a marker.
bool CImageManager::CreatePublicPathOnDemand(int nLocalPublic) {
  Tracer().Write(21, "CreatePublicPathOnDemand DokumenteLocalPublic:%d, %s", nLocalPublic, sPublicPath.c_str());
  if (nLocalPublic == 0) return true;
  if (!CreateDir(sPublicPath.c_str(), eBaseAbsolute, false))
    return SetLastError(eFailed, "CImageManager::CreatePublicPathOnDemand failed");
  return true;
}

bool CImageManager::Status(StatusData* pStatus, int nFlag) {
  if (pStatus == nullptr || nFlag == 0) return true;
  // Count failures are not passed on; the counts of a folder that cannot be listed stay zero.
  CountDir("/dokumentes", &pStatus->nDocFiles, &pStatus->nkBDocuments, false, false);
  CountDir("/docStamps", &pStatus->nThumbnailFiles, &pStatus->nkBThumbnails, false, false);
  return true;
}

// Counts the plain files directly in the folder, skipping subfolders and the marker, and sums
// their sizes in kB.
bool CImageManager::CountDir(const char* szSubDir, uint16_t* pnCount, uint32_t* pnKB, bool bTraceFiles,
                             bool bTraceDirs) {
  *pnCount = 0;
  *pnKB = 0;
  // Always under sAppPath, whatever base the folder was made with; CheckInstall relies on this to
  // count another root.
  const std::string sPath = sAppPath + (szSubDir ? szSubDir : "");
  std::vector<std::string> names;
  const EnvErrno nErr = m_pEnv->ListDir(sPath, &names);
  if (nErr != kEnvOk) return SetLastError(eFailed, "CountDir opendir %s failed. errno:%d", sPath.c_str(), nErr);
  for (const std::string& sName : names) {
    const std::string sFile = sPath + "/" + sName;
    if (IsFolder(sFile)) {
      if (bTraceDirs) Tracer().Write(21, "CImageManager::Count Dir: %s/%s", sPath.c_str(), sName.c_str());
      continue;
    }
    if (VelunoraStringIsEqual(sName.c_str(), kMarkerFile)) continue;
    uint64_t nSize = 0;
    (void)m_pEnv->GetFileSize(sFile, &nSize);
    ++*pnCount;
    *pnKB += static_cast<uint32_t>(nSize / 1024);
    // Without bTraceFiles only the first nine files and then every hundredth are traced.
    if (bTraceFiles || *pnCount < 10 || *pnCount % 100 == 0)
      Tracer().Write(21, "CImageManager::Count %d %dkB %llu %s", *pnCount, *pnKB, (unsigned long long)nSize,
                     sFile.c_str());
  }
  Tracer().Write(21, "CImageManager::Count Summe Anz:%d, Size:%dkB, Dir:%s ", *pnCount, *pnKB, sPath.c_str());
  return true;
}

// sAppPath is swapped for szPath while CountDir runs and is restored on both returns.
bool CImageManager::CheckInstall(const char* szPath, int* pnCount) {
  const std::string sSaved = sAppPath;
  sAppPath = szPath ? szPath : "";
  uint16_t nCount = 0;
  uint32_t nKB = 0;
  // The root's own files are counted first; if the root cannot be listed, its folders are not
  // tried.
  if (!CountDir("", &nCount, &nKB, true, true)) {
    sAppPath = sSaved;
    return false;
  }
  uint32_t nSum = nCount;
  bool bResult = true;
  // Each folder is counted even after an earlier one failed; a failed folder adds nothing to the
  // sum and makes the result false.
  for (const char* szFolder : kCheckedFolders) {
    if (CountDir(szFolder, &nCount, &nKB, true, false))
      nSum += nCount;
    else
      bResult = false;
  }
  // The sum is reported modulo 65536: 70000 files give 4464.
  if (pnCount != nullptr) *pnCount = static_cast<int>(nSum % 65536);
  sAppPath = sSaved;
  return bResult;
}

// Copies the plain files of szSubDir under the source root to the same sub-path under the
// destination root. Subfolders are skipped, and the destination folder is not made here.
bool CImageManager::CopyDir(const char* szSrcBase, const char* szDstBase, const char* szSubDir) {
  const std::string sSub = szSubDir ? szSubDir : "";
  const std::string sSrc = std::string(szSrcBase ? szSrcBase : "") + sSub + "/";
  const std::string sDst = std::string(szDstBase ? szDstBase : "") + sSub + "/";
  std::vector<std::string> names;
  const EnvErrno nErr = m_pEnv->ListDir(sSrc.substr(0, sSrc.size() - 1), &names);
  if (nErr != kEnvOk)
    return SetLastError(eFailed, "CImageManager::CopyDir opendir %s failed. errno:%d", sSrc.c_str(), nErr);
  CSerializer copier(nullptr, false, m_pEnv);
  for (const std::string& sName : names) {
    const std::string sFrom = sSrc + sName;
    const std::string sTo = sDst + sName;
    if (IsFolder(sFrom)) continue;
    // A failed copy is recorded and the next file is tried; once the listing worked, the result is
    // true.
    if (copier.CopyFile(sFrom.c_str(), sTo.c_str(), false))
      Tracer().Write(21, "CImageManager::CopyDir File %s -> %s kopiert", sFrom.c_str(), sTo.c_str());
    else
      SetLastError(eFailed, "CImageManager::CopyDir File %s -> %s failed", sFrom.c_str(), sTo.c_str());
  }
  return true;
}
