/*
 * Ties Qt's animation driver to a ManualClock. The clock's tick hook calls tick, and start records
 * the clock reading that elapsed counts from.
 */
#include "platform/testing/TestAnimationDriver.h"

#include "platform/runtime/ManualClock.h"

TestAnimationDriver::TestAnimationDriver(ManualClock& clock) : m_clock(clock) {
  install();
  clock.addTickHook(this, [this] { tick(); });
}

TestAnimationDriver::~TestAnimationDriver() { uninstall(); }

qint64 TestAnimationDriver::elapsed() const { return m_clock.nowMs() - m_startMs; }

void TestAnimationDriver::tick() {
  if (isRunning()) advance();
}

void TestAnimationDriver::start() {
  // Read before the base start runs, so elapsed is 0 when Qt first asks after this start.
  m_startMs = m_clock.nowMs();
  QAnimationDriver::start();
}
