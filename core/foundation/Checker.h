// CChecker: whether an installation is new, whether its working folders are complete, and moving a
// fresh installation from the internal data path to an external one. Built on the caller's stack
// for one call sequence; runs on the caller's thread and takes no lock, so no other core work may
// use the app path meanwhile (the checks change it). Errors are recorded here: 1 check failed,
// 2 the outcome of a copy to the external path (also on success), 7 invalid paths.
#pragma once

#include <cstdint>

#include "core/foundation/ErrorHandler.h"

class CInstallFolders;

class CChecker : public CErrorHandler {
 public:
  // folders (the image engine's) must outlive the checker.
  explicit CChecker(CInstallFolders& folders);

  // True when no main database exists under the relevant path (sDataPath with bAppDataSD).
  bool IsNewInstalled(const char* sPath, const char* sDataPath, bool bAppDataSD);
  // True when the working folders under sPath (and sDataPath when it differs) are complete.
  bool CheckAll(const char* sPath, const char* sDataPath);
  bool CheckAndCreateDirs(const char* sDataPath, bool bCreateFileAlways);
  // Copies a fresh installation from szInternal to szExternal, which becomes the app path; an
  // installation already on szExternal is never overwritten. A failed copy removes what it copied
  // and restores the previous app path, so it can be tried again.
  bool CheckAndRepairSDRestore(const char* szInternal, const char* szExternal);

  uint32_t nCountPath() const { return m_nCountPath; }
  uint32_t nCountDataPath() const { return m_nCountDataPath; }

 private:
  CInstallFolders& m_folders;
  const char* m_sPath = nullptr;      // not owned: the paths of the last CheckAll
  const char* m_sDataPath = nullptr;  // not owned
  uint32_t m_nCountPath = 0;
  uint32_t m_nCountDataPath = 0;
};
