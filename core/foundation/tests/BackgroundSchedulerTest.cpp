/*
 * Tests the background scheduler against fakes that log what they are asked to do. The fakes are
 * an environment that counts the test thread's sleeps, image, auto-fill and analysis jobs, and a
 * gate that holds a job inside a worker until the test opens it. Most tests use a fixture whose
 * scheduler runs on that environment and is set for two workers. WaitToFinishedJob's sleep count
 * and trace text show how each wait ended. Host callbacks are plain functions, so their results go
 * to a global list under a mutex.
 */
#include "core/foundation/BackgroundScheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/foundation/CoreShutdown.h"
#include "core/foundation/HostCallbacks.h"
#include "core/foundation/IntQueue.h"
#include "core/foundation/TextUtils.h"
#include "core/foundation/testing/MemEnv.h"
#include "core/foundation/tests/GlobalTraceCapture.h"

namespace {

// Sleeps of the test thread are counted; every sleep lasts a real millisecond so that polling does
// not spin, except the test thread's once they are made instant (a wait that must run out).
class CSleepCountingEnv : public CMemEnv {
 public:
  // Only the test thread's sleeps are counted and move the fake clock. Workers sleep one real
  // millisecond without moving it, and in instant mode the test thread does not block at all.
  void SleepMillis(uint32_t nMillis) override {
    if (std::this_thread::get_id() == m_testThread) {
      m_nTestSleeps.fetch_add(1);
      CMemEnv::SleepMillis(nMillis);
      if (m_bInstant) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int TestSleeps() const { return m_nTestSleeps.load(); }
  void SetTestSleepsInstant() { m_bInstant = true; }

 private:
  // Captured when the environment is built, so it must be built on the test thread, as fixture
  // members are.
  std::thread::id m_testThread = std::this_thread::get_id();
  std::atomic<int> m_nTestSleeps{0};
  bool m_bInstant = false;  // read only by the test thread
};

// A gate a job waits at until the test opens it.
class CGate {
 public:
  // Marks the job as arrived before blocking, so WaitEntered can return. If Open came first, the
  // job passes at once.
  void Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_bEntered = true;
    m_cv.notify_all();
    m_cv.wait(lock, [this] { return m_bOpen; });
  }
  void WaitEntered() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_cv.wait(lock, [this] { return m_bEntered; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bOpen = true;
    m_cv.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_cv;
  bool m_bEntered = false;
  bool m_bOpen = false;
};

// Each InsertPageToStore call gives the next page number from 1. A load of "throw" raises an
// exception and a load of "empty.jpg" fails through the error handler; every other load is logged
// with its page.
class CFakeImageJobs : public CBackgroundImageJobs {
 public:
  uint32_t InsertPageToStore() override { return ++m_nPages; }
  bool LoadFileAsync(const char* szPath, uint32_t nPage, CErrorHandler& errors) override {
    // The gate comes first, so any load, failing or not, can be held inside the worker.
    if (m_pGate) m_pGate->Wait();
    if (std::string(szPath) == "throw") throw std::runtime_error("codec");
    if (std::string(szPath) == "empty.jpg") return errors.SetLastError(eInvalidData, "%s is empty", szPath);
    Record("load " + std::string(szPath) + " " + std::to_string(nPage));
    return true;
  }
  bool TakeAktDocument(SHeldDocument& held) override {
    Record("take");
    held = m_document;
    return m_bTakeSucceeds;
  }
  bool AktImageRestorePage(uint32_t nPage, int32_t nCommand) override {
    Record("restore " + std::to_string(nPage) + " " + std::to_string(nCommand));
    // Succeeds only for pages up to the held document's nPages. Every call is logged, whether it
    // succeeds or fails.
    return nPage <= m_document.nPages;
  }

  void Record(const std::string& s) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_log.push_back(s);
  }
  std::vector<std::string> Log() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
  }

  std::atomic<uint32_t> m_nPages{0};
  CGate* m_pGate = nullptr;
  // Handed out by TakeAktDocument. With this value the scheduler restores pages 1 to 3; with the
  // third field set to 1 it reports a native document.
  SHeldDocument m_document{7, 3, 0};
  bool m_bTakeSucceeds = true;

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_log;
};

class CBackgroundSchedulerTest : public ::testing::Test {
 protected:
  // Three hardware threads give two workers. Tests that need jobs to run in order set two threads,
  // for a single worker.
  void SetUp() override {
    m_scheduler.SetImageJobs(&m_jobs);
    m_scheduler.TEST_SetHardwareThreads(3);
  }

