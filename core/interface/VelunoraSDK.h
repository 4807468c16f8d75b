// CVelunoraSDK: the one SDK object behind the flat functions (VelunoraSDK()). It owns the
// initialised flag, the SDK's last error (what libGetLastError reports), the queue of pages waiting
// for the host's text recognition and the last analysis result; everything else belongs to the
// core's global services, which Init points at the data folder "<base>/Velunora/".
//
// Threads: any thread may call any operation. Init runs alone: it waits until no flat function
// runs and holds new ones back until it is done (CInterfaceCall). The queue has its own mutex; the
// analysis result is guarded by m_jsonMutex; the flags are atomics.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>

#include "core/foundation/ErrorHandler.h"
#include "core/interface/FileLoadFeed.h"
#include "core/interface/OCRReaderQueue.h"

class CEnv;
struct DeviceConfig;

class CVelunoraSDK : public CErrorHandler {
 public:
  static constexpr int kVersion = 10600;
  static constexpr int kMaxLoadSide = 4000;
  // A page image that cannot be rendered this many times in a row is finished without words.
  static constexpr int kMaxRenderFailures = 3;
  // The longest wait for file loads: only a hang reaches it.
  static constexpr int kFileLoadWaitMillis = 60000;

  // pEnv: clocks and sleeps of the waits (null: the real environment); must outlive the object.
  explicit CVelunoraSDK(CEnv* pEnv = nullptr);
  ~CVelunoraSDK() override;

  // ---- Start-up (VelunoraSDK.cpp) ----
  // Creates or loads the installation in szBasePath + "/Velunora" and starts the workers. False
  // with the failing step's error; a failed Init leaves the object uninitialised. While the object
  // is initialised, another data folder is refused (error 8) and the running one stays.
  bool Init(const char* szBasePath, uint32_t nAppVersion);
  // Resets the last error; false with error 13 "VelunoraSDK not INIT" before Init.
  bool CheckInit();
  bool IsInit() const { return m_bInit.load(); }
  // Host level 0..6 to tracer 0, 1, 3, 11, 21, 31, 100; above 6: 41.
  static int TraceLevelOfLogLevel(int nLevel);
  void SetLogLevel(int nLevel);
  bool DeleteTempFiles(bool bResetTrace);
  std::string sDataPath() const;
  // Keeps a copy of a background analysis result for AnalyzeDoc; null and "" are ignored.
  void DataAnalyzerReadyJsonInternal(const char* szJson);

