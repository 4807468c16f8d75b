// CBackgroundScheduler: the core's slow work on a small pool of worker threads that take commands
// from one queue: image file loads into the page stack, page analyses, the auto-fill search and the
// restore of a stored document's pages into "/aktDokuPages". The jobs reach the image engine, the
// analysis and the store's matcher through the hooks of BackgroundJobs.h.
//
// One global instance, BackgroundScheduler(), never destroyed; it registers a shutdown step, so
// CoreShutdown() stops and joins its workers. Tests build their own on a CEnv whose sleeps they
// control. Workers and waiters poll with short sleeps through the CEnv (idle workers 20 ms, waiters
// 50 ms). Every wait has a bound: a wait "without time-out" ends after kUnboundedWaitMillis with
// error 4.
//
// Threads: every operation may be called from any thread except Startup/Shutdown from a worker.
// The queue count, stop and busy flags are atomics read without the queue lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/BackgroundJobs.h"
#include "core/foundation/BackgroundQueue.h"
#include "core/foundation/ErrorHandler.h"

class CEnv;
class CIntQueue;
class CBackgroundScheduler;

// One worker's record; the scheduler keeps them at fixed addresses while its threads run.
class CBackgroundThread {
 public:
  explicit CBackgroundThread(CBackgroundScheduler* pScheduler) : m_pScheduler(pScheduler) {}
  // The worker's loop, until the stop flag is set.
  void DoIt();

  std::atomic<bool> m_bStop{false};
  std::atomic<bool> m_bBusy{false};

 private:
  CBackgroundScheduler* m_pScheduler;
};

class CBackgroundScheduler : public CErrorHandler {
 public:
  enum enRestoreState : int32_t {
    eRestoreNone = 0,
    eRestoreQueued = 1,       // restore jobs being queued
    eRestoreStampsQueued = 2, // thumbnail jobs queued for the held document
    eRestoreDone = 3,         // all pages of the held document restored
    eRestoreNativeDoc = 4,    // the held document is native, without page images
  };

  static constexpr uint32_t kIdlePollMillis = 20;
  static constexpr uint32_t kWaitPollMillis = 50;
  static constexpr int32_t kUnboundedWaitMillis = 60000;

  // pEnv (null: the real one) gives the sleeps and clocks; it must outlive the scheduler.
  explicit CBackgroundScheduler(CEnv* pEnv = nullptr);
  // Waits up to 5 s while the named lock has an owner, then stops and joins the workers; queued
  // entries are dropped.
  ~CBackgroundScheduler() override;
  CBackgroundScheduler(const CBackgroundScheduler&) = delete;
  CBackgroundScheduler& operator=(const CBackgroundScheduler&) = delete;

  // Hooks (not owned; null: the jobs are dropped). Set them before Startup or while idle.
  void SetImageJobs(CBackgroundImageJobs* pJobs) { m_pImageJobs.store(pJobs); }
  void SetAnalysisJobs(CBackgroundAnalysisJobs* pJobs) { m_pAnalysisJobs.store(pJobs); }
  void SetAutoFill(CBackgroundAutoFill* pAutoFill) { m_pAutoFill.store(pAutoFill); }
  CBackgroundAutoFill* AutoFill() const { return m_pAutoFill.load(); }

  // Starts the workers (hardware threads - 1 when above 1, at least one) unless they run; always
  // true. A scheduler that was shut down starts again.
  bool Startup(const char* szBasePath);
  // Startup when no worker runs; always true.
  bool StartupOnDemand(const char* szBasePath);
  // Stops and joins every worker; false when none was running. Queued entries stay.
  bool Shutdown();
  // Workers for a platform that reports nHardwareThreads.
  static uint32_t nWorkerCount(uint32_t nHardwareThreads);

  void Add(const CQueueEntry& entry) { m_queue.Add(entry); }
  bool RemoveFirst(CQueueEntry& entry) { return m_queue.RemoveFirst(entry); }
  // Removes every queued entry of nCommand; the others keep their order. Always true.
  bool RemoveAll(int32_t nCommand);
  uint32_t QueueLen() const { return m_queue.Count(); }
  int32_t nThreadCount() const { return m_nThreadCount.load(); }
  int32_t RestoreState() const { return m_nRestoreState.load(); }