  // Declared before the scheduler, so the environment and the fakes are built before it and
  // destroyed after it.
  CSleepCountingEnv m_env;
  CFakeImageJobs m_jobs;
  CBackgroundScheduler m_scheduler{&m_env};
};

TEST(CBackgroundSchedulerWorkers, CountFollowsHardwareThreadsWithAtLeastOne) {
  // The worker count is one fewer than the hardware threads and never below one: 8 gives 7, and 0
  // gives 1.
  const std::pair<uint32_t, uint32_t> cases[] = {{0, 1}, {1, 1}, {2, 1}, {8, 7}};
  for (auto [nHardware, nWorkers] : cases) {
    SCOPED_TRACE(nHardware);
    EXPECT_EQ(CBackgroundScheduler::nWorkerCount(nHardware), nWorkers);
  }
}

TEST_F(CBackgroundSchedulerTest, StartsOnceStopsAndStartsAgain) {
  m_scheduler.TEST_SetHardwareThreads(8);
  CGlobalTraceCapture trace(41);
  EXPECT_TRUE(m_scheduler.Startup("/data"));
  EXPECT_EQ(m_scheduler.nThreadCount(), 7);
  // A second Startup still succeeds; it only traces that it was already running 7 threads.
  EXPECT_TRUE(m_scheduler.Startup("/data"));
  EXPECT_NE(trace.Content().find("CBackgroundScheduler::Startup war bereits gestartet 7 Threads"), std::string::npos);
  EXPECT_EQ(m_scheduler.nThreadCount(), 7);

  EXPECT_TRUE(m_scheduler.Shutdown());
  EXPECT_EQ(m_scheduler.nThreadCount(), 0);
  EXPECT_FALSE(m_scheduler.Shutdown());

  // A stopped scheduler starts again on demand and runs jobs.
  EXPECT_TRUE(m_scheduler.StartupOnDemand("/data"));
  EXPECT_EQ(m_scheduler.nThreadCount(), 7);
  CIntQueue pages;
  EXPECT_TRUE(m_scheduler.LoadOrgFile("a.jpg", &pages));
  EXPECT_TRUE(m_scheduler.WaitToFinishedJob(0));
  uint32_t nPage = 0;
  EXPECT_TRUE(pages.RemoveFirst(nPage));
  // The fake's page counter starts at 0, so the first load gets page 1.
  EXPECT_EQ(nPage, 1u);
  EXPECT_EQ(m_jobs.Log(), std::vector<std::string>{"load a.jpg 1"});
}

// A page queue that also notes the loads reported as failed.
class CLoadReceiver : public CIntQueue {
 public:
  void LoadFailed(uint32_t nPage, const char* szPath, CErrorHandler& error) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failed.push_back(std::to_string(nPage) + " " + szPath + " " + std::to_string(error.nLastError()) + " " +
                       error.sLastError());
  }
  std::vector<std::string> Failed() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failed;
  }

 private:
  std::mutex m_mutex;
  std::vector<std::string> m_failed;
};

