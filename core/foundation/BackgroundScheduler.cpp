/*
 * Runs queued commands on a pool of worker threads. Each CBackgroundThread polls the shared
 * CQueueBackgroundQueue, takes one entry, and hands it to RunJob. RunJob dispatches the entry to
 * the image, analysis or auto-fill hooks registered on the scheduler. A named lock serialises the
 * document-restore entry points. Those entry points record the held document and a restore state,
 * so LoadDocToAktDokuPage can reuse thumbnails that LoadDocStamps queued. BackgroundScheduler is
 * the process-wide instance; it registers its own shutdown step.
 */
#include "core/foundation/BackgroundScheduler.h"

#include <exception>
#include <new>

#include "core/foundation/CoreShutdown.h"
#include "core/foundation/Env.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/IntQueue.h"
#include "core/foundation/Tracer.h"

namespace {

// What InsertPageToStore returns when it could not reserve a page.
constexpr uint32_t kInsertFailed = 0xFFFFFFFF;

// Holds the scheduler's named lock for one operation.
class CNamedLockGuard {
 public:
  // Lock blocks until the named lock is free. The destructor releases it on every return path,
  // including the early false returns of the restore entry points.
  CNamedLockGuard(CBackgroundScheduler& scheduler, const char* szOwner) : m_scheduler(scheduler), m_szOwner(szOwner) {
    m_scheduler.Lock(m_szOwner);
  }
  ~CNamedLockGuard() { m_scheduler.UnLock(m_szOwner); }
  CNamedLockGuard(const CNamedLockGuard&) = delete;
  CNamedLockGuard& operator=(const CNamedLockGuard&) = delete;

 private:
  CBackgroundScheduler& m_scheduler;
  const char* m_szOwner;
};

// Registered once by BackgroundScheduler, so the global workers are joined when the core runs its
// shutdown steps.
void StopGlobalScheduler() { BackgroundScheduler().Shutdown(); }

}  // namespace

// Polls until m_bStop is set. The flag is checked only between jobs, so a running job always
// finishes before the thread ends.
void CBackgroundThread::DoIt() {
  CQueueBackgroundQueue& queue = m_pScheduler->m_queue;
  while (!m_bStop.load()) {
    CQueueEntry entry;
    bool bTaken;
    {
      std::lock_guard<std::mutex> lock(queue.Mutex());
      bTaken = queue.RemoveFirstLocked(entry);
      // Marked busy under the queue lock: a waiter never sees neither the entry nor a busy worker.
      if (bTaken) m_bBusy.store(true);
    }
    if (bTaken) {
      Tracer().Write(41, "CBackgroundThread::DoIt %d AccessKey:%d, Page:%d", entry.nCommand, entry.nAccessKey,
                     entry.nPage);
      m_pScheduler->RunJob(entry);
      // Counted even when the job threw, because RunJob catches every exception.
      m_pScheduler->m_nJobsDone.fetch_add(1);
      continue;
    }
    // The worker is marked idle only after a take finds the queue empty. A worker that moves
    // straight on to the next entry never shows idle in between.
    m_bBusy.store(false);
    m_pScheduler->m_pEnv->SleepMillis(CBackgroundScheduler::kIdlePollMillis);
  }
  m_bBusy.store(false);
}

// A null environment falls back to CEnv::Default, so m_pEnv is never null.
CBackgroundScheduler::CBackgroundScheduler(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) {
  SetClassName("CBackgroundScheduler");
}

// Waits at most 10 × 500 ms = 5 s for a named-lock holder to release the lock, then shuts down
// whether or not it did.
CBackgroundScheduler::~CBackgroundScheduler() {
  for (int i = 0; i < 10; ++i) {
    {
      std::lock_guard<std::mutex> lock(m_ownerMutex);
      if (m_sLockOwner.empty()) break;
    }
    m_pEnv->SleepMillis(500);
  }
  Shutdown();
}

// 8 reported threads give 7 workers; 1 or 0 give one worker.
uint32_t CBackgroundScheduler::nWorkerCount(uint32_t nHardwareThreads) {
  // One thread stays for the host; a platform that reports no count still gets a worker, or
  // queued jobs would never run.
  if (nHardwareThreads > 1) return nHardwareThreads - 1;
  return 1;
}

