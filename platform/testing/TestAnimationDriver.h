// Puts every Qt animation of the process on the manual clock: elapsed() reads the clock and each step of
// ManualClock::advance ticks the animations while any run. A newly started animation is only registered
// by the first tick after its start; UiHarness::advance ticks once before moving time.
#pragma once

#include <QAbstractAnimation>

class ManualClock;

class TestAnimationDriver : public QAnimationDriver {
  Q_OBJECT
 public:
  // Installs itself as the application's animation driver and ticks on every step of clock.
  explicit TestAnimationDriver(ManualClock& clock);
  ~TestAnimationDriver() override;
  // Milliseconds on the clock since the driver was last started. Qt stops the driver when the last
  // animation ends and counts the time of the next ones from 0 when it starts again: the clock's
  // absolute reading would make an animation started after a pause jump to its end.
  qint64 elapsed() const override;
  // Advances the running animations. Nothing while the driver is stopped: a tick then would start it
  // with no animation, and the next animation would count from that earlier start.
  void tick();

 protected:
  void start() override;

 private:
  ManualClock& m_clock;
  qint64 m_startMs = 0;
};
