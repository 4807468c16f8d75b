// What the installation check needs of the image engine's folder operations; the image engine's
// adapter (core/image/ImageInstallFolders.h) implements it. Paths are the data folders given to the
// check; sub-folders start with "/". Errors stay in the image engine.
#pragma once

#include <string>

class CInstallFolders {
 public:
  virtual ~CInstallFolders() = default;

  // True when every working folder under szPath can be listed; *pnCount gets the files counted.
  virtual bool CheckInstall(const char* szPath, int* pnCount) = 0;
  virtual bool CheckAndRecreateFolders(bool bCreateFileAlways) = 0;
  virtual bool FileExists(const char* szPath) = 0;
  virtual bool SetAppPath(const char* szAppPath, const char* szInternalAppPath, const char* szPublicPath) = 0;
  virtual std::string sAppPath() = 0;
  virtual std::string sInternalAppPath() = 0;
  // Makes the working folders under the app path that are missing.
  virtual bool Install() = 0;
  // Makes szBase + szSubDir when it is missing; an existing folder keeps its files.
  virtual bool EnsureDir(const char* szBase, const char* szSubDir) = 0;
  // Copies the files of szSrcBase + szSubDir into szDstBase + szSubDir; false when one fails.
  virtual bool CopyDir(const char* szSrcBase, const char* szDstBase, const char* szSubDir) = 0;
  // Removes szBase + szSubDir with its files (a missing folder is no failure).
  virtual bool RemoveDir(const char* szBase, const char* szSubDir) = 0;
};