TEST_F(CBackgroundSchedulerTest, LoadJobsPushFilledPagesAndReportFailedOnesAndKeepTheWorker) {
  m_scheduler.TEST_SetHardwareThreads(2);  // one worker: jobs run in order
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  CLoadReceiver pages;
  // Every load gets a page before it runs, the failing ones too: a.jpg 1, throw 2, empty.jpg 3,
  // d.jpg 4.
  for (const char* szPath : {"a.jpg", "throw", "empty.jpg", "d.jpg"})
    ASSERT_TRUE(m_scheduler.LoadOrgFile(szPath, &pages));
  ASSERT_TRUE(m_scheduler.WaitToFinishedJob(0));
  EXPECT_EQ(m_jobs.Log(), (std::vector<std::string>{"load a.jpg 1", "load d.jpg 4"}));
  // After the failed loads the last error is eInvalidState, yet the single worker still ran d.jpg.
  EXPECT_EQ(m_scheduler.nLastError(), uint32_t{eInvalidState});
  std::vector<uint32_t> pushed;
  for (uint32_t nPage = 0; pages.RemoveFirst(nPage);) pushed.push_back(nPage);
  EXPECT_EQ(pushed, (std::vector<uint32_t>{1, 4}));  // the empty pages never wait for recognition
  // Each failure reaches the receiver as page, path, error code and error text. The exception's
  // text appears inside the worker's own message.
  EXPECT_EQ(pages.Failed(), (std::vector<std::string>{"2 throw 8 CBackgroundThread::DoIt Command:5 Exception codec",
                                                      "3 empty.jpg 7 empty.jpg is empty"}));
}

TEST_F(CBackgroundSchedulerTest, IdleWaitAndAbortReturnAtOnce) {
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  CGlobalTraceCapture trace(100);
  EXPECT_TRUE(m_scheduler.WaitToFinishedJob(0));
  EXPECT_TRUE(m_scheduler.AbortJob());
  // With nothing queued or running, neither call sleeps and AbortJob writes no trace line.
  EXPECT_EQ(m_env.TestSleeps(), 0);
  EXPECT_EQ(trace.Content().find("AbortJob"), std::string::npos);
}

TEST_F(CBackgroundSchedulerTest, WaitWithBusyWorkerTimesOutAfterThreeSleeps) {
  CGate gate;
  m_jobs.m_pGate = &gate;
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eLoadFile, "a.jpg", 1));
  // The job is now held inside a worker, so the wait sees busy threads rather than a queued entry.
  gate.WaitEntered();
  CGlobalTraceCapture trace(11);
  EXPECT_FALSE(m_scheduler.WaitToFinishedJob(120));
  // The sleep count follows timeout / 50 + 1: 120 / 50 gives 2, plus 1 gives 3.
  EXPECT_EQ(m_env.TestSleeps(), 3);
  EXPECT_NE(trace.Content().find("WaitToFinishedJob Threads busy Timeout 120"), std::string::npos);
  gate.Open();
  // Once the gate opens the job ends, and a wait of 0 succeeds.
  EXPECT_TRUE(m_scheduler.WaitToFinishedJob(0));
}

TEST_F(CBackgroundSchedulerTest, WaitNeverReturnsTrueWhileEntriesRemain) {
  // No workers: nobody takes the entries.
  m_env.SetTestSleepsInstant();
  m_scheduler.Add(CQueueEntry(CQueueEntry::eLoadFile, "a.jpg", 1));
  CGlobalTraceCapture trace(11);
  EXPECT_FALSE(m_scheduler.WaitToFinishedJob(100));
  EXPECT_EQ(m_env.TestSleeps(), 3);
  EXPECT_NE(trace.Content().find("WaitToFinishedJob Queue not Empty Timeout 100"), std::string::npos);

  // The wait "without time-out" has a bound too.
  EXPECT_FALSE(m_scheduler.WaitToFinishedJob(0));
  EXPECT_EQ(m_scheduler.nLastError(), uint32_t{eNotFound});
  // A wait of 0 is bounded by kUnboundedWaitMillis, with the same count of one sleep per 50 ms
  // plus one. It fails with eNotFound, and the entry stays queued.
  EXPECT_EQ(m_env.TestSleeps(), 3 + CBackgroundScheduler::kUnboundedWaitMillis / 50 + 1);
  EXPECT_EQ(m_scheduler.QueueLen(), 1u);
}

