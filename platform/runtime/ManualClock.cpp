#include "platform/runtime/ManualClock.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "platform/runtime/Dispatch.h"

namespace {

// How long advance waits for woken workers in real time before moving on; a worker blocked on
// something other than the clock would otherwise stall the test. Only a hang may reach it: a page's
// text recognition alone takes many seconds on a busy machine.
constexpr auto kSettleLimit = std::chrono::seconds(120) * ManualClock::kRealTimeStretch;

}  // namespace

ManualClock::~ManualClock() {
  std::unique_lock lock(m_mutex);
  m_now = std::numeric_limits<qint64>::max();
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return m_sleepDeadlines.empty(); });
}

qint64 ManualClock::nowMs() const {
  std::lock_guard lock(m_mutex);
  return m_now;
}

void ManualClock::sleepFor(qint64 ms) {
  std::unique_lock lock(m_mutex);
  const qint64 wait = qMax<qint64>(ms, 0);
  const qint64 deadline = m_now > std::numeric_limits<qint64>::max() - wait ? m_now : m_now + wait;
  m_sleepDeadlines.push_back(deadline);
  m_changed.notify_all();
  m_changed.wait(lock, [&] { return m_now >= deadline; });
  m_sleepDeadlines.erase(std::find(m_sleepDeadlines.begin(), m_sleepDeadlines.end(), deadline));
  m_changed.notify_all();
}

TimerHandle ManualClock::after(qint64 ms, QObject* ctx, std::function<void()> fn) {
  Q_ASSERT(ctx);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  m_timers.push_back(Timer{nowMs() + qMax<qint64>(ms, 0), m_nextOrder++, ctx, std::move(fn), cancelled});
  return TimerHandle(cancelled);
}

void ManualClock::advance(qint64 ms) {
  const qint64 target = nowMs() + qMax<qint64>(ms, 0);
  for (;;) {
    const qint64 stop = nextStop(target);
    bool wokeSleepers = false;
    {
      std::lock_guard lock(m_mutex);
      wokeSleepers = std::any_of(m_sleepDeadlines.begin(), m_sleepDeadlines.end(),
                                 [&](qint64 deadline) { return deadline <= stop; });
      m_now = stop;
    }
    if (wokeSleepers) {
      m_changed.notify_all();
      if (!settleWorkers()) ++m_unsettledSteps;
    }
    runDueTimers();
    for (const Hook& hook : m_hooks) {
      if (hook.ctx) hook.fn();
    }
    if (stop >= target) return;
  }
}

bool ManualClock::waitForSleepers(int n, int timeoutMs) const {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return parkedLocked() >= n; });
}

int ManualClock::parkedSleepers() const {
  std::lock_guard lock(m_mutex);
  return parkedLocked();
}

void ManualClock::addTickHook(QObject* ctx, std::function<void()> hook) {
  m_hooks.push_back(Hook{ctx, std::move(hook)});
}

int ManualClock::pendingTimers() const {
  return static_cast<int>(std::count_if(m_timers.begin(), m_timers.end(),
                                        [](const Timer& t) { return t.ctx && !t.cancelled->load(); }));
}

qint64 ManualClock::nextStop(qint64 limit) const {
  std::lock_guard lock(m_mutex);
  qint64 stop = limit;
  for (const Timer& timer : m_timers) {
    if (timer.due > m_now && timer.due < stop) stop = timer.due;
  }
  for (qint64 deadline : m_sleepDeadlines) {
    if (deadline > m_now && deadline < stop) stop = deadline;
  }
  return stop;
}

void ManualClock::runDueTimers() {
  for (;;) {
    const qint64 now = nowMs();
    auto due = std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
      return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    if (due == m_timers.end() || due->due > now) return;
    // Taken out first: the callback may add timers or destroy the context.
    Timer timer = std::move(*due);
    m_timers.erase(due);
    if (timer.ctx && !timer.cancelled->load()) timer.fn();
  }
}

bool ManualClock::settleWorkers() const {
  std::unique_lock lock(m_mutex);
  const auto limit = std::chrono::steady_clock::now() + kSettleLimit;
  // Settled when every woken sleeper has left sleepFor and every busy worker task is parked again or
  // finished. Finishing tasks do not signal m_changed, so the wait polls every millisecond.
  auto settled = [&] {
    const bool wokenStillInside = std::any_of(m_sleepDeadlines.begin(), m_sleepDeadlines.end(),
                                              [&](qint64 deadline) { return deadline <= m_now; });
    return !wokenStillInside && Dispatch::busyWorkerTasks() <= parkedLocked();
  };
  while (!settled()) {
    if (std::chrono::steady_clock::now() >= limit) return false;
    m_changed.wait_for(lock, std::chrono::milliseconds(1));
  }
  return true;
}

int ManualClock::parkedLocked() const {
  return static_cast<int>(
      std::count_if(m_sleepDeadlines.begin(), m_sleepDeadlines.end(), [&](qint64 d) { return d > m_now; }));
}
