/*
 * Resolves the process-wide clock (an atomically installed test clock, else a lazily made real
 * one) and lets TimerHandle::cancel stop a wrapped callback through a shared flag.
 */
#include "platform/runtime/Clock.h"

#include "platform/runtime/RealClock.h"

namespace {

std::atomic<Clock*> g_testClock{nullptr};

Clock& realClock() {
  static RealClock* clock = new RealClock();  // never destroyed: timers may outlive static teardown
  return *clock;
}

}  // namespace

void TimerHandle::cancel() {
  if (m_cancelled) m_cancelled->store(true);
}

Clock& Clock::current() {
  Clock* clock = g_testClock.load();
  return clock ? *clock : realClock();
}

void Clock::setCurrentForTest(Clock* clock) { g_testClock.store(clock); }

std::function<void()> cancellable(const std::shared_ptr<std::atomic<bool>>& cancelled, std::function<void()> fn) {
  return [cancelled, fn = std::move(fn)] {
    // The flag is read only when the callback fires, so cancelling after it ran does nothing.
    if (!cancelled->load()) fn();
  };
}