TEST_F(CBackgroundSchedulerTest, RemoveAllKeepsOtherCommandsInOrder) {
  CGlobalTraceCapture trace(100);
  const int32_t commands[] = {6, 8, 6, 7, 6, 5};
  // The third argument is the page, so each entry carries its index. The command-6 entries at 0, 2
  // and 4 go; 8/1, 7/3 and 5/5 stay in their order.
  for (uint32_t i = 0; i < 6; ++i) m_scheduler.Add(CQueueEntry(commands[i], 1, i));
  EXPECT_TRUE(m_scheduler.RemoveAll(6));
  std::vector<std::pair<int32_t, uint32_t>> left;
  CQueueEntry entry;
  while (m_scheduler.RemoveFirst(entry)) left.emplace_back(entry.nCommand, entry.nPage);
  EXPECT_EQ(left, (std::vector<std::pair<int32_t, uint32_t>>{{8, 1}, {7, 3}, {5, 5}}));
  EXPECT_NE(trace.Content().find("RemoveAll:6"), std::string::npos);
}

TEST_F(CBackgroundSchedulerTest, StampsThenPagesOfTheHeldDocument) {
  m_scheduler.TEST_SetHardwareThreads(2);
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  ASSERT_TRUE(m_scheduler.LoadDocStamps(7));
  // Right after LoadDocStamps the stamps are only queued; the log gains the take and the command-1
  // restores of pages 1 to 3.
  EXPECT_EQ(m_scheduler.RestoreState(), CBackgroundScheduler::eRestoreStampsQueued);
  ASSERT_TRUE(m_scheduler.WaitToFinishedJob(0));
  // The thumbnails are in place: the pages follow without them and without a new copy.
  ASSERT_TRUE(m_scheduler.LoadDocToAktDokuPage(7));
  // The second call for document 7 queues command 3 for the same pages and takes no new copy, as
  // the single take in the log shows.
  EXPECT_EQ(m_scheduler.RestoreState(), CBackgroundScheduler::eRestoreDone);
  EXPECT_EQ(m_jobs.Log(), (std::vector<std::string>{"take", "restore 1 1", "restore 2 1", "restore 3 1",
                                                     "restore 1 3", "restore 2 3", "restore 3 3"}));
}

TEST_F(CBackgroundSchedulerTest, AnotherDocumentIsCopiedAgainAndRestoredWhole) {
  m_scheduler.TEST_SetHardwareThreads(2);
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  m_jobs.m_document = {9, 2, 0};
  // With no stamps loaded, one call takes the document and restores each of its two pages with
  // command 2.
  ASSERT_TRUE(m_scheduler.LoadDocToAktDokuPage(9));
  EXPECT_EQ(m_jobs.Log(), (std::vector<std::string>{"take", "restore 1 2", "restore 2 2"}));
}

TEST_F(CBackgroundSchedulerTest, NativeOrUncopiableDocumentsQueueNothing) {
  // With the third field set to 1, LoadDocStamps succeeds but queues nothing and reports a native
  // document.
  m_jobs.m_document = {7, 3, 1};
  ASSERT_TRUE(m_scheduler.LoadDocStamps(7));
  EXPECT_EQ(m_scheduler.RestoreState(), CBackgroundScheduler::eRestoreNativeDoc);
  EXPECT_EQ(m_scheduler.QueueLen(), 0u);

  m_jobs.m_bTakeSucceeds = false;
  // A failing take fails the call with a message naming the document, and again nothing is queued.
  EXPECT_FALSE(m_scheduler.LoadDocStamps(7));
  EXPECT_STREQ(m_scheduler.sLastError(), "LoadDocStamps CopyAktDocument 7 failed");
  EXPECT_EQ(m_scheduler.QueueLen(), 0u);
  // The named lock was released on the failure path.
  EXPECT_TRUE(m_scheduler.Lock("test"));
  EXPECT_TRUE(m_scheduler.UnLock("test"));
}

