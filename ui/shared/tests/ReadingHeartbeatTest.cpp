#include "ui/shared/ReadingHeartbeat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr auto kInterval = 20ms;

// A reader that computes gets beats, on the heartbeat's thread, however slowly it is scheduled; the
// limit only ends a hang.
TEST(ReadingHeartbeatTest, BeatsWhileTheReaderComputes) {
  std::atomic<int> beats{0};
  std::atomic<bool> onBeatThread{false};
  {
    const ReadingHeartbeat heartbeat(
        [&] {
          onBeatThread = ReadingHeartbeat::onBeatThread();
          ++beats;
        },
        kInterval);
    const auto limit = std::chrono::steady_clock::now() + 120s;
    volatile unsigned sink = 0;
    while (beats < 3 && std::chrono::steady_clock::now() < limit) sink = sink + 1;
  }
  EXPECT_GE(beats, 3);
  EXPECT_TRUE(onBeatThread);
  EXPECT_FALSE(ReadingHeartbeat::onBeatThread());
}

// A reader stuck waiting uses no processor time: beats stop once it waits, so the core's wait may end.
// (The moments before its wait and after it may count, so only the middle of the wait is looked at.)
TEST(ReadingHeartbeatTest, NoBeatWhileTheReaderWaits) {
  using Clock = std::chrono::steady_clock;
  std::mutex mutex;
  std::vector<Clock::time_point> beats;
  Clock::time_point waitStart;
  {
    const ReadingHeartbeat heartbeat(
        [&] {
          std::lock_guard lock(mutex);
          beats.push_back(Clock::now());
        },
        kInterval);
    waitStart = Clock::now();
    std::this_thread::sleep_for(100 * kInterval);
  }
  for (const Clock::time_point beat : beats)
    EXPECT_FALSE(beat > waitStart + 50 * kInterval && beat < waitStart + 95 * kInterval);
}

}  // namespace
