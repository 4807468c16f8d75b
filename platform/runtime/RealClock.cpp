#include "platform/runtime/RealClock.h"

#include <QThread>
#include <QTimer>

RealClock::RealClock() { m_elapsed.start(); }

qint64 RealClock::nowMs() const { return m_elapsed.elapsed(); }

void RealClock::sleepFor(qint64 ms) {
  if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}

TimerHandle RealClock::after(qint64 ms, QObject* ctx, std::function<void()> fn) {
  Q_ASSERT(ctx);
  auto cancelled = std::make_shared<std::atomic<bool>>(false);
  // A single-shot timer with a context is dropped by Qt when the context is destroyed.
  QTimer::singleShot(std::chrono::milliseconds(qMax<qint64>(ms, 0)), ctx, cancellable(cancelled, std::move(fn)));
  return TimerHandle(cancelled);
}