// A second call while running only traces and returns true. m_nTestHardwareThreads, when set,
// replaces the reported hardware count.
bool CBackgroundScheduler::Startup(const char* szBasePath) {
  std::lock_guard<std::mutex> lock(m_startMutex);
  if (m_nThreadCount.load() != 0 || !m_ThreadPool.empty()) {
    Tracer().Write(3, "CBackgroundScheduler::Startup war bereits gestartet %d Threads, m_ThreadPool.size():%d",
                   m_nThreadCount.load(), static_cast<int>(m_ThreadPool.size()));
    return true;
  }
  m_sBasePath = szBasePath ? szBasePath : "";
  uint32_t nThreads = nWorkerCount(m_nTestHardwareThreads ? *m_nTestHardwareThreads
                                                          : std::thread::hardware_concurrency());
  // All records first: their addresses must not change while threads run.
  m_Workers.clear();
  for (uint32_t i = 0; i < nThreads; ++i) m_Workers.push_back(std::make_unique<CBackgroundThread>(this));
  // Each thread gets a raw pointer to its record. m_Workers owns the records and keeps them until
  // Shutdown has joined every thread.
  for (auto& pWorker : m_Workers) m_ThreadPool.emplace_back([p = pWorker.get()] { p->DoIt(); });
  m_nThreadCount.store(static_cast<int32_t>(nThreads));
  Tracer().Write(41, "CBackgroundScheduler::Startup %d Threads gestartet", static_cast<int>(nThreads));
  return true;
}

bool CBackgroundScheduler::StartupOnDemand(const char* szBasePath) {
  // Checked without the lock; Startup checks again under m_startMutex, so two racing calls start
  // only one pool.
  if (m_nThreadCount.load() == 0) return Startup(szBasePath);
  return true;
}

// Sets every stop flag before joining any thread, so the workers wind down in parallel. Entries
// still queued stay in m_queue and run after a later Startup. Returns false when no pool is
// running.
bool CBackgroundScheduler::Shutdown() {
  std::lock_guard<std::mutex> lock(m_startMutex);
  Tracer().Write(41, "CBackgroundScheduler::Shutdown");
  if (m_nThreadCount.load() == 0) return false;
  Tracer().Write(41, "CBackgroundScheduler::Shutdown Threads:%d", m_nThreadCount.load());
  for (auto& pWorker : m_Workers) pWorker->m_bStop.store(true);
  for (std::thread& thread : m_ThreadPool) thread.join();
  // Pool and records go, so that a later Startup starts afresh.
  m_ThreadPool.clear();
  m_Workers.clear();
  Tracer().Write(41, "CBackgroundScheduler::Shutdown Exit");
  m_nThreadCount.store(0);
  return true;
}

bool CBackgroundScheduler::RemoveAll(int32_t nCommand) {
  m_queue.RemoveAll(nCommand);
  return true;
}

// Scans under m_startMutex, so Shutdown cannot clear m_Workers during the scan.
bool CBackgroundScheduler::AnyWorkerBusy() {
  std::lock_guard<std::mutex> lock(m_startMutex);
  for (auto& pWorker : m_Workers)
    if (pWorker->m_bBusy.load()) return true;
  return false;
}

// A timeout below 1 means a bound of kUnboundedWaitMillis, which ends with Fail rather than a
// plain false. The queue phase and the busy phase share one budget. Each sleep takes
// kWaitPollMillis off it, and the wait stops once less than one poll is left. Even a tiny timeout
// therefore sleeps once before it fails.
bool CBackgroundScheduler::WaitToFinishedJob(int32_t nTimeoutMillis) {
  const bool bBounded = nTimeoutMillis >= 1;
  int32_t nLeft = bBounded ? nTimeoutMillis : kUnboundedWaitMillis;
  uint32_t nLastLen = QueueLen();
  while (QueueLen() != 0) {
    m_pEnv->SleepMillis(kWaitPollMillis);
    uint32_t nLen = QueueLen();
    // Traced only when the length changes, not on every poll.
    if (nLen != nLastLen) Tracer().Write(41, "CBackgroundScheduler::WaitToFinishedJob QueueLen %d", nLen);
    nLastLen = nLen;
    if (nLeft < static_cast<int32_t>(kWaitPollMillis)) {
      if (!bBounded)
        return Fail(eNotFound, "CBackgroundScheduler::WaitToFinishedJob Queue not Empty after %d ms",
                            kUnboundedWaitMillis);
      Tracer().Write(11, "CBackgroundScheduler::WaitToFinishedJob Queue not Empty Timeout %d", nTimeoutMillis);
      return false;
    }
    nLeft -= kWaitPollMillis;
  }
  // An empty queue is not enough: the last entries taken may still be running, and workers flag
  // themselves busy as they take an entry.
  while (AnyWorkerBusy()) {
    m_pEnv->SleepMillis(kWaitPollMillis);
    if (nLeft < static_cast<int32_t>(kWaitPollMillis)) {
      if (!bBounded)
        return Fail(eNotFound, "CBackgroundScheduler::WaitToFinishedJob Threads busy after %d ms",
                            kUnboundedWaitMillis);
      Tracer().Write(11, "CBackgroundScheduler::WaitToFinishedJob Threads busy Timeout %d", nTimeoutMillis);
      return false;
    }
    nLeft -= kWaitPollMillis;
  }
  Tracer().Write(41, "CBackgroundScheduler::WaitToFinishedJob Exit");
  return true;
}