  // ---- Page stack (VelunoraSDKPages.cpp) ----
  bool InitScanStapel(bool bFreePages, bool bEditPages);
  bool LoadFile(const char* szPath);
  bool LoadFile(const uint8_t* pData, int nSize, const char* szExtension, int nMaxSide);
  bool AddPage(const char* szPath);
  bool AddPage(const uint8_t* pData, int nSize, const char* szExtension, int nMaxSide);
  bool ImageManagerCut(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
  // Waits (up to kFileLoadWaitMillis) until the files of LoadFile and AddPage with a path are loaded;
  // false with the first that could not be read (its code, "LoadFile <path> could not be read: <why>")
  // or error 4 when the loads did not end in time.
  bool WaitForFileLoads();
  // The stack's pages as a PDF once every page has its text. Pages still waiting for recognition when
  // it stalls (WaitForBackgroudReady gives up): no file, null with error 4 naming those pages; the
  // stack stays as it is, so a later call writes once the text has come.
  char* WritePDF(const char* szFolder, const char* szName, bool bOverwrite, int nPageFormat, int nMaxSizeKB);
  char* WriteImage(int nPage, const char* szPath);
  bool GetImage(int nPage, uint8_t** ppJpeg, int* pnSize, int nSource);
  // The e-invoice rendered through "<data>/XRechnungTemplate.txt" becomes the scan stack (one PDF
  // page file) and its payment data go to the document analysis; true only when both succeed.
  bool LoadXRechnung(const uint8_t* pXML, int nSize);

  // ---- Text recognition and analysis (VelunoraSDKText.cpp) ----
  // Core-owned result: valid until the next AnalyzeDoc or InitScanStapel.
  const char* AnalyzeDoc();
  char* GetText(int nPage);
  // Opens the full text's page for the host's words. Its lock is waited for outside the flat call's
  // hold on start-up: a thread with a page open takes that hold again for every word.
  bool OpenTextPage(int nPage, int nWidth, int nHeight);
  // Writes the page's text and queues its analysis, unless the page waits again for a newer image.
  bool WriteOCRFile(int nPage);
  // Takes the finished page out of the queue. False (code 2) when the queue is empty or another page
  // leads: that one keeps its place, the finished one leaves.
  bool OCRPageReadFinish(int nPage);
  // The head page's image for the host (peek: it stays queued, marked as handed out).
  bool NextOCRPageJPG(int* pnPage, uint8_t** ppJpeg, int* pnSize, bool bPeek);
  bool NextOCRPage(uint32_t& nPage) { return m_OCRReaderQueue.RemoveFirst(nPage); }
  // Finishes page nPage without words, unless bCancelReadOCR is set while its text is open.
  void ReadOCRAktPage(int nPage);
  COCRReaderQueue& OCRReaderQueue() { return m_OCRReaderQueue; }

  // ---- Waits for the recognition and the background work (VelunoraSDKWaits.cpp) ----
  // Each wait ends as soon as what it waits for holds, and gives up only when neither the recognition
  // nor the background jobs moved on for kProgressSpanMillis (a job still running counts as moving on
  // up to the scheduler's own bound): the host's recogniser may take seconds a page, or hang.
  // Until the queue is empty and the background jobs are done; false with error 4 "WaitForBackgroundReady
  // Timeout OCR Queue Len:%d" when the recognition stalled.
  bool WaitForBackgroudReady();
  // While background jobs are queued or running (the analysis's wait for its pages); false when they
  // stalled for nSpanMillis.
  bool WaitForBackgroundJobs(int nSpanMillis);
  // The host's recognition moved on: a word arrived, a page was finished, or the host still reads a page.
  void NoteRecognitionProgress() { m_nRecognitionProgress.fetch_add(1, std::memory_order_relaxed); }
  // The core shuts down: every wait gives up at its next poll, and so do those that start before the
  // next Init.
  void EndWaits() { m_bEndWaits = true; }

  // ---- Device configuration ----
  bool ReadDeviceConfig(DeviceConfig& config);
  bool SetScanConfig(uint16_t nJpegQuality, uint32_t nOCRColorMode);

  // Held shared by every flat function and exclusively by Init.
  std::shared_mutex& InitMutex() { return m_initMutex; }

 private:
  bool InitLocked(const std::string& sDataFolder, uint32_t nAppVersion);
  bool InstallNew(const std::string& sFolder);
  bool LoadInstallation(const std::string& sFolder);
  bool RenderXRechnung(const std::string& sTemplatePath, const uint8_t* pXML, int nSize);
  void AddPageToReadOCROnDemand();
  // False with the error of the first file load of the stack that failed; true when none did.
  bool ReportFailedLoad();
  void SleepMillis(uint32_t nMillis);
  static constexpr uint32_t kPollMillis = 100;
  // The wait of the queue's 51 checks 100 ms apart, now the time a wait allows without progress.
  static constexpr int kProgressSpanMillis = 51 * kPollMillis;
  // Polls every 100 ms while fnStill holds: true once it no longer does, false when nothing moved on for
  // nSpanMillis (see the waits above) or the core shuts down.
  bool WaitWhileProgress(const std::function<bool()>& fnStill, int nSpanMillis);
  // Changes whenever the recognition or the background jobs move on.
  uint64_t nProgressStamp() const;
  // No background job queued or running (true without a scheduler).
  static bool BackgroundIdle();
  // Nothing queued, loading or analysed since the last reset: no analysis result can come.
  bool NothingToAnalyse() const;

  CEnv* m_pEnv;
  std::shared_mutex m_initMutex;
  std::atomic<bool> m_bInit{false};
  std::atomic<uint32_t> m_nAppVersion{101};
  std::atomic<bool> m_bAnalyzePages{false};
  std::atomic<bool> m_bReadOCROnDemand{false};
  std::atomic<bool> m_bEndWaits{false};
  std::atomic<uint64_t> m_nRecognitionProgress{0};
  COCRReaderQueue m_OCRReaderQueue;
  CFileLoadFeed m_loadFeed{m_OCRReaderQueue};  // the scheduler's loads report here

  mutable std::mutex m_pathMutex;  // guards m_sDataPath (written by Init)
  std::string m_sDataPath;

  struct SFree {
    void operator()(char* p) const;
  };
  std::mutex m_jsonMutex;  // guards the two results below
  // The newest result of the background analysis, not yet handed out.
  std::unique_ptr<char, SFree> m_sAnalyzeResultJson;
  // The result the last AnalyzeDoc handed out; kept until the next AnalyzeDoc or reset.
  std::unique_ptr<char, SFree> m_sHandedOutJson;

  std::mutex m_renderMutex;  // guards the two below
  uint32_t m_nRenderFailPage = 0;
  int m_nRenderFailures = 0;
};

// The global SDK object; built on first use and never destroyed.
CVelunoraSDK& VelunoraSDK();
// m_sDataPath of the global object ("" before Init).
std::string GetConstDataPath();

// RAII of one flat call: holds the SDK's init mutex shared unless the thread already does (a
// host callback that calls back into the interface).
class CInterfaceCall {
 public:
  CInterfaceCall();
  ~CInterfaceCall();
  CInterfaceCall(const CInterfaceCall&) = delete;
  CInterfaceCall& operator=(const CInterfaceCall&) = delete;
  static bool InsideCall();
  // Runs fnWait with this thread's hold on the init mutex let go and takes it again afterwards, so a
  // call never waits for another lock while it holds start-up back (that lock is always taken first).
  static void OutsideCall(const std::function<void()>& fnWait);

 private:
  bool m_bLocked = false;
};