TEST_F(CBackgroundSchedulerTest, PagesRestoreAbortsQueuedJobsOfTheOldDocument) {
  // Without workers the old document's jobs stay queued until the new restore aborts them.
  m_scheduler.Add(CQueueEntry(CQueueEntry::eRestoreStamp, 5, 1));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eRestoreStamp, 5, 2));
  m_scheduler.TEST_SetHardwareThreads(2);
  // Runs on its own thread, so the test can start the workers while the restore is under way. The
  // loop waits for three queued entries first.
  std::thread restorer([this] { m_scheduler.LoadDocToAktDokuPage(7); });
  while (m_scheduler.QueueLen() != 3) std::this_thread::yield();
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  restorer.join();
  // Only the new document's three pages ran, with command 2. The two stamp entries queued earlier
  // never reached the fake.
  EXPECT_EQ(m_jobs.Log(), (std::vector<std::string>{"take", "restore 1 2", "restore 2 2", "restore 3 2"}));
}

// --- Auto-fill and analysis jobs ---

class CFakeAutoFill : public CBackgroundAutoFill {
 public:
  void AddSearchText(const char*) override {}
  // Fails for the text "fail" or for zero flags. sText gives the fixed result that gets reported.
  bool SearchAutoFillThread(const char* szText, uint32_t nFlags) override {
    return std::string(szText) != "fail" && nFlags != 0;
  }
  std::string sText() override { return "1;MUE Mueller "; }
  void SetReady() override { m_nReady.fetch_add(1); }
  void SetAbort() override { m_bAbort.store(true); }
  bool AbortRequested() override { return m_bAbort.load(); }
  std::atomic<int> m_nReady{0};
  std::atomic<bool> m_bAbort{false};
};

class CFakeAnalysis : public CBackgroundAnalysisJobs {
 public:
  void AnalyzeDocPage(uint32_t nAccessKey, uint32_t nPage) override {
    m_log.push_back("records " + std::to_string(nAccessKey) + "/" + std::to_string(nPage));
  }
  std::string AnalyzeDocPageJson(uint32_t nAccessKey, uint32_t nPage) override {
    return "{\"key\":" + std::to_string(nAccessKey) + ",\"page\":" + std::to_string(nPage) + "}";
  }
  bool ReadGiroCode(const uint8_t*, uint32_t nSize, uint32_t nWidth, uint32_t, uint32_t) override {
    m_log.push_back("giro " + std::to_string(nSize) + " " + std::to_string(nWidth));
    return false;
  }
  std::vector<std::string> m_log;  // one worker writes, the test reads after the wait
};

// Host callbacks are plain function pointers, so results land in this global, guarded against the
// worker threads.
std::mutex g_resultsMutex;
std::vector<std::string> g_results;

int ReceiveResult(const char* szText) {
  std::lock_guard<std::mutex> lock(g_resultsMutex);
  g_results.emplace_back(szText);
  ExternDataFree(const_cast<char*>(szText));  // the receiver owns its copy
  return 1;
}
void ReceiveJson(const char* szJson) { ReceiveResult(szJson); }

