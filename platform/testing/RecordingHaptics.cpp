/*
 * Each member takes m_mutex, so feedback played from any thread lands in one ordered list;
 * played() returns a copy made under the lock.
 */
#include "platform/testing/RecordingHaptics.h"

void RecordingHaptics::play(Feedback feedback) {
  std::lock_guard lock(m_mutex);
  m_played.push_back(feedback);
}

std::vector<Haptics::Feedback> RecordingHaptics::played() const {
  std::lock_guard lock(m_mutex);
  return m_played;
}

void RecordingHaptics::clear() {
  std::lock_guard lock(m_mutex);
  m_played.clear();
}
