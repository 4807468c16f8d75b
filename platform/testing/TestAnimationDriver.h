// Puts every Qt animation of the process on the manual clock: elapsed() reads the clock and each step of
// ManualClock::advance ticks the animations. A newly started animation is only registered by the
// first tick after its start; UiHarness::advance ticks once before moving time.
#pragma once

#include <QAbstractAnimation>

class ManualClock;

class TestAnimationDriver : public QAnimationDriver {
  Q_OBJECT
 public:
  // Installs itself as the application's animation driver and ticks on every step of clock.
  explicit TestAnimationDriver(ManualClock& clock);
  ~TestAnimationDriver() override;
  qint64 elapsed() const override;
  void tick() { advance(); }

 private:
  ManualClock& m_clock;
};
