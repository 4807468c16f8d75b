// Flat functions: merging and restoring database images, the sync stamp and the check of the
// current password. The database operations behind them are not part of this build yet: each
// fails with error 7 and changes nothing.
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"

using store_guard::Call;

namespace {
bool NotAvailable(const char* szFunction) {
  return MainDatabase().SetLastError(eInvalidData, "%s is not available in this build", szFunction);
}
}  // namespace

extern "C" {

int libMergeDB(const uint8_t* pData, int nSize, const char* szFileId, const char* szRevision, int nProvider) {
  return Call("libMergeDB", 0, [&] {
    (void)pData, (void)nSize, (void)szFileId, (void)szRevision, (void)nProvider;
    NotAvailable("libMergeDB");
    return 0;
  });
}

bool libCloseMergeDB(int nMergeState, bool bCommit) {
  return Call("libCloseMergeDB", false, [&] {
    (void)nMergeState, (void)bCommit;
    return NotAvailable("libCloseMergeDB");
  });
}

bool libReadDBInfo(const uint8_t* pData, int nSize, const char* szPassword, int nRestore, uint32_t* pnState,
                   uint32_t* pnRows, uint32_t* pnTime, uint32_t* pnUsers, uint32_t* pnDevices, int* pnNutzung,
                   int* pnDBState, const char* szAppPath, const char* szDataPath, const char* szDevice,
                   const char* szUser, int nPasswordStore) {
  return Call("libReadDBInfo", false, [&] {
    (void)pData, (void)nSize, (void)szPassword, (void)nRestore, (void)pnState, (void)pnRows, (void)pnTime;
    (void)pnUsers, (void)pnDevices, (void)pnNutzung, (void)pnDBState, (void)szAppPath, (void)szDataPath;
    (void)szDevice, (void)szUser, (void)nPasswordStore;
    return NotAvailable("libReadDBInfo");
  });
}

bool libSetDBIsSync(void) {
  return Call("libSetDBIsSync", false, [] { return NotAvailable("libSetDBIsSync"); });
}

bool libCheckAktPassword(const char* szPassword) {
  return Call("libCheckAktPassword", false, [&] {
    (void)szPassword;
    return NotAvailable("libCheckAktPassword");
  });
}

}  // extern "C"
