// Flat functions: cloud bookkeeping, the background scheduler and the auto-fill search.
#include "core/foundation/BackgroundScheduler.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/image/ImageManager.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::StoreCall;
using store_guard::TextFits;

extern "C" {

bool libSetCloudUpload(const char* szFileId, const char* szRevision, uint32_t nTime, uint32_t nProvider) {
  return StoreCall("libSetCloudUpload", false, [&] {
    // Both texts must pass TextFits before anything is written; the first that fails ends the call
    // with false.
    if (!TextFits("libSetCloudUpload", szFileId) || !TextFits("libSetCloudUpload", szRevision)) return false;
    return MainDatabase().SetCloudUpload(szFileId, szRevision, nTime, nProvider);
  });
}

char* libGetCloudUpload(uint32_t* pnFileIdLen, uint32_t* pnLastUpdate, uint32_t* pnProvider, uint32_t* pnSaves) {
  return StoreCall("libGetCloudUpload", static_cast<char*>(nullptr), [&]() -> char* {
    // All four out pointers are required, so the store never writes through a null one.
    if (!pnFileIdLen || !pnLastUpdate || !pnProvider || !pnSaves)
      return MainDatabase().SetLastError(eInvalidData, "libGetCloudUpload: an out pointer is null"), nullptr;
    return MainDatabase().GetCloudUpload(pnFileIdLen, pnLastUpdate, pnProvider, pnSaves);
  });
}

char* libNextDocToUpLoad(void) {
  return StoreCall("libNextDocToUpLoad", static_cast<char*>(nullptr), [] { return MainDatabase().NextDocToUpLoad(); });
}

char* libGetNextDocToLoad(uint32_t* pnKey) {
  return StoreCall("libGetNextDocToLoad", static_cast<char*>(nullptr), [&]() -> char* {
    // The key goes to a local first, so the host may pass null for pnKey and still get the name.
    uint32_t nKey = 0;
    char* szName = MainDatabase().GetNextDocToLoad(&nKey);
    if (pnKey) *pnKey = nKey;
    return szName;
  });
}

bool libBackgroudDocLoaded(const uint8_t* pData, int nSize, uint32_t nKey, const char* szFileName, int nMode) {
  return StoreCall("libBackgroudDocLoaded", false, [&] {
    CImageManager& engine = ImageManager();
    // Only sizes above zero and modes from eDocLoadedSync to eDocLoadedStampOnly are accepted. The
    // integer is cast to the mode enum only after this check.
    if (pData == nullptr || nSize <= 0 || nMode < CImageManager::eDocLoadedSync ||
        nMode > CImageManager::eDocLoadedStampOnly)
      return MainDatabase().SetLastError(eInvalidData, "libBackgroudDocLoaded Size:%d Mode:%d not valid", nSize, nMode);
    // When the engine returns false, Failed copies the engine's error onto the database, where
    // libDBGetLastError reads it.
    return engine.BackgroudDocLoaded(pData, static_cast<uint32_t>(nSize), nKey, szFileName,
                                     static_cast<CImageManager::enBackgroundDocLoadedMode>(nMode)) ||
           store_guard::Failed(engine);
  });
}

bool libBackgroundSchedulerStart(void) {
  return StoreCall("libBackgroundSchedulerStart", false, [] {
    // Startup uses the configured base path. This entry returns true whatever Startup does.
    BackgroundScheduler().Startup(DeviceConfigStorage().sBasePath());
    return true;
  });
}

bool libBackgroundSchedulerShutdown(void) {
  return StoreCall("libBackgroundSchedulerShutdown", false, [] { return BackgroundScheduler().Shutdown(); });
}

bool libSearchAutoFill(const char* szSearch, uint32_t nFlags) {
  return StoreCall("libSearchAutoFill", false, [&] {
    if (!TextFits("libSearchAutoFill", szSearch)) return false;
    // The scheduler is started on demand before the search, so an auto-fill search works even when
    // libBackgroundSchedulerStart was never called.
    BackgroundScheduler().StartupOnDemand(DeviceConfigStorage().sBasePath());
    // A null search text is searched as an empty one.
    return MainDatabase().SearchAutoFill(szSearch ? szSearch : "", nFlags);
  });
}

bool libSearchAutoFillAbort(void) {
  return StoreCall("libSearchAutoFillAbort", false, [] { return MainDatabase().SearchAutoFillAbort(); });
}

}  // extern "C"