  // True when the queue is empty and no worker is busy; does not wait.
  bool IsIdle() { return QueueLen() == 0 && !AnyWorkerBusy(); }
  // Jobs run to their end since the scheduler was built: a waiter sees the background work move on.
  uint64_t nJobsDone() const { return m_nJobsDone.load(); }
  // True when the queue is empty and no worker is busy; false when nTimeoutMillis ran out first
  // (polls of 50 ms, counted; below 1: kUnboundedWaitMillis, then error 4).
  bool WaitToFinishedJob(int32_t nTimeoutMillis);
  // Empties the queue and waits until no worker is busy (running jobs are not interrupted); false
  // with error 4 when a job is still busy after kUnboundedWaitMillis.
  bool AbortJob();

  // The named lock: a plain mutex with the name of the operation holding it. Always true.
  bool Lock(const char* szOwner);
  bool UnLock(const char* szOwner);

  // Reserves the next page of the stack and queues its load (command 5) with the page queue, which
  // receives the page once it is filled or, when it cannot be, the reason (LoadFailed); false
  // (error 7) when no page could be reserved or no image hook is registered.
  bool LoadOrgFile(const char* szPath, CIntQueue* pPageQueue);
  // Copies the current stored document and queues the thumbnail restore of every page.
  bool LoadDocStamps(uint32_t nAccessKey);
  // Restores every page of the current stored document into "/aktDokuPages" and waits for it;
  // false (error 4) when the restore does not end within kUnboundedWaitMillis.
  bool LoadDocToAktDokuPage(uint32_t nAccessKey);

  const std::string& sBasePath() const { return m_sBasePath; }

  void TEST_SetHardwareThreads(uint32_t nThreads) { m_nTestHardwareThreads = nThreads; }

 private:
  friend class CBackgroundThread;

  // Runs one job on the calling worker; exceptions of a hook are recorded, never passed on.
  void RunJob(const CQueueEntry& entry);
  void SaveFileAsync(const CQueueEntry& entry);
  // Hands the error of a load job that threw to its page queue as the reason the page stayed empty.
  void ReportThrownLoad(const CQueueEntry& entry);
  void AnalyzeDocPage(const CQueueEntry& entry);
  void SearchAutoFill(const CQueueEntry& entry);
  void ReadGiroCode(const CQueueEntry& entry);
  void AktImageRestorePage(const CQueueEntry& entry);
  bool AnyWorkerBusy();
  // Copies the current document into the image hook; error 7 with the caller's text on failure.
  bool TakeAktDocument(uint32_t nAccessKey);
  // SetLastError under m_errorMutex: workers and callers record errors concurrently.
  template <typename... Args>
  bool Fail(uint32_t nCode, const char* szFormat, Args... args) {
    std::lock_guard<std::mutex> lock(m_errorMutex);
    return SetLastError(nCode, szFormat, args...);
  }

  CEnv* m_pEnv;
  CQueueBackgroundQueue m_queue;
  std::atomic<CBackgroundImageJobs*> m_pImageJobs{nullptr};
  std::atomic<CBackgroundAnalysisJobs*> m_pAnalysisJobs{nullptr};
  std::atomic<CBackgroundAutoFill*> m_pAutoFill{nullptr};

  std::mutex m_startMutex;  // serialises Startup and Shutdown; guards the four below
  std::vector<std::unique_ptr<CBackgroundThread>> m_Workers;
  std::vector<std::thread> m_ThreadPool;
  std::string m_sBasePath;
  std::optional<uint32_t> m_nTestHardwareThreads;
  std::atomic<int32_t> m_nThreadCount{0};
  std::atomic<uint64_t> m_nJobsDone{0};

  std::mutex m_namedLock;    // the named lock itself
  std::mutex m_ownerMutex;   // guards m_sLockOwner
  std::string m_sLockOwner;  // empty when free

  std::atomic<int32_t> m_nRestoreState{eRestoreNone};
  std::atomic<uint32_t> m_nHeldAccessKey{0};
  uint32_t m_nHeldPages = 0;   // written and read under the named lock
  int32_t m_nHeldDocType = 0;  // written and read under the named lock
  std::mutex m_errorMutex;     // serialises the writers of the last error
};

// The global scheduler; built on first use, never destroyed; CoreShutdown() stops its workers.
CBackgroundScheduler& BackgroundScheduler();
