// Flat functions: merging and restoring database images, the sync stamp and the passwords of the
// database.
#include <cstring>
#include <string>

#include "core/foundation/Checker.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageInstallFolders.h"
#include "core/image/ImageManager.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/MainDatabase.h"
#include "core/store/VolltextDB.h"

using store_guard::StoreCall;
using store_guard::Text;

namespace {
// The nRestore value that takes the cloud path in libReadDBInfo; any other value goes to
// ReadDBInfo unchanged.
constexpr int kRestoreFromCloud = 1;

// Restore from the cloud: only the paths and missing folders are prepared before the copy has
// opened with the password and loaded, so a wrong password or a damaged copy leaves the store as
// it was. The configuration and a new, empty full-text index follow the restored database.
bool RestoreFromCloud(const uint8_t* pData, uint32_t nSize, const char* szPassword, uint32_t& nState,
                      uint32_t& nRows, uint32_t& nTime, uint32_t& nUsers, uint32_t& nDevices,
                      CMainDatabase::enNutzung& eNutzung, CMainDatabase::enDBState& eDBState, const char* szAppPath,
                      const char* szDataPath, const char* szDevice, const char* szUser, int nPasswordStore) {
  CMainDatabase& db = MainDatabase();
  Tracer().Write(21, "libReadDBInfo from Cloud. nRestore: %d, PasswordStore:%d, DataPath:%s, Path:%s",
                 kRestoreFromCloud, nPasswordStore, Text(szDataPath), Text(szAppPath));
  // Both folders must be non-empty text; otherwise nothing on disk or in the database is touched
  // and the call ends with eInvalidData.
  if (Text(szAppPath)[0] == '\0' || Text(szDataPath)[0] == '\0')
    return db.SetLastError(eInvalidData, "libReadDBInfo: app path and data path are needed");
  // Snapshot of the current base path, device and user, put back if ReadDBInfo rejects the copy,
  // so the store keeps its old location.
  const std::string sOldBase = db.sBasePathText(), sOldGeraet = db.sGeraet(), sOldUser = db.sUser();
  CImageManager& engine = ImageManager();
  // Each folder that does not exist yet is created; the first failure ends the call with the image
  // engine's error.
  for (const char* szFolder : {szAppPath, szDataPath})
    if (!engine.FileExists(szFolder) && !engine.CreateDir(szFolder, CImageManager::eBaseAbsolute, false))
      return store_guard::Failed(engine);
  {
    // The folder helpers live only in this block; if setting the app path or checking the dirs
    // fails, the checker's error is reported when it has one, else the engine's.
    CImageInstallFolders folders(engine);
    CChecker checker(folders);
    if (!engine.SetAppPath(szDataPath, szAppPath, "") || !checker.CheckAndCreateDirs(szDataPath, false))
      return store_guard::Failed(checker.nLastError() != eNoError ? static_cast<CErrorHandler&>(checker) : engine);
  }
  // The database must point at the new data path before ReadDBInfo reads the copy into it.
  db.SetBasePath(szDataPath, Text(szDevice), Text(szUser));
  if (!db.ReadDBInfo(pData, nSize, szPassword, kRestoreFromCloud, nState, nRows, nTime, nUsers, nDevices, eNutzung,
                     eDBState)) {
    // Code and text are saved first because SetBasePath may replace the last error; they are then
    // set again as the error this call ends with.
    const uint32_t nCode = db.nLastError();
    const std::string sError = db.sLastError();
    db.SetBasePath(sOldBase.c_str(), sOldGeraet.c_str(), sOldUser.c_str());
    return db.SetLastError(nCode, "%s", sError.c_str());
  }
  // The configuration store is told whether app and data path differ (strcmp nonzero);
  // nPasswordStore is narrowed to uint8_t, so 257 would arrive as 1.
  if (!DeviceConfigStorage().Init(szAppPath, std::strcmp(szAppPath, szDataPath) != 0,
                                  static_cast<uint8_t>(nPasswordStore)))
    return store_guard::Failed(DeviceConfigStorage());
  CVolltextDB& index = VolltextDB();
  index.SetBasePath(szDataPath, Text(szDevice), Text(szUser));
  // Failed(index) is evaluated only when Create fails, so the index's error is recorded only then.
  return index.Create() || store_guard::Failed(index);
}
}  // namespace