TEST_F(CBackgroundSchedulerTest, AutoFillAndAnalysisResultsReachTheHost) {
  CFakeAutoFill autoFill;
  CFakeAnalysis analysis;
  m_scheduler.SetAutoFill(&autoFill);
  m_scheduler.SetAnalysisJobs(&analysis);
  SHostCallbacks callbacks;
  callbacks.pfnSearchAutoFillReady = ReceiveResult;
  callbacks.pfnDataAnalyzerReadyJson = ReceiveJson;
  SetHostCallbacks(callbacks);
  g_results.clear();

  // A single worker runs the entries in the order they were added, so the order of the results is
  // fixed.
  m_scheduler.TEST_SetHardwareThreads(2);
  ASSERT_TRUE(m_scheduler.Startup("/data"));
  static const uint8_t kPixels[4] = {};
  m_scheduler.Add(CQueueEntry(CQueueEntry::eSearchAutoFill, "MUE", 3));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eSearchAutoFill, "fail", 3));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eAnalyzeDocPageJson, 12, 2));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eAnalyzeDocPage, 12, 1));
  m_scheduler.Add(CQueueEntry(CQueueEntry::eReadGiroCode, kPixels, 4, 2, 2, 2));
  ASSERT_TRUE(m_scheduler.WaitToFinishedJob(0));
  // Only the successful search and the JSON analysis reach the host. The record analysis and the
  // giro read, which returns false, are only logged.
  EXPECT_EQ(g_results, (std::vector<std::string>{"1;MUE Mueller ", "{\"key\":12,\"page\":2}"}));
  EXPECT_EQ(analysis.m_log, (std::vector<std::string>{"records 12/1", "giro 4 2"}));
  EXPECT_EQ(autoFill.m_nReady.load(), 1);  // the failed search did not mark the matcher

  // An aborted search reports nothing but frees the matcher for the next one.
  autoFill.SetAbort();
  m_scheduler.Add(CQueueEntry(CQueueEntry::eSearchAutoFill, "MUE", 3));
  ASSERT_TRUE(m_scheduler.WaitToFinishedJob(0));
  EXPECT_EQ(g_results.size(), 2u);
  // The aborted search added no result but still marked the matcher ready.
  EXPECT_EQ(autoFill.m_nReady.load(), 2);
  m_scheduler.Shutdown();
  // The callbacks are cleared so that no later test calls into this file's receivers.
  SetHostCallbacks(SHostCallbacks());
}

TEST(CIntQueueTest, EmptyQueueLeavesTheOutValueAndKeepsOrder) {
  CIntQueue queue;
  uint32_t nValue = 42;
  // A failing RemoveFirst or PeakFirst leaves the out value at 42.
  EXPECT_FALSE(queue.RemoveFirst(nValue));
  EXPECT_FALSE(queue.PeakFirst(nValue));
  EXPECT_EQ(nValue, 42u);
  queue.Add(3);
  queue.Add(5);
  EXPECT_TRUE(queue.IntInQueue(5));
  EXPECT_FALSE(queue.IntInQueue(4));
  EXPECT_TRUE(queue.PeakFirst(nValue));
  EXPECT_EQ(nValue, 3u);
  EXPECT_TRUE(queue.RemoveFirst(nValue));
  EXPECT_TRUE(queue.RemoveFirst(nValue));
  EXPECT_EQ(nValue, 5u);
  queue.Add(1);
  queue.Clear();
  EXPECT_FALSE(queue.PeakFirst(nValue));
}

TEST(CBackgroundSchedulerGlobal, CoreShutdownJoinsRunningWorkersAndTheSchedulerStartsAgain) {
  CFakeImageJobs jobs;
  CGate gate;
  jobs.m_pGate = &gate;
  // This is the process-wide scheduler that CoreShutdown stops, not a fixture's scheduler.
  CBackgroundScheduler& scheduler = BackgroundScheduler();
  scheduler.SetImageJobs(&jobs);
  ASSERT_TRUE(scheduler.Startup("/data"));
  scheduler.Add(CQueueEntry(CQueueEntry::eLoadFile, "a.jpg", 1));
  gate.WaitEntered();
  // Opens the gate after 20 ms of real time, so CoreShutdown has to wait for the held job.
  std::thread opener([&gate] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    gate.Open();
  });
  CoreShutdown();  // returns only when the running job has ended and every worker is joined
  EXPECT_EQ(scheduler.nThreadCount(), 0);
  EXPECT_EQ(jobs.Log(), std::vector<std::string>{"load a.jpg 1"});
  opener.join();

  ASSERT_TRUE(scheduler.Startup("/data"));
  scheduler.Add(CQueueEntry(CQueueEntry::eLoadFile, "b.jpg", 2));
  EXPECT_TRUE(scheduler.WaitToFinishedJob(0));
  CoreShutdown();
  // Cleared after the shutdown so the global scheduler keeps no pointer to the local fakes.
  scheduler.SetImageJobs(nullptr);
  EXPECT_EQ(jobs.Log(), (std::vector<std::string>{"load a.jpg 1", "load b.jpg 2"}));
}

}  // namespace
