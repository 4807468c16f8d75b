// Flat functions: creating, opening and describing the stores, and the database's last error.
#include <cstring>
#include <string>

#include "core/foundation/Checker.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageInstallFolders.h"
#include "core/image/ImageManager.h"
#include "core/interface/InterfaceGuard.h"
#include "core/interface/StoreGuard.h"
#include "core/interface/velunora.h"
#include "core/store/DynContentDB.h"
#include "core/store/MainDatabase.h"
#include "core/store/NotificationDB.h"
#include "core/store/VolltextDB.h"

using store_guard::StoreCall;
using store_guard::Text;

namespace {
// This device name is passed to every MainDatabase Load call in this file.
constexpr const char* kLoadDevice = "DummyDeviceSDK";
// This is the PasswordStore value at which libOpenDB opens a local key store first.
constexpr uint8_t kConfigPasswordStoreNone = 5;
constexpr uint8_t kConfigPasswordStoreKeep = 255;

// One failed step of creating a store: its trace line, its service's error on the database.
bool CreateStepFailed(const char* szTrace, CErrorHandler& service) {
  // The step's text is traced at level 3. Failed then copies the service's error onto the database
  // and gives the result the caller returns.
  Tracer().Write(3, "%s", szTrace);
  return store_guard::Failed(service);
}

bool CheckAllFolders(const char* szAppPath, const char* szDataPath) {
  // The folder description and its checker are built fresh on each call. CheckAll's result is
  // returned, though the callers here do not use it.
  CImageInstallFolders folders(ImageManager());
  CChecker checker(folders);
  return checker.CheckAll(Text(szAppPath), Text(szDataPath));
}

// Loads a side store (notifications, dynamic content), creating it when its file is missing.
template <typename Load, typename Create>
bool LoadOrCreate(CErrorHandler& store, Load load, Create create, const char* szName) {
  // Only eFailed from the load leads to creating the store. Any other error is copied onto the
  // main database with the store's own code.
  if (load()) return true;
  if (store.nLastError() == eFailed) {
    Tracer().Write(41, "libOpenDB Create %s", szName);
    if (create()) return true;
    return MainDatabase().SetLastError(eFailed, "Die %s kann nicht angelegt werden", szName);
  }
  return MainDatabase().SetLastError(store.nLastError(), "libOpenDB  Die %s kann nicht ge\xF6" "ffnet werden", szName);
}

// The main database under the working path: the configuration's mode (0 with a lock mode counts
// as 1; 1 with fall back is passed as 0). A new installation on a separate data card is repaired
// and loaded once more.
bool LoadMainDatabase(const DeviceConfig& config, const std::string& sWorkPath, const char* szAppPath,
                      const char* szDataPath, const char* szUser, const char* szPassword, bool bFallBack) {
  // The mode is derived from the configuration. PasswordStore 0 with LockMode 2 becomes 1, and
  // with bFallBack it is then passed as 0. PasswordStore 1 with bFallBack is also passed as 0.
  uint8_t nMode = config.PasswordStore;
  if (nMode == 0 && config.LockMode != 0) nMode = 1;
  if (nMode == 1 && bFallBack) nMode = 0;
  CMainDatabase& db = MainDatabase();
  if (db.Load(kLoadDevice, szUser, szPassword, nMode)) return true;
  // An exception during loading ends the call at once, with no folder check or repair.
  if (db.nLastError() == eException) return false;
  CheckAllFolders(szAppPath, szDataPath);
  // Repair is only attempted for a new installation. Any other failed load returns false with the
  // database's error.
  if (!ImageManager().IsNewInstalled()) return false;
  // The card repair runs only when AppDataSD is set, and success needs both the repair and a
  // second Load.
  if (config.AppDataSD != 0) {
    CImageInstallFolders folders(ImageManager());
    CChecker checker(folders);
    if (checker.CheckAndRepairSDRestore(Text(szAppPath), Text(szDataPath)) &&
        db.Load(kLoadDevice, szUser, szPassword, config.PasswordStore))
      return true;
  }
  Tracer().Write(3,
                 "libOpenDB Neuinstallation Path:%s, DataPath:%s, bAppDataSD:%d, DokumenteLocalApp:%d, "
                 "LocalDataPath:%s, Device:%s, User %s",
                 Text(szAppPath), Text(szDataPath), config.AppDataSD, config.DokumenteLocalApp, sWorkPath.c_str(),
                 kLoadDevice, Text(szUser));
  return false;
}

bool OpenFulltextIndex(const DeviceConfig& config, const std::string& sWorkPath, const char* szDevice,
                       const char* szUser) {
  CVolltextDB& index = VolltextDB();
  index.SetBasePath(sWorkPath.c_str(), Text(szDevice), Text(szUser));
  if (index.Load()) {
    uint32_t nRows = 0, nPages = 0;
    MainDatabase().GetDocsPages(nRows, nPages);
    // A loaded but empty index counts as an error only while OCR is active and there is more than
    // one document. With 2 documents and 0 words it fails; with 1 document it passes.
    if (config.bOCRAktiv != 0 && index.nWords() == 0 && nRows > 1)
      return MainDatabase().SetLastError(eFulltextUnavailable, "Die Volltextdatenbank hat keine Daten");
    return true;
  }
  // An exception while loading is reported as an unusable fulltext with the PasswordStore value.
  // Other errors are copied from the index.
  if (index.nLastError() == eException)
    return MainDatabase().SetLastError(eFulltextUnavailable,
                                       "Die Volltextdatenbank ist verschl\xFCsselt und kann nicht ge\xF6"
                                       "ffnet werden. PasswordStore:%d",
                                       config.PasswordStore);
  return store_guard::Failed(index);
}
}  // namespace

