// Fuzz target of the page intake: any bytes as an image file in memory and as a bitmap file,
// taken into a page stack on an in-memory data folder. Whatever the bytes, an intake either adds
// a page with its photo or fails without one.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/foundation/testing/MemEnv.h"
#include "core/image/ImageManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize > (1u << 20)) return 0;
  CMemEnv env;
  if (env.CreateDir("/data") != kEnvOk) return 0;
  CImageManager engine(&env);
  if (!engine.SetAppPath("/data", "/data", "") || !engine.Install()) return 0;
  std::vector<uint8_t> bytes(pData, pData + nSize);
  const int nBytes = static_cast<int>(bytes.size());

  const bool bLoaded = engine.LoadOrgJPEGFile(bytes.data(), nBytes, false, -1, 400);
  if (bLoaded != (engine.nPages() == 1) || bLoaded != env.FileExists("/data/scannedPages/OrgImage_1.jpg")) std::abort();

  const bool bBitmap = engine.LoadOrgBitmapAsync(bytes.data(), nBytes, 5, 3, 200, 200);
  if (bBitmap && !env.FileExists("/data/scannedPages/OrgCutImage_5.dat")) std::abort();
  return 0;
}
