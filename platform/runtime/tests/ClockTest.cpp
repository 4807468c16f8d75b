/*
 * Tests the manual clock that the UiHarness fixture installs, plus the real clock. The manual
 * clock must wake worker sleepers one deadline at a time, fire timers in due order, skip timers
 * that were cancelled or whose context was destroyed, and drive Qt animations through advance. A
 * destroyed ManualClock must release its sleepers. Each TEST_F gets a fresh clock from the
 * fixture; the last test builds its own ManualClock and needs no QApplication.
 */
#include <QTest>
#include <QVariantAnimation>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/ManualClock.h"
#include "platform/runtime/RealClock.h"
#include "platform/testing/UiHarness.h"

namespace {

using ClockTest = UiHarness;

TEST_F(ClockTest, WorkerSleepingPerPassMovesExactlyOnePassPerAdvance) {
  std::atomic<int> passes{0};
  std::atomic<bool> stop{false};
  // The worker captures stop and passes by reference, so it must leave its loop before the test
  // returns; the final advance below ensures that.
  Dispatch::global([&] {
    while (!stop) {
      clock().sleepFor(100);
      // Re-checking stop after waking keeps the last wake-up, the one that ends the loop, from
      // counting as a pass.
      if (!stop) ++passes;
    }
  });
  // In each run, 99 ms leaves the worker asleep with the count unchanged, and the 100th ms wakes
  // it. Waiting for it to park again lets its ++passes land before the count is read.
  for (int run = 1; run <= 300; ++run) {
    ASSERT_TRUE(clock().waitForSleepers(1));
    advance(99);
    ASSERT_EQ(passes.load(), run - 1) << "run " << run;
    advance(1);
    ASSERT_TRUE(clock().waitForSleepers(1));
    ASSERT_EQ(passes.load(), run) << "run " << run;
  }
  // Several passes in one advance: the worker is stepped through each deadline.
  advance(250);
  // The loop gives 300 passes, and 250 ms crosses two more deadlines (at +100 and +200), giving
  // 302. The remaining 50 ms leave the worker parked.
  EXPECT_EQ(passes.load(), 302);
  stop = true;
  // Wakes the worker once more so it sees stop and leaves the loop without counting.
  advance(100);
}

TEST_F(ClockTest, TimersRunInDueOrderAtTheirOwnTime) {
  QObject ctx;
  std::vector<std::string> log;
  auto note = [&](const char* name) { log.push_back(std::string(name) + "@" + std::to_string(clock().nowMs())); };
  clock().after(300, &ctx, [&] { note("c"); });
  // a schedules a2 from inside its own run at 100, so a2 is due at 150 and fires within the same
  // advance.
  clock().after(100, &ctx, [&] {
    note("a");
    clock().after(50, &ctx, [&] { note("a2"); });
  });
  // b shares a's deadline of 100; the expected log requires timers with equal deadlines to run in
  // the order they were scheduled.
  clock().after(100, &ctx, [&] { note("b"); });
  TimerHandle cancelled = clock().after(200, &ctx, [&] { note("cancelled"); });
  cancelled.cancel();
  // Stopping one millisecond short of 300 shows that c does not fire early and that the cancelled
  // timer at 200 never ran.
  advance(299);
  EXPECT_EQ(log, (std::vector<std::string>{"a@100", "b@100", "a2@150"}));
  advance(1);
  EXPECT_EQ(log.back(), "c@300");
  // Nothing is left queued once every deadline has passed, including the cancelled timer.
  EXPECT_EQ(clock().pendingTimers(), 0);
}

TEST_F(ClockTest, TimerOfDestroyedContextDoesNothing) {
  auto ctx = std::make_unique<QObject>();
  bool ran = false;
  Dispatch::after(100, ctx.get(), [&] { ran = true; });
  // The context dies before its deadline, so the due timer must be dropped instead of run.
  ctx.reset();
  advance(100);
  EXPECT_FALSE(ran);
}

TEST_F(ClockTest, AnimationsFollowTheManualClock) {
  QVariantAnimation fade;
  fade.setStartValue(0.0);
  fade.setEndValue(1.0);
  fade.setDuration(200);
  fade.start();
  // Half of the 200 ms duration gives 0.5 under QVariantAnimation's default linear easing.
  advance(100);
  EXPECT_DOUBLE_EQ(fade.currentValue().toDouble(), 0.5);
  advance(100);
  EXPECT_EQ(fade.state(), QAbstractAnimation::Stopped);
  EXPECT_DOUBLE_EQ(fade.currentValue().toDouble(), 1.0);
}

}  // namespace

namespace {

// Even a 0 ms RealClock timer runs only through the event loop. That lets dropped be reset and a
// handle be cancelled before anything runs; qWaitFor spins the loop for up to 5000 ms.
TEST_F(ClockTest, RealClockTimersAreBoundToTheirContextAndCancellable) {
  RealClock real;
  QObject kept;
  auto dropped = std::make_unique<QObject>();
  std::vector<std::string> ran;
  real.after(0, &kept, [&] { ran.push_back("kept"); });
  real.after(0, dropped.get(), [&] { ran.push_back("dropped"); });
  real.after(0, &kept, [&] { ran.push_back("cancelled"); }).cancel();
  real.after(0, &kept, [&] { ran.push_back("last"); });
  dropped.reset();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.size() >= 2; }, 5000));
  EXPECT_EQ(ran, (std::vector<std::string>{"kept", "last"}));
  const qint64 before = real.nowMs();
  // Blocks this thread for real time, so the real clock's reading must have moved by at least 1
  // ms.
  real.sleepFor(1);
  EXPECT_GE(real.nowMs(), before + 1);
}

TEST(ManualClockTest, DestroyedClockReleasesItsSleepers) {
  std::atomic<bool> left{false};
  auto clock = std::make_unique<ManualClock>();
  std::thread sleeper([&] {
    clock->sleepFor(60'000);
    left = true;
  });
  // Waits until the thread is parked in sleepFor, so the reset below meets a parked sleeper rather
  // than one still on its way in.
  ASSERT_TRUE(clock->waitForSleepers(1));
  EXPECT_FALSE(left.load());
  clock.reset();  // wakes the sleeper instead of leaving it in a destroyed clock
  // Nothing ever advances this clock, so join would block forever if destroying the clock left the
  // thread asleep.
  sleeper.join();
  EXPECT_TRUE(left.load());
}

}  // namespace