extern "C" {

int libMergeDB(const uint8_t* pData, int nSize, const char* szFileId, const char* szRevision, int nProvider) {
  return StoreCall("libMergeDB", 0, [&] {
    // A null image or a size of 0 or less is refused before the cast to uint32_t, which would turn
    // a negative size such as -1 into 4294967295.
    if (pData == nullptr || nSize <= 0) {
      MainDatabase().SetLastError(eInvalidData, "libMergeDB Size:%d not valid", nSize);
      return 0;
    }
    // Null file id or revision go through Text; nProvider is cast to uint32_t without a range
    // check.
    return static_cast<int>(MainDatabase().MergeDB(pData, static_cast<uint32_t>(nSize), Text(szFileId),
                                                   Text(szRevision), static_cast<uint32_t>(nProvider)));
  });
}

bool libCloseMergeDB(int nMergeState, bool bCommit) {
  // nMergeState is cast to uint32_t as is and handed on with the commit flag.
  return StoreCall("libCloseMergeDB", false,
              [&] { return MainDatabase().CloseMergeDB(static_cast<uint32_t>(nMergeState), bCommit); });
}

bool libReadDBInfo(const uint8_t* pData, int nSize, const char* szPassword, int nRestore, uint32_t* pnState,
                   uint32_t* pnRows, uint32_t* pnTime, uint32_t* pnUsers, uint32_t* pnDevices, int* pnNutzung,
                   int* pnDBState, const char* szAppPath, const char* szDataPath, const char* szDevice,
                   const char* szUser, int nPasswordStore) {
  return StoreCall("libReadDBInfo", false, [&] {
    CMainDatabase& db = MainDatabase();
    // Every out pointer is required, because all seven are written after the read whatever its
    // outcome.
    if (pData == nullptr || nSize <= 0 || !pnState || !pnRows || !pnTime || !pnUsers || !pnDevices || !pnNutzung ||
        !pnDBState)
      return db.SetLastError(eInvalidData, "libReadDBInfo Size:%d or an out pointer not valid", nSize);
    // Outputs start at zero, so the host gets zeros rather than leftovers for any value the read
    // does not set.
    uint32_t nState = 0, nRows = 0, nTime = 0, nUsers = 0, nDevices = 0;
    CMainDatabase::enNutzung eNutzung{};
    CMainDatabase::enDBState eDBState{};
    // nRestore 1 takes the cloud restore with paths and configuration; any other value, 0
    // included, goes unchanged to ReadDBInfo with the password.
    const bool bOk =
        nRestore == kRestoreFromCloud
            ? RestoreFromCloud(pData, static_cast<uint32_t>(nSize), Text(szPassword), nState, nRows, nTime, nUsers,
                               nDevices, eNutzung, eDBState, szAppPath, szDataPath, szDevice, szUser, nPasswordStore)
            : db.ReadDBInfo(pData, static_cast<uint32_t>(nSize), Text(szPassword), static_cast<uint32_t>(nRestore),
                            nState, nRows, nTime, nUsers, nDevices, eNutzung, eDBState);
    *pnState = nState;
    *pnRows = nRows;
    *pnTime = nTime;
    *pnUsers = nUsers;
    *pnDevices = nDevices;
    *pnNutzung = static_cast<int>(eNutzung);
    *pnDBState = static_cast<int>(eDBState);
    // The out values were written above, on failure as well as on success.
    return bOk;
  });
}

bool libSetDBIsSync(void) {
  return StoreCall("libSetDBIsSync", false, [] { return MainDatabase().SetIsSync(); });
}

bool libCheckAktPassword(const char* szPassword) {
  return StoreCall("libCheckAktPassword", false, [&] { return MainDatabase().CheckAktPassword(Text(szPassword)); });
}

}  // extern "C"
