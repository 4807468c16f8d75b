/*
 * Samples the processor clock of the thread that built the heartbeat, from a thread of its own
 * once per interval, and runs beat only when that clock has moved. The destructor sets m_done
 * under the mutex and notifies, which ends the wait at once, and then joins the thread.
 */
#include "ui/shared/ReadingHeartbeat.h"

#include <pthread.h>

#include <utility>

namespace {

thread_local bool t_onBeatThread = false;

std::chrono::nanoseconds ProcessorTime(clockid_t clock) {
  timespec used{};
  clock_gettime(clock, &used);
  return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

}  // namespace

ReadingHeartbeat::ReadingHeartbeat(std::function<void()> beat, std::chrono::milliseconds interval)
    : m_beat(std::move(beat)), m_interval(interval) {
  // Without a readable clock for the reader, no thread starts and beat never runs.
  m_readerClockKnown = pthread_getcpuclockid(pthread_self(), &m_readerClock) == 0;
  if (m_readerClockKnown) m_thread = std::thread([this] { run(); });
}

ReadingHeartbeat::~ReadingHeartbeat() {
  {
    std::lock_guard lock(m_mutex);
    m_done = true;
  }
  m_wake.notify_all();
  if (m_thread.joinable()) m_thread.join();
}

bool ReadingHeartbeat::onBeatThread() { return t_onBeatThread; }

void ReadingHeartbeat::run() {
  t_onBeatThread = true;
  std::chrono::nanoseconds used = ProcessorTime(m_readerClock);
  std::unique_lock lock(m_mutex);
  while (!m_wake.wait_for(lock, m_interval, [this] { return m_done; })) {
    const std::chrono::nanoseconds now = ProcessorTime(m_readerClock);
    if (now == used) continue;
    used = now;
    // Unlocked so that the destructor can set m_done while beat is running.
    lock.unlock();
    m_beat();
    lock.lock();
  }
}
