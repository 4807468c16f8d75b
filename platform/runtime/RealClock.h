// The production clock: QElapsedTimer, QThread::msleep and single-shot QTimers bound to their context.
#pragma once

#include <QElapsedTimer>

#include "platform/runtime/Clock.h"

class RealClock final : public Clock {
 public:
  RealClock();
  qint64 nowMs() const override;
  void sleepFor(qint64 ms) override;
  TimerHandle after(qint64 ms, QObject* ctx, std::function<void()> fn) override;

 private:
  QElapsedTimer m_elapsed;
};
