/*
 * Implements the SDK object. Init builds the data folder under the base path, opens the trace,
 * wires the lower layers' hooks once per process, creates or loads the installation and starts the
 * background scheduler. A shared mutex separates start-up from flat calls: Init takes it
 * exclusively, each thread's outermost CInterfaceCall takes it shared, and OutsideCall lets it go
 * while the thread waits. Errors of the services the start-up drives are copied into the SDK
 * object's last error.
 */
#include "core/interface/VelunoraSDK.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "core/analysis/AnalyzeDataHooks.h"
#include "core/analysis/MasterDataFolder.h"
#include "core/analysis/PageTextRenderer.h"
#include "core/foundation/CoreShutdown.h"
#include "core/foundation/Crypto.h"
#include "core/foundation/DeviceConfigStorage.h"
#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageEngineStoreLink.h"
#include "core/image/ImageManager.h"
#include "core/interface/DocumentDeletion.h"
#include "core/interface/FacadeServices.h"
#include "core/interface/HostCallbackBridge.h"
#include "core/interface/MainDatabaseStoreLink.h"
#include "core/interface/ProductXMLWiring.h"
#include "core/interface/SchedulerWiring.h"
#include "core/interface/AnalysisWiring.h"
#include "core/store/MainDatabase.h"
#include "core/store/VolltextDB.h"

namespace {
constexpr const char* kDummyDevice = "DummyDeviceSDK";
constexpr const char* kDummyUser = "DummyUserSDK";
constexpr uint8_t kPasswordStoreNone = 5;

// Nesting depth of guarded calls on this thread: only the outermost CInterfaceCall takes the
// shared lock, so a flat function called back from inside the core never locks twice.
thread_local int t_nCallDepth = 0;

// "<base>/Velunora": one trailing separator of the base is dropped.
std::string DataFolderOf(const char* szBasePath) {
  // Example: "/data/" gives "/data/Velunora", "/data//" loses only one separator and gives
  // "/data//Velunora", and null gives "/Velunora".
  std::string sFolder = szBasePath ? szBasePath : "";
  if (!sFolder.empty() && (sFolder.back() == '/' || sFolder.back() == '\\')) sFolder.pop_back();
  return sFolder + "/Velunora";
}

// Whether two names of the data folder name the same folder ("/a//Velunora/" and "/a/Velunora").
bool SameFolder(const std::string& sOne, const std::string& sOther) {
  const auto normal = [](const std::string& s) {
    // lexically_normal folds repeated separators and "." but keeps a trailing separator, which the
    // loop strips; a lone "/" is kept.
    std::string sNormal = std::filesystem::path(s).lexically_normal().string();
    while (sNormal.size() > 1 && sNormal.back() == '/') sNormal.pop_back();
    return sNormal;
  };
  return normal(sOne) == normal(sOther);
}

// Everything the core's lower layers need of the layers above, registered before any service runs;
// once per process, so a later Init never swaps a hook a worker is using.
void WireServices() {
  static std::once_flag once;
  // A later Init with the same folder keeps the hooks wired by the first.
  std::call_once(once, [] {
    RegisterAnalyzeDataHooks();
    SetMasterDataFolderFunction(&GetConstDataPath);
    RegisterHostCallbackForwarders();
    SPageImageHooks hooks;
    // The hooks look up ImageManager() at each call instead of holding a reference.
    hooks.fnIsEditingScanStack = [] { return ImageManager().EditMode() == CImageManager::eEditScannedPages; };
    hooks.fnReadRegion = [](uint32_t nPage, CRect& rect) { return ImageManager().OCRReadAusschnitt(nPage, rect); };
    hooks.fnPages = [] { return ImageManager().nPages(); };
    hooks.fnAktPage = [] { return ImageManager().nAktPage(); };
    hooks.fnAktDocumentPages = [] {
      // Reports the stack's page count only while a stored document is being viewed, otherwise 0.
      return ImageManager().EditMode() == CImageManager::eViewAktDoc ? ImageManager().nPages() : 0u;
    };
    hooks.fnAktPageText = [](uint32_t nPage, std::vector<uint8_t>& record) {
      const uint8_t* pText = nullptr;
      uint32_t nSize = 0;
      // The text is copied into the caller's record; on false the record is left untouched.
      if (!ImageManager().GetAktPageTextData(&pText, &nSize, static_cast<int>(nPage))) return false;
      record.assign(pText, pText + nSize);
      return true;
    };
    VolltextDB().SetPageImageHooks(std::move(hooks));
    RegisterPageTextRenderer();
    ImageManager().SetPageTextSource(&VolltextDB());
    SPageTextService pageText;
    pageText.fnGetText = [](int nPage, uint32_t& nErrorCode, char* szError, size_t nErrorSize) {
      char* szText = VolltextDB().GetText(nPage);
      // On a null text, the full-text store's error code and message go to the caller, with
      // snprintf cutting the message to nErrorSize.
      if (!szText) {
        nErrorCode = VolltextDB().nLastError();
        std::snprintf(szError, nErrorSize, "%s", VolltextDB().sLastError());
      }
      return szText;
    };
    SetPageTextService(std::move(pageText));
    // Stored documents, their editing history and the store's flag changes reach each other
    // through these links.
    static auto* pImageLink = new CImageEngineStoreLink(ImageManager());
    static auto* pHistoryLink = new CMainDatabaseStoreLink(MainDatabase(), ImageManager());
    ImageManager().SetStoredDocumentLink(&DeletingDocLink());
    ImageManager().SetStoreLink(pHistoryLink);
    MainDatabase().SetImageLink(pImageLink);
    RegisterBackgroundScheduler();
    RegisterDocumentAnalysis();
    RegisterProductXMLHooks();
    // Registered after the scheduler's step, so it runs before it: a host thread waiting in the core
    // (for a PDF, an analysis) lets go at once instead of waiting out a recogniser that has stopped.
    RegisterShutdownStep([] { VelunoraSDK().EndWaits(); });
  });
}
}  // namespace

