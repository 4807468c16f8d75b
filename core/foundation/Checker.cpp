/*
 * Decides whether an installation is new by looking for its main database file, checks the working
 * folders under the app path and, when it differs, the data path, and copies a fresh installation
 * to an external path. All file and folder work goes through the CInstallFolders given to the
 * constructor, and every failure is recorded on this handler. CheckAndRepairSDRestore switches the
 * app path to the external path before copying and switches it back when any step fails.
 */
#include "core/foundation/Checker.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "core/foundation/InstallFolders.h"
#include "core/foundation/Tracer.h"

namespace {

// Null and "" count alike, so every caller refuses both the same way.
bool IsEmpty(const char* sz) { return sz == nullptr || *sz == '\0'; }

// The folders a fresh installation brings to the external path.
constexpr const char* kCopiedFolders[] = {"/database", "/dokumentes", "/cloudUploadCache", "/docStamps"};

}  // namespace

CChecker::CChecker(CInstallFolders& folders) : m_folders(folders) { SetClassName("CChecker"); }

bool CChecker::IsNewInstalled(const char* sPath, const char* sDataPath, bool bAppDataSD) {
  // The pointer value goes into the message, so a null path shows as 0.
  if (IsEmpty(sPath))
    return SetLastError(eInvalidData, "IsNewInstalled failed sPath leer %X",
                        static_cast<unsigned>(reinterpret_cast<uintptr_t>(sPath)));
  const char* szRelevant = sPath;
  if (bAppDataSD) {
    if (IsEmpty(sDataPath))
      return SetLastError(eInvalidData, "IsNewInstalled failed SDAktiv und SDPath leer %X",
                          static_cast<unsigned>(reinterpret_cast<uintptr_t>(sDataPath)));
    // Compared without regard to case, so "/Data" and "/data" count as the same path and are
    // refused.
    if (strcasecmp(sPath, sDataPath) == 0)
      return SetLastError(eInvalidData, "IsNewInstalled failed SDAktiv und beide Pfade gleich %s SD:%s", sPath,
                          sDataPath);
    szRelevant = sDataPath;
  }
  // For example, "/ext" gives "/ext/database/MainDB.dat"; when that file exists the result is
  // false and no error is set.
  const std::string sDatabase = std::string(szRelevant) + "/database" + "/MainDB.dat";
  if (m_folders.FileExists(sDatabase.c_str())) return false;
  Tracer().Write(41, "IsNewInstalled Database:%s existiert nicht. sPath:%s, sDataPath:%s, bAppDataSD:%d",
                 sDatabase.c_str(), sPath, sDataPath ? sDataPath : "", bAppDataSD);
  return true;
}

bool CChecker::CheckAll(const char* sPath, const char* sDataPath) {
  // Only the path count is reset; m_nCountDataPath keeps its earlier value when the two paths turn
  // out equal.
  m_nCountPath = 0;
  Tracer().Write(11, "CheckAll sPath:%s, sDataPath:%s", sPath ? sPath : "", sDataPath ? sDataPath : "");
  // Only the pointers are kept, not copies, so the caller's strings must outlive their later use.
  m_sPath = sPath;
  m_sDataPath = sDataPath;
  int nCount = 0;
  bool bResult = m_folders.CheckInstall(sPath, &nCount);
  m_nCountPath = static_cast<uint32_t>(nCount);
  // A failed first check is recorded, but the data path is still checked; bResult stays false.
  if (bResult)
    Tracer().Write(11, "CheckInstall:%s OK", sPath ? sPath : "");
  else
    SetLastError(eFailed, "CheckInstall:%s failed", sPath ? sPath : "");
  // True when exactly one path is null, or both are set and differ; the first test makes the
  // strcmp safe when sDataPath is null. Two null paths count as equal, so the second check is
  // skipped.
  const bool bDiffer = (sPath == nullptr) != (sDataPath == nullptr) ||
                       (sPath != nullptr && std::strcmp(sPath, sDataPath) != 0);
  if (bDiffer) {
    nCount = 0;
    if (m_folders.CheckInstall(sDataPath, &nCount)) {
      Tracer().Write(11, "CheckInstall:%s OK", sDataPath ? sDataPath : "");
    } else {
      // bResult takes SetLastError's return, the same value this file's error returns give.
      bResult = SetLastError(eFailed, "CheckInstall:%s failed", sDataPath ? sDataPath : "");
    }
    m_nCountDataPath = static_cast<uint32_t>(nCount);
  }
  Tracer().Write(11, "CheckAll Exit rc:%d", bResult);
  return bResult;
}

bool CChecker::CheckAndCreateDirs(const char* sDataPath, bool bCreateFileAlways) {
  // When the folders can be recreated, the install check is skipped; otherwise the result falls
  // back to CheckInstall of sDataPath, without a count.
  if (m_folders.CheckAndRecreateFolders(bCreateFileAlways)) return true;
  return m_folders.CheckInstall(sDataPath, nullptr);
}

bool CChecker::CheckAndRepairSDRestore(const char* szInternal, const char* szExternal) {
  Tracer().Write(11, "CheckAndRepairSDRestore Start");
  // Null becomes "", so two null paths compare as identical and are refused.
  const char* szIn = szInternal ? szInternal : "";
  const char* szEx = szExternal ? szExternal : "";
  if (std::strcmp(szIn, szEx) == 0)
    return SetLastError(eInvalidData, "CheckAndRepairSDRestore Pfade identisch. intern:%s SD:%s", szIn, szEx);
  const std::string sDatabase = std::string(szEx) + "/database";
  if (m_folders.FileExists(sDatabase.c_str()))
    return SetLastError(eInvalidData, "CheckAndRepairSDRestore DatabseDir:%s existiert bereits", sDatabase.c_str());
  const std::string sDocuments = std::string(szEx) + "/dokumentes";
  if (m_folders.FileExists(sDocuments.c_str()))
    return SetLastError(eInvalidData, "CheckAndRepairSDRestore LOCAL_STORAGE_DIR:%s existiert bereits",
                        sDocuments.c_str());

  // Kept by value before SetAppPath changes them, so the failure path can restore them.
  const std::string sPreviousApp = m_folders.sAppPath();
  const std::string sPreviousInternal = m_folders.sInternalAppPath();
  bool bOk = m_folders.SetAppPath(szEx, szIn, "") && m_folders.Install();
  if (bOk) {
    // Every step is tried. Folders the core makes only on first need are made on both sides, so
    // a fresh installation without them copies.
    for (const char* szFolder : kCopiedFolders) {
      const bool bFolder = m_folders.EnsureDir(szIn, szFolder) && m_folders.EnsureDir(szEx, szFolder);
      // bOk comes last so a failure in one folder does not stop the copy of the next; the copy
      // itself is skipped for a folder whose creation failed on either side.
      bOk = bFolder && m_folders.CopyDir(szIn, szEx, szFolder) && bOk;
    }
  }
  if (bOk) {
    // Success is recorded with eNotCompleted too, yet the call returns true.
    SetLastError(eNotCompleted, "CheckAndRepairSDRestore Daten erfolgreich auf SD kopiert");
    return true;
  }
  // Undone so that a retry is not refused by the folders this attempt made.
  for (const char* szFolder : kCopiedFolders) m_folders.RemoveDir(szEx, szFolder);
  // Restores the saved paths, with the same empty third argument as the switch above.
  m_folders.SetAppPath(sPreviousApp.c_str(), sPreviousInternal.c_str(), "");
  return SetLastError(eNotCompleted, "CheckAndRepairSDRestore Daten konnten nicht auf SD kopiert werden");
}
