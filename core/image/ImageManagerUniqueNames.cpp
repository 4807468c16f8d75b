// File names of exports: names unique among the names handed out and the files of the folder.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "core/foundation/Env.h"
#include "core/foundation/TextUtils.h"
#include "core/image/ImageManager.h"

namespace {

// szOut must hold this many bytes, because snprintf below writes up to this size.
constexpr size_t kOutBufferSize = 256;
// BuildUniqueFilename stops once the candidate with this counter has been built.
constexpr int kMaxCounter = 999;

}  // namespace

char* CImageManager::BuildUniqueFileName(char* szOut, const char* szFolder, const char* szName, const char* szExt,
                                         bool bUnique) {
  const std::string sName = szName ? szName : "";
  const std::string sExt = szExt ? szExt : "";
  if (szOut == nullptr) {
    SetLastError(eNullPointer, "BuildUniqueFileName no buffer");
    return nullptr;
  }
  if (!IsNameInsideDocumentFolder(sName.c_str()) || !IsNameInsideDocumentFolder(sExt.c_str())) {
    SetLastError(eInvalidData, "BuildUniqueFileName file name %s.%s not allowed", sName.c_str(), sExt.c_str());
    return nullptr;
  }
  std::string sFolder = szFolder && *szFolder ? std::string(szFolder) : sInternalAppPath + "/Temp";
  if (sFolder.size() >= kOutBufferSize) sFolder.resize(kOutBufferSize - 1);

  std::string sFile = sName + "." + sExt;
  if (bUnique) {
    // The folder is read only while the list is empty. Entries added by later calls stand in for
    // the folder, so files created in it afterwards are not seen.
    if (m_UniqueFilenames.empty()) {
      std::vector<std::string> entries;
      const EnvErrno nErr = m_pEnv->ListDir(sFolder, &entries);
      if (nErr != kEnvOk) {
        SetLastError(eFailed, "BuildTempFileName opendir %s failed. Errno:%d", sFolder.c_str(), nErr);
        return nullptr;
      }
      for (const std::string& sEntry : entries) {
        if (VelunoraStringIsEqual(sEntry.c_str(), kMarkerFile) || IsFolder(sFolder + "/" + sEntry)) continue;
        m_UniqueFilenames.push_back(sEntry);
      }
    }
    // The "(n)" suffix counts up until a name is free. If "Scan.pdf" and "Scan(1).pdf" are taken,
    // the result is "Scan(2).pdf".
    for (int nCounter = 1;; ++nCounter) {
      bool bTaken = false;
      for (const std::string& sTaken : m_UniqueFilenames) {
        if (VelunoraStringIsEqual(sTaken.c_str(), sFile.c_str())) {
          bTaken = true;
          break;
        }
      }
      if (!bTaken) break;
      sFile = sName + "(" + std::to_string(nCounter) + ")." + sExt;
    }
  }
  const std::string sPath = sFolder + "/" + sFile;
  // A cut path would name another file.
  if (sPath.size() >= kOutBufferSize) {
    SetLastError(eTooLong, "BuildUniqueFileName path %s too long", sPath.c_str());
    return nullptr;
  }
  // The name is recorded only after the length check passes. It counts as taken from then on, even
  // if no file is ever written.
  if (bUnique) m_UniqueFilenames.push_back(sFile);
  std::snprintf(szOut, kOutBufferSize, "%s", sPath.c_str());
  return szOut;
}

// szPath holds the base path without the extension. Each candidate is probed on disk, and the
// first one that is "not found" wins. For example, if "/pub/Rechnung.pdf" exists,
// "/pub/Rechnung(1).pdf" is tried next. "(999)" is built but never probed: the loop fails once
// "(998)" is also taken.
bool CImageManager::BuildUniqueFilename(char* szPath, size_t nSize, const char* szExt) {
  if (szPath == nullptr || nSize == 0) return SetLastError(eNullPointer, "BuildUniqueFilename no buffer");
  const std::string sBase = szPath;
  const std::string sExt = szExt ? szExt : "";
  std::string sCandidate = sBase + sExt;
  for (int nCounter = 1;; ++nCounter) {
    uint64_t nFileSize = 0;
    const EnvErrno nErr = m_pEnv->GetFileSize(sCandidate, &nFileSize);
    if (nErr == ENOENT) break;
    if (nErr != kEnvOk) return SetLastError(eFailed, "BuildUniqueFilename %s failed. errno:%d", sCandidate.c_str(), nErr);
    sCandidate = sBase + "(" + std::to_string(nCounter) + ")" + sExt;
    if (nCounter == kMaxCounter)
      return SetLastError(eFailed, "BuildUniqueFilename %s failed. zu viele identische Dateien :%d", sCandidate.c_str(),
                          kMaxCounter);
  }
  // The result goes back into szPath only if it fits, including its terminator.
  if (sCandidate.size() >= nSize)
    return SetLastError(eTooLong, "BuildUniqueFilename %s too long", sCandidate.c_str());
  strcpycut(szPath, sCandidate.c_str(), nSize);
  return true;
}
