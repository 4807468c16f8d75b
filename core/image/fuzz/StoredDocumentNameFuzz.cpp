// Fuzz target of the document names the host or another device hands to the restore of a stored
// document: the input is the name (bytes up to the first NUL; the rest is the document). Whatever
// the name, nothing may be written outside "<data>/dokumentes", and a name that is taken must
// have the stored-document form.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"

namespace {

// Every file path under the root, recursively.
void ListFiles(CMemEnv& env, const std::string& sFolder, std::vector<std::string>& files) {
  std::vector<std::string> names;
  if (env.ListDir(sFolder, &names) != kEnvOk) return;
  for (const std::string& sName : names) {
    const std::string sPath = sFolder + "/" + sName;
    if (env.FileExists(sPath))
      files.push_back(sPath);
    else
      ListFiles(env, sPath, files);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > 4096) return 0;
  const uint8_t* pNul = static_cast<const uint8_t*>(std::memchr(pData, 0, nSize));
  const std::string sName(reinterpret_cast<const char*>(pData), pNul ? pNul - pData : nSize);
  const uint8_t* pDocument = pNul ? pNul + 1 : pData;
  const uint32_t nDocument = static_cast<uint32_t>(pNul ? nSize - (pNul + 1 - pData) : nSize);

  CMemEnv env;
  if (env.CreateDir("/root") != kEnvOk || env.CreateDir("/root/data") != kEnvOk) std::abort();
  CImageManager engine(&env);
  if (!engine.SetAppPath("/root/data", "/root/data", "") || !engine.Install()) std::abort();
  std::vector<std::string> before;
  ListFiles(env, "/root", before);

  const int nResult = engine.RestoreFileLocalDocument(sName.c_str(), pDocument, nDocument);
  if (nResult < -1 || nResult > 1) std::abort();

  std::vector<std::string> after;
  ListFiles(env, "/root", after);
  for (const std::string& sPath : after) {
    bool bOld = false;
    for (const std::string& sOld : before) bOld = bOld || sOld == sPath;
    if (bOld) continue;
    // The one new file is the document, right inside the documents folder, under its name.
    if (nResult != 0 || sPath != "/root/data/dokumentes/" + sName) std::abort();
  }
  if (nResult == 0 && env.sFileContent("/root/data/dokumentes/" + sName) !=
                          std::string(reinterpret_cast<const char*>(pDocument), nDocument))
    std::abort();
  return 0;
}
