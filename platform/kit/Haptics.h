// Haptic feedback of the screens (the success notification after a capture or a payment code, the light
// impact of a switch). A desktop has nothing to vibrate, so production plays nothing; tests put a
// recorder in place to see what would have been felt. Any thread.
#pragma once

class Haptics {
 public:
  enum class Feedback { NotificationSuccess, ImpactLight };

  virtual ~Haptics() = default;
  virtual void play(Feedback feedback) = 0;

  // The process's haptics: the test's recorder when one is set, else the silent production one.
  static Haptics& current();
  // Tests only: haptics (not owned) replaces the production one; null restores it.
  static void setCurrentForTest(Haptics* haptics);
};