CVelunoraSDK& VelunoraSDK() {
  static CVelunoraSDK* pSDK = new CVelunoraSDK();  // never destroyed: workers may call in during exit
  return *pSDK;
}

std::string GetConstDataPath() { return VelunoraSDK().sDataPath(); }

void CVelunoraSDK::SFree::operator()(char* p) const { std::free(p); }

// Without an environment the default CEnv is used; SleepMillis goes through it.
CVelunoraSDK::CVelunoraSDK(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) { SetClassName("CVelunoraSDK"); }

CVelunoraSDK::~CVelunoraSDK() = default;

bool CVelunoraSDK::Init(const char* szBasePath, uint32_t nAppVersion) {
  // A thread inside a guarded call already holds the shared lock, so taking it exclusively here
  // would deadlock; such a call is refused instead.
  if (CInterfaceCall::InsideCall())
    return SetLastError(eInvalidState, "Init called from inside a callback of the core");
  std::unique_lock lock(m_initMutex);
  // The main database publishes every service's errors; build it before any of them can fail.
  MainDatabase();
  const std::string sFolder = DataFolderOf(szBasePath);
  // A repeated Init is accepted only for the same folder, compared after normalisation, and it
  // reruns the whole start-up under the exclusive lock.
  if (m_bInit && !SameFolder(sDataPath(), sFolder))
    return SetLastError(eInvalidState, "Init %s refused: the core runs in %s", sFolder.c_str(), sDataPath().c_str());
  return InitLocked(sFolder, nAppVersion);
}

bool CVelunoraSDK::InitLocked(const std::string& sFolder, uint32_t nAppVersion) {
  m_nAppVersion = nAppVersion;
  // m_bInit drops first, so a failure at any step below leaves the SDK uninitialised and CheckInit
  // reports eNotInitialized.
  m_bInit = false;
  m_bEndWaits = false;
  {
    std::lock_guard guard(m_pathMutex);
    // The path is stored with its trailing separator under its own mutex, so sDataPath can read it
    // from any thread without the start-up lock.
    m_sDataPath = sFolder + "/";
  }
  CImageManager& engine = ImageManager();
  if (!engine.FileExists(sFolder.c_str()) && !engine.CreateDir(sFolder.c_str(), CImageManager::eBaseAbsolute, false))
    return SetLastError(eFailed, "Basedir %s cound cot created", sFolder.c_str());

  // The trace is reopened in the new folder at the level already set, before the steps below trace
  // anything.
  Tracer().OpenTrace(Tracer().GetTraceLevel(), (sFolder + "/Velunora.txt").c_str(), "VelunoraSDK", m_nAppVersion);
  WireServices();
  m_bAnalyzePages = true;
  m_bReadOCROnDemand = true;
  engine.SetOptions(false, true);
  if (!engine.SetAppPath(sFolder.c_str(), sFolder.c_str(), "")) return SetLastError(engine);
  VolltextDB().SetBasePath(sFolder.c_str(), "", "");

  // A fresh installation creates its stores and an existing one reads its configuration and loads
  // the database; either failure returns with the failing service's error already copied.
  if (engine.IsNewInstalled() ? !InstallNew(sFolder) : !LoadInstallation(sFolder)) return false;

  const SSchedulerService& scheduler = SchedulerService();
  if (scheduler.fnStartup) {
    // Without a registered scheduler the start-up still succeeds.
    scheduler.fnStartup(sFolder.c_str());
  } else {
    Tracer().Write(11, "CVelunoraSDK::Init no background scheduler: loads and waits run on the caller's thread");
  }
  m_bInit = true;
  return true;
}

bool CVelunoraSDK::InstallNew(const std::string& sFolder) {
  const char* szFolder = sFolder.c_str();
  MainDatabase().SetBasePath(szFolder, kDummyDevice, kDummyUser);
  // Each failure names its step in the trace and leaves that service's error for the host.
  if (!ImageManager().Install()) {
    Tracer().Write(3, "CreateDB ImageManager.Install() failed");
    return SetLastError(ImageManager());
  }
  if (!CryptoFactory().InitKeyStorage("", szFolder, "", kPasswordStoreNone, false)) {
    Tracer().Write(3, "CreateDB CryptoFactory.InitKeyStorage failed");
    return SetLastError(CryptoFactory());
  }
  if (!DeviceConfigStorage().Init(szFolder, false, kPasswordStoreNone)) {
    Tracer().Write(3, "CreateDB DeviceConfigStorage.Init failed");
    return SetLastError(DeviceConfigStorage());
  }
  if (!MainDatabase().Create()) {
    Tracer().Write(3, "CreateDB MainDatabase.Create failed");
    return SetLastError(MainDatabase());
  }
  return true;
}