// Drops every pending entry, but cannot interrupt jobs already running; it waits for those to
// finish.
bool CBackgroundScheduler::AbortJob() {
  if (QueueLen() != 0) Tracer().Write(41, "AbortJob");
  m_queue.Clear();
  for (int32_t nWaited = 0; AnyWorkerBusy(); nWaited += kWaitPollMillis) {
    if (nWaited >= kUnboundedWaitMillis)
      return Fail(eNotFound, "AbortJob Thread still busy after %d ms", kUnboundedWaitMillis);
    Tracer().Write(41, "AbortJob ThreadBusy");
    m_pEnv->SleepMillis(kWaitPollMillis);
  }
  return true;
}

// The owner name is read and set under m_ownerMutex only. m_namedLock is taken outside it. UnLock
// needs m_ownerMutex before it releases the named lock, so waiting while holding it would block
// the holder forever.
bool CBackgroundScheduler::Lock(const char* szOwner) {
  const char* szName = szOwner ? szOwner : "";
  {
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    if (!m_sLockOwner.empty())
      Tracer().Write(11, "LockCVImage by %s, wait for:%s", szName, m_sLockOwner.c_str());
    else
      Tracer().Write(41, "LockCVImage by %s", szName);
  }
  m_namedLock.lock();  // held across calls until UnLock: a named lock, not a scope
  std::lock_guard<std::mutex> lock(m_ownerMutex);
  m_sLockOwner = szName;
  return true;
}

// Does not compare szOwner with the recorded owner. The owner is cleared before the release, so
// the next Lock records its own name.
bool CBackgroundScheduler::UnLock(const char* szOwner) {
  Tracer().Write(21, "UnLock by %s", szOwner ? szOwner : "");
  {
    std::lock_guard<std::mutex> lock(m_ownerMutex);
    m_sLockOwner.clear();
  }
  m_namedLock.unlock();
  return true;
}

// The page number is reserved now, on the caller's thread, so it is fixed before the load runs. 0
// counts as a failed reservation too.
bool CBackgroundScheduler::LoadOrgFile(const char* szPath, CIntQueue* pPageQueue) {
  CBackgroundImageJobs* pJobs = m_pImageJobs.load();
  if (pJobs == nullptr) return Fail(eInvalidState, "LoadOrgFile no image engine registered");
  uint32_t nPage = pJobs->InsertPageToStore();
  if (nPage == kInsertFailed || nPage == 0) return Fail(eInvalidData, "LoadOrgFile no page reserved");
  Add(CQueueEntry(CQueueEntry::eLoadFileToQueue, szPath, nPage, pPageQueue));
  return true;
}

// On failure the held key is reset to 0, so LoadDocToAktDokuPage cannot take the old thumbnails
// for this document. Both callers hold the named lock, which guards the non-atomic page count and
// document type.
bool CBackgroundScheduler::TakeAktDocument(uint32_t nAccessKey) {
  CBackgroundImageJobs* pJobs = m_pImageJobs.load();
  CBackgroundImageJobs::SHeldDocument held;
  if (pJobs == nullptr || !pJobs->TakeAktDocument(held)) {
    m_nHeldAccessKey.store(0);
    return Fail(eInvalidData, "LoadDocStamps CopyAktDocument %d failed", nAccessKey);
  }
  m_nHeldAccessKey.store(held.nAccessKey);
  m_nHeldPages = held.nPages;
  m_nHeldDocType = held.nDocType;
  return true;
}