extern "C" {

bool libIsNewInstalled(const char* szAppPath, const char* szDataPath) {
  return StoreCall("libIsNewInstalled", false, [&] {
    Tracer().Write(41, "libIsNewInstall Path:%s, DataPath:%s", Text(szAppPath), Text(szDataPath));
    // A null or empty app path gives false without touching any configuration.
    if (szAppPath == nullptr || szAppPath[0] == '\0') {
      Tracer().Write(3, "IsNewInstalled failed. Kein Pfad angegeben");
      return false;
    }
    // A configuration of its own: testing an installation changes nothing of the running one.
    CDeviceConfigStorage config;
    // An installation whose configuration is missing or cannot be read counts as new.
    if (config.IsNewInstalled(szAppPath) || !config.Read(szAppPath)) return true;
    CImageInstallFolders folders(ImageManager());
    CChecker checker(folders);
    // Once the configuration is read, the checker decides, using the data path and the AppDataSD
    // flag.
    return checker.IsNewInstalled(szAppPath, Text(szDataPath), config.m_Configdata.AppDataSD != 0);
  });
}

bool libCreateDB(const char* szAppPath, const char* szDataPath, const char* szDevice, const char* szUser,
                 const char* szPassword, int nPasswordStore, const char* szPublicPath) {
  return StoreCall("libCreateDB", false, [&] {
    CMainDatabase& db = MainDatabase();
    // Both paths must be non-empty before anything is checked on disk.
    if (szAppPath == nullptr || szAppPath[0] == '\0' || szDataPath == nullptr || szDataPath[0] == '\0')
      return db.SetLastError(eInvalidData, "CreateDB: app path and data path are needed");
    // Installing empties the document folder and a new key store replaces the old keys: an
    // existing store is never created over.
    const std::string sExisting = std::string(szDataPath) + "/database/MainDB.dat";
    // Only the main database file is looked for under the data path's database folder.
    if (CEnv::Default()->FileExists(sExisting))
      return db.SetLastError(eAlreadyExists, "CreateDB: %s holds a database already", szDataPath);
    // The host's integer is narrowed to 8 bits, so 261 becomes 5.
    const uint8_t nMode = static_cast<uint8_t>(nPasswordStore);
    CImageManager& engine = ImageManager();
    // The app and data folders are created when missing. A failure here is traced with the same
    // text as a failed install.
    for (const char* szFolder : {szAppPath, szDataPath})
      if (!engine.FileExists(szFolder) && !engine.CreateDir(szFolder, CImageManager::eBaseAbsolute, false))
        return CreateStepFailed("CreateDB ImageManager.Install() failed", engine);
    // The database's base path is set before Install, ahead of the steps that create the stores.
    db.SetBasePath(szDataPath, Text(szDevice), Text(szUser));
    if (!engine.SetAppPath(szDataPath, szAppPath, Text(szPublicPath)) || !engine.Install())
      return CreateStepFailed("CreateDB ImageManager.Install() failed", engine);
    // The key store is set up before the configuration and the stores, and the final false is
    // passed where libCreateLocalKeyStorage passes true.
    if (!CryptoFactory().InitKeyStorage(Text(szUser), szAppPath, Text(szPassword), nMode, false))
      return CreateStepFailed("CreateDB CryptoFactory.InitKeyStorage failed", CryptoFactory());
    // Different app and data paths make the second argument true.
    if (!DeviceConfigStorage().Init(szAppPath, std::strcmp(szAppPath, szDataPath) != 0, nMode))
      return CreateStepFailed("CreateDB DeviceConfigStorage.Init failed", DeviceConfigStorage());
    // Each store is created in turn, and the first failure ends the call with that store's error.
    // Stores already created are left in place.
    if (!db.Create()) return CreateStepFailed("CreateDB MainDatabase.Create failed", db);
    VolltextDB().SetBasePath(szDataPath, Text(szDevice), Text(szUser));
    if (!VolltextDB().Create()) return CreateStepFailed("CreateDB VolltextDB.Create failed", VolltextDB());
    NotificationDB().SetBasePath(szDataPath, Text(szDevice), Text(szUser));
    if (!NotificationDB().Create())
      return CreateStepFailed("CreateDB NotificationDB.Create failed", NotificationDB());
    DynContentDB().SetBasePath(szDataPath);
    if (!DynContentDB().Create()) return CreateStepFailed("CreateDB DynContentDB.Create failed", DynContentDB());
    Tracer().Write(41, "CreateDB OK Path %s, Device %s, User %s", szDataPath, Text(szDevice), Text(szUser));
    return true;
  });
}

bool libOpenDB(const char* szAppPath, const char* szDataPath, const char* szDevice, const char* szUser,
               const char* szPassword, bool bFallBack, const char* szPublicPath) {
  return StoreCall("libOpenDB", false, [&] {
    CDeviceConfigStorage& configStorage = DeviceConfigStorage();
    // Without a readable configuration, the folders are checked and the configuration's error
    // becomes the result.
    if (!configStorage.Read(Text(szAppPath))) {
      CheckAllFolders(szAppPath, szDataPath);
      return store_guard::Failed(configStorage);
    }
    // The configuration is copied, so the steps below work on the values read here.
    const DeviceConfig config = configStorage.m_Configdata;
    // With AppDataSD set, the data path is the working path; otherwise the app path is.
    const std::string sWorkPath = config.AppDataSD != 0 ? Text(szDataPath) : Text(szAppPath);
    Tracer().Write(41,
                   "libOpenDB Path:%s, DataPath:%s, DokumenteLocalApp:%d, LocalDataPath:%s, Device:%s, User %s, "
                   "bFallBack:%d/%d",
                   Text(szAppPath), Text(szDataPath), config.DokumenteLocalApp, sWorkPath.c_str(), Text(szDevice),
                   Text(szUser), bFallBack ? 1 : 0, config.PasswordStore);
    // A local key store is opened first only for PasswordStore 5 with a lock mode, and its failure
    // stops the whole open.
    if (config.PasswordStore == kConfigPasswordStoreNone && config.LockMode != 0 &&
        !CryptoFactory().OpenLocalKeyStorage(Text(szUser), Text(szAppPath), Text(szPassword), bFallBack)) {
      Tracer().Write(41, "libOpenDB LockMode:%d bFallBack:%d/%d", config.LockMode, bFallBack ? 1 : 0,
                     config.PasswordStore);
      return store_guard::Failed(CryptoFactory());
    }
    CImageManager& engine = ImageManager();
    // The main database gets the name from sKeptDeviceName. The notification and fulltext stores
    // below are given the host's szDevice.
    const std::string sDevice = CMainDatabase::sKeptDeviceName(szDevice, configStorage.sDeviceName());
    MainDatabase().SetBasePath(sWorkPath.c_str(), sDevice.c_str(), Text(szUser));
    engine.SetAppPath(sWorkPath.c_str(), Text(szAppPath), Text(szPublicPath));
    // The temporary folder is emptied on every open, before the folders are checked.
    engine.EmptyTempDir();
    {
      // Missing folders are made again; existing files are never replaced.
      CImageInstallFolders folders(engine);
      CChecker checker(folders);
      // This directory check is not given a result check; a missing folder shows up in the steps
      // after it.
      checker.CheckAndCreateDirs(sWorkPath.c_str(), false);
    }
    // The stores open in a fixed order: main database, notifications, dynamic content, fulltext.
    // The first failure stops the rest.
    if (!LoadMainDatabase(config, sWorkPath, szAppPath, szDataPath, szUser, szPassword, bFallBack)) return false;

    CNotificationDB& notes = NotificationDB();
    notes.SetBasePath(sWorkPath.c_str(), Text(szDevice), Text(szUser));
    if (!LoadOrCreate(notes, [&] { return notes.Load(szUser); }, [&] { return notes.Create(); }, "NotificationDB"))
      return false;
    CDynContentDB& content = DynContentDB();
    content.SetBasePath(sWorkPath.c_str());
    if (!LoadOrCreate(content, [&] { return content.Load(); }, [&] { return content.Create(); }, "DynContentDB"))
      return false;
    return OpenFulltextIndex(config, sWorkPath, szDevice, szUser);
  });
}

bool libOpenNotificationDB(const char* szAppPath, const char* szDataPath) {
  return StoreCall("libOpenNotificationDB", false, [&] {
    CDeviceConfigStorage& config = DeviceConfigStorage();
    if (!config.Read(Text(szAppPath))) {
      CheckAllFolders(szAppPath, szDataPath);
      return store_guard::Failed(config);
    }
    // The same AppDataSD rule as libOpenDB chooses the folder. Device and user are empty, and Load
    // gets null.
    const char* szPath = config.m_Configdata.AppDataSD != 0 ? Text(szDataPath) : Text(szAppPath);
    CNotificationDB& notes = NotificationDB();
    notes.SetBasePath(szPath, "", "");
    if (notes.Load(nullptr)) return true;
    return MainDatabase().SetLastError(notes.nLastError(),
                                       "libOpenNotificationDB  Die NotificationDB kann nicht ge\xF6" "ffnet werden");
  });
}

bool libLockDB(bool bLock) {
  return StoreCall("libLockDB", false, [&] {
    // Locking and unlocking both use the lock name "App".
    return bLock ? MainDatabase().LockDB("App") : MainDatabase().UnLockDB("App");
  });
}

bool libReadDBStatistik(uint32_t* pnRows, uint32_t* pnDeleted, uint32_t* pnDokuTypen, uint32_t* pnTags,
                        uint32_t* pnAdressen, int* pnWords) {
  return StoreCall("libReadDBStatistik", false, [&] {
    // All six pointers are checked before any is written, so a failure leaves every output
    // untouched.
    if (!pnRows || !pnDeleted || !pnDokuTypen || !pnTags || !pnAdressen || !pnWords)
      return MainDatabase().SetLastError(eInvalidData, "libReadDBStatistik: an out pointer is null");
    *pnWords = static_cast<int>(VolltextDB().nWords());
    MainDatabase().ReadDBStatistik(*pnRows, *pnDeleted, *pnDokuTypen, *pnTags, *pnAdressen);
    return true;
  });
}

const char* libDBGetLastError(int* pnCode) {
  // This works like libGetLastError, but the text and code come from the main database, through
  // its own per-thread buffer.
  return StoreCall("libDBGetLastError", static_cast<const char*>(""), [&] {
    thread_local char szText[kMaxErrorText + 1];
    return interface_guard::HandOutLastError(MainDatabase(), szText, pnCode);
  });
}

bool libGetStatus(StatusData* pStatus, bool bSize) {
  return StoreCall("libGetStatus", false, [&] {
    if (pStatus == nullptr) return MainDatabase().SetLastError(eInvalidData, "libGetStatus: no record");
    // The record is zeroed first, so fields that no step fills read 0.
    std::memset(pStatus, 0, sizeof *pStatus);
    if (bSize) {
      // A missing folder counts as empty; the engine keeps the reason.
      CImageManager& engine = ImageManager();
      // Folder sizes are counted only when the host asks for them, into the document and thumbnail
      // fields.
      engine.CountDir("/dokumentes", &pStatus->nDocFiles, &pStatus->nkBDocuments, false, false);
      engine.CountDir("/docStamps", &pStatus->nThumbnailFiles, &pStatus->nkBThumbnails, false, false);
    }
    // Status receives bSize as well and supplies the database's part of the record, along with the
    // result.
    return MainDatabase().Status(pStatus, bSize);
  });
}

bool libGetDocsPages(uint32_t* pnDocs, uint32_t* pnPages) {
  return StoreCall("libGetDocsPages", false, [&] {
    // Both out pointers are required before GetDocsPages writes to them.
    if (!pnDocs || !pnPages)
      return MainDatabase().SetLastError(eInvalidData, "libGetDocsPages: an out pointer is null");
    MainDatabase().GetDocsPages(*pnDocs, *pnPages);
    return true;
  });
}

char* libGetAnonymousIdent(void) {
  // The database's pointer is passed through unchanged; the fallback is null.
  return StoreCall("libGetAnonymousIdent", static_cast<char*>(nullptr), [] { return MainDatabase().GetAnonymousIdent(); });
}

}  // extern "C"
