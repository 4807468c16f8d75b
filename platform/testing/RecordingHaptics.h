// The haptics of the tests: records every feedback played, in order. Any thread.
#pragma once

#include <mutex>
#include <vector>

#include "platform/kit/Haptics.h"

class RecordingHaptics : public Haptics {
 public:
  void play(Feedback feedback) override;
  std::vector<Feedback> played() const;
  void clear();

 private:
  mutable std::mutex m_mutex;
  std::vector<Feedback> m_played;  // guarded by m_mutex
};