// Queues only the thumbnails of pages 1 to m_nHeldPages and returns without waiting. A native
// document queues nothing and ends in eRestoreNativeDoc.
bool CBackgroundScheduler::LoadDocStamps(uint32_t nAccessKey) {
  CNamedLockGuard lock(*this, "LoadDocStamps");
  AbortJob();
  if (!TakeAktDocument(nAccessKey)) return false;
  if (m_nHeldDocType != 0) {
    m_nRestoreState.store(eRestoreNativeDoc);
    Tracer().Write(41, "LoadDocStamps Accesskey:%d kein Image DocType:%d", nAccessKey, m_nHeldDocType);
    return true;
  }
  m_nRestoreState.store(eRestoreQueued);
  for (uint32_t n = 1; n <= m_nHeldPages; ++n) Add(CQueueEntry(CQueueEntry::eRestoreStamp, nAccessKey, n));
  // eRestoreStampsQueued, together with the held key, tells LoadDocToAktDokuPage that the
  // thumbnails are already on their way.
  m_nRestoreState.store(eRestoreStampsQueued);
  return true;
}

// Command 3 (page files without thumbnails) is used only when the same document's thumbnails were
// queued; any other state aborts, takes the document again and queues command 2. It waits for the
// whole queue, other callers' entries included. eRestoreDone is set only when that wait succeeds.
bool CBackgroundScheduler::LoadDocToAktDokuPage(uint32_t nAccessKey) {
  Tracer().Write(41, "LoadDocToAktDokuPage Start");
  CNamedLockGuard lock(*this, "LoadDocToAktDokuPage");
  int32_t nCommand = CQueueEntry::eRestorePageNoStamp;
  if (m_nHeldAccessKey.load() != nAccessKey || m_nRestoreState.load() != eRestoreStampsQueued) {
    // Queued restores of another document must not write into the folder being emptied.
    AbortJob();
    if (!TakeAktDocument(nAccessKey)) return false;
    nCommand = CQueueEntry::eRestorePage;
  }
  m_nRestoreState.store(eRestoreQueued);
  for (uint32_t n = 1; n <= m_nHeldPages; ++n) Add(CQueueEntry(nCommand, nAccessKey, n));
  // 0 selects the bounded-by-kUnboundedWaitMillis wait, which fails through Fail.
  if (!WaitToFinishedJob(0)) return false;
  m_nRestoreState.store(eRestoreDone);
  Tracer().Write(41, "LoadDocToAktDokuPage Exit");
  return true;
}

// Commands 1 to 3 and any unknown number fall through to the restore job.
void CBackgroundScheduler::RunJob(const CQueueEntry& entry) {
  // A failing job never stops its worker, nor may it end the host.
  try {
    switch (entry.nCommand) {
      case CQueueEntry::eLoadFile:
      case CQueueEntry::eLoadFileToQueue:
        SaveFileAsync(entry);
        break;
      case CQueueEntry::eAnalyzeDocPage:
      case CQueueEntry::eAnalyzeDocPageJson:
        AnalyzeDocPage(entry);
        break;
      case CQueueEntry::eSearchAutoFill:
        SearchAutoFill(entry);
        break;
      case CQueueEntry::eReadGiroCode:
        ReadGiroCode(entry);
        break;
      default:
        AktImageRestorePage(entry);
        break;
    }
    return;
  } catch (const std::bad_alloc&) {
    Fail(eOutOfMemory, "CBackgroundThread::DoIt Command:%d bad_alloc", entry.nCommand);
  } catch (const std::exception& e) {
    Fail(eInvalidState, "CBackgroundThread::DoIt Command:%d Exception %s", entry.nCommand, e.what());
  } catch (...) {
    Fail(eInvalidState, "CBackgroundThread::DoIt Command:%d Unknown Exception", entry.nCommand);
  }
  // Reached only through an exception: a load that threw failed like any other.
  ReportThrownLoad(entry);
}

// Acts only on entries that carry a page queue. Without this report, a load that threw would leave
// its receiver waiting for that page.
void CBackgroundScheduler::ReportThrownLoad(const CQueueEntry& entry) {
  if (entry.pPageQueue == nullptr) return;
  CErrorHandler failure;
  {
    // The scheduler's last error is read under m_errorMutex, since other workers may set it at the
    // same time.
    std::lock_guard<std::mutex> lock(m_errorMutex);
    failure.RouteLastError(nLastError(), sLastError());
  }
  // An exception from the receiver is only traced, so the worker keeps running.
  try {
    entry.pPageQueue->LoadFailed(entry.nPage, entry.sText.c_str(), failure);
  } catch (...) {
    Tracer().Write(3, "CBackgroundScheduler load of page %d not reported: exception", entry.nPage);
  }
}

