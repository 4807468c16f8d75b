// Tells the core that a page is still being read while the reading thread computes. Tesseract asks its
// go-on question only while it reads words: its layout analysis of a page, and the enlargement before,
// ask none for several seconds on a busy machine, longer than the core's waits allow without progress.
// A reader stuck waiting uses no processor time and gets no beat, so those waits still end on a hang.
#pragma once

#include <time.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class ReadingHeartbeat {
 public:
  static constexpr std::chrono::milliseconds kInterval{1000};

  // Made on the reading thread: beat runs on a thread of its own, once an interval in which the reading
  // thread used processor time, until this object goes.
  explicit ReadingHeartbeat(std::function<void()> beat, std::chrono::milliseconds interval = kInterval);
  ~ReadingHeartbeat();
  ReadingHeartbeat(const ReadingHeartbeat&) = delete;
  ReadingHeartbeat& operator=(const ReadingHeartbeat&) = delete;

  // True on a heartbeat's own thread (test doubles that hold the reader tell the two apart).
  static bool onBeatThread();

 private:
  void run();

  const std::function<void()> m_beat;
  const std::chrono::milliseconds m_interval;
  clockid_t m_readerClock{};
  bool m_readerClockKnown = false;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_done = false;
  std::thread m_thread;
};
