// The test clock: time moves only in advance(). Due main-queue timers run in order of their due time
// (ties in order of creation), each with the clock reading its due time; workers blocked in sleepFor
// wake when time reaches their deadline, and advance lets them finish their pass before time moves on.
// advance, after and the tick hooks belong to the main thread; nowMs, sleepFor and waitForSleepers to
// any thread.
#pragma once

#include <QPointer>

#include <atomic>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/runtime/Clock.h"

class ManualClock final : public Clock {
 public:
  ManualClock() = default;
  // Wakes the threads still parked in sleepFor and waits until they have left it: a worker that
  // outlives the test (a camera's frame thread, a process-long loop) goes on with the clock in force
  // then instead of waiting in a destroyed one.
  ~ManualClock() override;
  ManualClock(const ManualClock&) = delete;
  ManualClock& operator=(const ManualClock&) = delete;

  // How much longer the real-time limits of waiting for workers are in sanitizer builds, which run
  // work (text recognition above all) several times slower, on a loaded machine slower still.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  static constexpr int kRealTimeStretch = 6;
#else
  static constexpr int kRealTimeStretch = 1;
#endif

  qint64 nowMs() const override;
  void sleepFor(qint64 ms) override;
  TimerHandle after(qint64 ms, QObject* ctx, std::function<void()> fn) override;

  // Moves time forward by ms in steps: to each due timer and sleeper deadline, then to the end. After
  // waking sleepers it waits (real time, bounded) until the woken workers are parked again or done, so a
  // worker that sleeps 100 ms per pass makes exactly one pass per 100 ms advanced.
  void advance(qint64 ms);
  // Blocks until at least n threads are parked in sleepFor with their deadline still ahead; false when
  // that does not happen within timeoutMs of real time.
  bool waitForSleepers(int n, int timeoutMs = 5000) const;
  // Threads parked in sleepFor with their deadline still ahead.
  int parkedSleepers() const;
  // Called on the main thread after every step of advance (the animation driver ticks here).
  void addTickHook(QObject* ctx, std::function<void()> hook);
  // Main-queue timers neither run nor cancelled nor dropped.
  int pendingTimers() const;
  // Steps of advance after which woken workers were still running when the real-time limit ran out: a
  // worker blocked on something other than the clock, or a bare thread the busy count does not know.
  // The harness fails the test with this count instead of waiting longer.
  int unsettledSteps() const { return m_unsettledSteps.load(); }

 private:
  struct Timer {
    qint64 due;
    uint64_t order;
    QPointer<QObject> ctx;
    std::function<void()> fn;
    std::shared_ptr<std::atomic<bool>> cancelled;
  };
  struct Hook {
    QPointer<QObject> ctx;
    std::function<void()> fn;
  };

  // Earliest timer or sleeper deadline after now and not after limit; limit when there is none.
  qint64 nextStop(qint64 limit) const;
  void runDueTimers();
  // False when the workers did not settle within the real-time limit.
  bool settleWorkers() const;
  int parkedLocked() const;

  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  // Guarded by m_mutex.
  qint64 m_now = 0;
  std::vector<qint64> m_sleepDeadlines;
  // Main thread only.
  std::vector<Timer> m_timers;
  std::vector<Hook> m_hooks;
  uint64_t m_nextOrder = 0;
  std::atomic<int> m_unsettledSteps{0};
};