void CBackgroundScheduler::SaveFileAsync(const CQueueEntry& entry) {
  Tracer().Write(41, "CBackgroundScheduler SaveFileAsync %d Start", entry.nPage);
  // The job's own error record keeps the reason of one load apart from concurrent loads.
  CErrorHandler errors;  // this job's own: loads run concurrently
  errors.SetClassName("CBackgroundScheduler");
  CBackgroundImageJobs* pJobs = m_pImageJobs.load();
  // With no image engine registered, SetLastError's result counts as the load result, and errors
  // carries the reason.
  const bool bLoaded = pJobs ? pJobs->LoadFileAsync(entry.sText.c_str(), entry.nPage, errors)
                             : errors.SetLastError(eInvalidState, "SaveFileAsync no image engine registered");
  // A page that holds nothing never waits for recognition: its receiver learns why instead.
  if (entry.pPageQueue) {
    if (bLoaded) {
      entry.pPageQueue->Add(entry.nPage);
    } else {
      entry.pPageQueue->LoadFailed(entry.nPage, entry.sText.c_str(), errors);
    }
  }
  Tracer().Write(41, "CBackgroundScheduler SaveFileAsync %d Exit", entry.nPage);
}

void CBackgroundScheduler::AnalyzeDocPage(const CQueueEntry& entry) {
  Tracer().Write(41, "BackgroundScheduler AnalyzeDocPage Page:%d Start", entry.nPage);
  CBackgroundAnalysisJobs* pJobs = m_pAnalysisJobs.load();
  if (pJobs == nullptr) {
    Fail(eInvalidState, "AnalyzeDocPage Page:%d no analyser registered", entry.nPage);
    return;
  }
  if (entry.nCommand == CQueueEntry::eAnalyzeDocPageJson) {
    // Measured in processor microseconds and traced in milliseconds.
    int64_t nStart = m_pEnv->ProcessorMicros();
    std::string sJson = pJobs->AnalyzeDocPageJson(entry.nAccessKey, entry.nPage);
    DataAnalyzerReadyJson(sJson.c_str());
    Tracer().Write(41, "BackgroundScheduler AnalyzeDocPage Page:%d Exit Json %d", entry.nPage,
                   static_cast<int>((m_pEnv->ProcessorMicros() - nStart) / 1000));
    return;
  }
  pJobs->AnalyzeDocPage(entry.nAccessKey, entry.nPage);
  Tracer().Write(41, "BackgroundScheduler AnalyzeDocPage %d Exit", entry.nPage);
}

// The result goes to the host only when the search succeeded and no abort was requested. SetReady
// follows every successful search, aborted or not. A failed search or a missing matcher is only
// traced.
void CBackgroundScheduler::SearchAutoFill(const CQueueEntry& entry) {
  const char* szText = entry.sText.c_str();
  Tracer().Write(100, "501 CBackgroundScheduler SearchAutoFill sValue:%s", szText);
  CBackgroundAutoFill* pAutoFill = m_pAutoFill.load();
  if (pAutoFill && pAutoFill->SearchAutoFillThread(szText, entry.nPage)) {
    if (!pAutoFill->AbortRequested()) {
      Tracer().Write(100, "502 CBackgroundScheduler SearchAutoFillReady sValue:%s", szText);
      SearchAutoFillReady(pAutoFill->sText().c_str());
    }
    pAutoFill->SetReady();
  } else {
    Tracer().Write(100, "503 CBackgroundScheduler SearchAutoFill failed sValue:%s", szText);
  }
  Tracer().Write(100, "510 CBackgroundScheduler SearchAutoFill Exit sValue:%s", szText);
}

void CBackgroundScheduler::ReadGiroCode(const CQueueEntry& entry) {
  // The result is not used: the payment-code reader reports through its own channel.
  if (CBackgroundAnalysisJobs* pJobs = m_pAnalysisJobs.load())
    pJobs->ReadGiroCode(entry.pData, entry.nPage, entry.nWidth, entry.nHeight, entry.nStride);
}

void CBackgroundScheduler::AktImageRestorePage(const CQueueEntry& entry) {
  // nCommand is passed through, so the implementation picks the thumbnail, the page file, or both.
  if (CBackgroundImageJobs* pJobs = m_pImageJobs.load()) pJobs->AktImageRestorePage(entry.nPage, entry.nCommand);
}

CBackgroundScheduler& BackgroundScheduler() {
  // Created on the first call, with thread-safe static initialisation, and never deleted; the
  // shutdown step is registered exactly once.
  static CBackgroundScheduler* pScheduler = [] {
    auto* p = new CBackgroundScheduler();
    RegisterShutdownStep(&StopGlobalScheduler);
    return p;
  }();
  return *pScheduler;
}
