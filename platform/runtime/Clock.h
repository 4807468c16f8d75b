// Time for the public layer. Every delay, poll and timer of the screens goes through the process-wide
// clock so that tests can swap in a manual one; production uses RealClock. nowMs and sleepFor may be
// called from any thread, after only from the main thread.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <memory>

class QObject;

// Handle of one pending timer; cancelling it keeps its callback from running. Copies share the timer.
class TimerHandle {
 public:
  TimerHandle() = default;
  explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled) : m_cancelled(std::move(cancelled)) {}
  // Harmless on an empty handle and after the callback ran.
  void cancel();

 private:
  std::shared_ptr<std::atomic<bool>> m_cancelled;
};

class Clock {
 public:
  virtual ~Clock() = default;

  // Monotonic milliseconds since an arbitrary start.
  virtual qint64 nowMs() const = 0;
  // Blocks the calling worker thread for ms. Never call it on the main thread.
  virtual void sleepFor(qint64 ms) = 0;
  // Runs fn on the main thread once ms have passed, unless ctx is destroyed first or the handle is
  // cancelled. ctx must not be null: a late callback is always bound to the object it works on.
  virtual TimerHandle after(qint64 ms, QObject* ctx, std::function<void()> fn) = 0;

  // The process-wide clock: the real one unless a test installed another.
  static Clock& current();
  // Tests only: installs clock (not owned; must outlive its use), null restores the real clock.
  static void setCurrentForTest(Clock* clock);
};

// Wraps fn so that it does nothing once the flag is set.
std::function<void()> cancellable(const std::shared_ptr<std::atomic<bool>>& cancelled, std::function<void()> fn);
