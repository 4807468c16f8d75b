// The image engine's folder operations behind the installation check (CChecker).
#pragma once

#include "core/foundation/InstallFolders.h"

class CEnv;
class CImageManager;

class CImageInstallFolders : public CInstallFolders {
 public:
  // engine and pEnv (null: the real one) must outlive the object.
  CImageInstallFolders(CImageManager& engine, CEnv* pEnv = nullptr);

  bool CheckInstall(const char* szPath, int* pnCount) override;
  bool CheckAndRecreateFolders(bool bCreateFileAlways) override;
  // Files and folders.
  bool FileExists(const char* szPath) override;
  bool SetAppPath(const char* szAppPath, const char* szInternalAppPath, const char* szPublicPath) override;
  std::string sAppPath() override;
  std::string sInternalAppPath() override;
  bool Install() override;
  bool EnsureDir(const char* szBase, const char* szSubDir) override;
  bool CopyDir(const char* szSrcBase, const char* szDstBase, const char* szSubDir) override;
  bool RemoveDir(const char* szBase, const char* szSubDir) override;

 private:
  CImageManager& m_engine;
  CEnv* m_pEnv;
};