bool CVelunoraSDK::LoadInstallation(const std::string& sFolder) {
  const char* szFolder = sFolder.c_str();
  CDeviceConfigStorage& config = DeviceConfigStorage();
  if (!config.Read(szFolder)) {
    // An unreadable configuration is not fatal: a new one is written and loading goes on.
    Tracer().Write(11, "CVelunoraSDK::Init ConfigData.DAT unreadable (%s): a new one is written", config.sLastError());
    if (!config.Init(szFolder, false, kPasswordStoreNone)) return SetLastError(config);
  }
  // An empty device name falls back to the dummy device, while the Load below still passes the
  // dummy names.
  const char* szDevice = config.sDeviceName()[0] != '\0' ? config.sDeviceName() : kDummyDevice;
  MainDatabase().SetBasePath(szFolder, szDevice, kDummyUser);
  if (!MainDatabase().Load(kDummyDevice, kDummyUser, "", kPasswordStoreNone)) return SetLastError(MainDatabase());
  return true;
}

bool CVelunoraSDK::CheckInit() {
  // The previous error is cleared first, so a successful check leaves no stale error.
  ResetLastError();
  if (!m_bInit) return SetLastError(eNotInitialized, "VelunoraSDK not INIT");
  return true;
}

int CVelunoraSDK::TraceLevelOfLogLevel(int nLevel) {
  // Maps log levels 0 to 6 onto trace levels: 3 gives 11, anything above 6 gives 41 and a negative
  // level gives 0.
  static constexpr int kLevels[] = {0, 1, 3, 11, 21, 31, 100};
  if (nLevel < 0) return 0;
  return nLevel <= 6 ? kLevels[nLevel] : 41;
}

void CVelunoraSDK::SetLogLevel(int nLevel) { Tracer().SetTraceLevel(TraceLevelOfLogLevel(nLevel)); }

bool CVelunoraSDK::DeleteTempFiles(bool bResetTrace) {
  CImageManager& engine = ImageManager();
  // Stops at the first failing engine step and copies the engine's error; the trace is reset only
  // after both engine steps succeed.
  if (!engine.EmptyTempDir() || !engine.FreeAllScannedPages()) return SetLastError(engine);
  if (bResetTrace && !Tracer().Reset()) return SetLastError(eFailed, "Tracer.Reset failed");
  return true;
}

std::string CVelunoraSDK::sDataPath() const {
  std::lock_guard guard(m_pathMutex);
  return m_sDataPath;
}

void CVelunoraSDK::DataAnalyzerReadyJsonInternal(const char* szJson) {
  // Null or empty JSON keeps the previous result. strdup runs before the mutex is taken, so the
  // lock covers only the swap, and reset frees the old copy through SFree.
  if (szJson != nullptr && szJson[0] != '\0') {
    char* pCopy = strdup(szJson);
    std::lock_guard guard(m_jsonMutex);
    // The text handed out by AnalyzeDoc stays until the host's next AnalyzeDoc.
    m_sAnalyzeResultJson.reset(pCopy);
  }
  Tracer().Write(100, "CVelunoraSDK::DataAnalyzerReadyJsonInternal %s", szJson ? szJson : "");
}

void CVelunoraSDK::SleepMillis(uint32_t nMillis) { m_pEnv->SleepMillis(nMillis); }

CInterfaceCall::CInterfaceCall() {
  // Post-increment: only the thread's outermost call sees depth 0 and takes the lock, while nested
  // calls just count.
  if (t_nCallDepth++ == 0) {
    VelunoraSDK().InitMutex().lock_shared();
    m_bLocked = true;
  }
}

CInterfaceCall::~CInterfaceCall() {
  --t_nCallDepth;
  // Only the object that took the lock releases it.
  if (m_bLocked) VelunoraSDK().InitMutex().unlock_shared();
}

bool CInterfaceCall::InsideCall() { return t_nCallDepth > 0; }

void CInterfaceCall::OutsideCall(const std::function<void()>& fnWait) {
  // Outside any guarded call there is no lock to drop, so the wait runs directly.
  if (t_nCallDepth == 0) return fnWait();
  std::shared_mutex& gate = VelunoraSDK().InitMutex();
  // The shared lock is dropped so an Init on another thread is not held up by a waiting thread.
  // SRelock retakes it even when fnWait throws, so the outer CInterfaceCall's unlock stays
  // balanced.
  gate.unlock_shared();
  struct SRelock {
    std::shared_mutex& gate;
    ~SRelock() { gate.lock_shared(); }
  } relock{gate};
  fnWait();
}
