/*
 * Implements the installation check's folder operations: the engine-level checks, install and path
 * settings go straight to the image engine, and the plain file and folder operations run through
 * the environment. Failures of the environment are recorded in the engine's error record.
 */
#include "core/image/ImageInstallFolders.h"

#include <cerrno>
#include <string>
#include <vector>

#include "core/foundation/Env.h"
#include "core/image/ImageManager.h"

CImageInstallFolders::CImageInstallFolders(CImageManager& engine, CEnv* pEnv)
    : m_engine(engine), m_pEnv(pEnv ? pEnv : CEnv::Default()) {}

bool CImageInstallFolders::CheckInstall(const char* szPath, int* pnCount) {
  return m_engine.CheckInstall(szPath, pnCount);
}

bool CImageInstallFolders::CheckAndRecreateFolders(bool bCreateFileAlways) {
  return m_engine.CheckAndRecreateFolders(bCreateFileAlways);
}

bool CImageInstallFolders::FileExists(const char* szPath) {
  if (szPath == nullptr) return false;
  std::vector<std::string> names;
  // True for a file, or for a folder whose listing opens.
  return m_pEnv->FileExists(szPath) || m_pEnv->ListDir(szPath, &names) == kEnvOk;
}

bool CImageInstallFolders::SetAppPath(const char* szAppPath, const char* szInternalAppPath, const char* szPublicPath) {
  return m_engine.SetAppPath(szAppPath, szInternalAppPath, szPublicPath);
}

std::string CImageInstallFolders::sAppPath() { return m_engine.sAppPathValue(); }

std::string CImageInstallFolders::sInternalAppPath() { return m_engine.sInternalAppPathValue(); }

bool CImageInstallFolders::Install() { return m_engine.Install(); }

bool CImageInstallFolders::EnsureDir(const char* szBase, const char* szSubDir) {
  // The parts are joined as given, so szSubDir must carry its own leading separator.
  const std::string sPath = std::string(szBase ? szBase : "") + (szSubDir ? szSubDir : "");
  const EnvErrno nErr = m_pEnv->CreateDir(sPath);
  // A folder that already exists counts as success.
  if (nErr == kEnvOk || nErr == EEXIST) return true;
  return m_engine.SetLastError(eFailed, "CreateDir %s failed. errno:%d", sPath.c_str(), nErr);
}

bool CImageInstallFolders::CopyDir(const char* szSrcBase, const char* szDstBase, const char* szSubDir) {
  // The engine's copy goes on past a file that fails and only records it.
  m_engine.ResetLastError();
  // Reset first, so an error recorded during the copy turns an otherwise true result into false.
  return m_engine.CopyDir(szSrcBase, szDstBase, szSubDir) && m_engine.nLastError() == eNoError;
}

bool CImageInstallFolders::RemoveDir(const char* szBase, const char* szSubDir) {
  const std::string sPath = std::string(szBase ? szBase : "") + (szSubDir ? szSubDir : "");
  std::vector<std::string> names;
  // A folder that cannot be listed is taken as already gone.
  if (m_pEnv->ListDir(sPath, &names) != kEnvOk) return true;
  // Failed file removals are ignored here, and subfolders are not descended into; anything left in
  // the folder makes the final RemoveDir fail.
  for (const std::string& sName : names) (void)m_pEnv->RemoveFile(sPath + "/" + sName);
  return m_pEnv->RemoveDir(sPath) == kEnvOk;
}
