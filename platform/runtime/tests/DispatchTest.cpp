#include <QThread>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Dispatch.h"
#include "platform/runtime/SerialQueue.h"
#include "platform/testing/UiHarness.h"

namespace {

using DispatchTest = UiHarness;

TEST_F(DispatchTest, MainQueueWorkRunsOnlyWhileItsContextLives) {
  auto alive = std::make_unique<QObject>();
  auto doomed = std::make_unique<QObject>();
  std::vector<std::string> ran;
  Dispatch::main(alive.get(), [&] { ran.push_back("alive"); });
  Dispatch::main(doomed.get(), [&] { ran.push_back("doomed"); });
  EXPECT_EQ(Dispatch::pendingMainTasks(), 2);
  doomed.reset();
  runUntilIdle();
  EXPECT_EQ(ran, std::vector<std::string>{"alive"});
  EXPECT_EQ(Dispatch::pendingMainTasks(), 0);
}

TEST_F(DispatchTest, WorkerResultReachesTheMainThreadThroughAWeakContext) {
  auto receiver = std::make_unique<QObject>();
  QThread* mainThread = QThread::currentThread();
  QThread* ranOn = nullptr;
  // The worker finishes its work only after the receiver is gone.
  Dispatch::Context weak(receiver.get());
  Dispatch::global([weak, &ranOn] {
    Clock::current().sleepFor(100);
    Dispatch::main(weak, [&ranOn] { ranOn = QThread::currentThread(); });
  });
  Dispatch::Context weakToo(receiver.get());
  Dispatch::global([weakToo, &ranOn] { Dispatch::main(weakToo, [&ranOn] { ranOn = QThread::currentThread(); }); });
  runUntilIdle();
  EXPECT_EQ(ranOn, mainThread);
  ranOn = nullptr;
  receiver.reset();
  advance(100);
  EXPECT_EQ(ranOn, nullptr);
  EXPECT_EQ(Dispatch::busyWorkerTasks(), 0);
}

TEST_F(DispatchTest, SerialQueueRunsTasksInOrderOnItsNamedThread) {
  std::vector<int> order;
  QString threadName;
  {
    SerialQueue queue("WorkerBatch");
    EXPECT_EQ(queue.label(), "WorkerBatch");
    for (int i = 0; i < 20; ++i) queue.async([&order, i] { order.push_back(i); });
    queue.sync([&] {
      threadName = QThread::currentThread()->objectName();
      // sync from the queue itself runs at once instead of waiting for itself.
      queue.sync([&] { order.push_back(99); });
    });
    EXPECT_EQ(order.size(), 21u);
    queue.async([&order] { order.push_back(100); });
  }  // the destructor runs what is queued
  EXPECT_EQ(threadName, "WorkerBatch");
  ASSERT_EQ(order.size(), 22u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(order[20], 99);
  EXPECT_EQ(order[21], 100);
}

TEST_F(DispatchTest, RunUntilIdleWaitsForSerialQueueWorkParkedOnTheClock) {
  SerialQueue queue("WorkerOCR");
  std::atomic<int> steps{0};
  queue.async([&] {
    ++steps;
    Clock::current().sleepFor(50);
    ++steps;
  });
  runUntilIdle();
  EXPECT_EQ(steps.load(), 1);
  EXPECT_EQ(clock().parkedSleepers(), 1);
  advance(50);
  EXPECT_EQ(steps.load(), 2);
}

// Work queued behind a task parked on the clock cannot move either, nor can a worker waiting in sync for
// that queue: the process is idle until the clock moves.
TEST_F(DispatchTest, WorkBehindAParkedSerialTaskCountsAsIdle) {
  SerialQueue queue("ViewScalableImage");
  std::atomic<int> steps{0};
  queue.async([&] {
    Clock::current().sleepFor(100);
    ++steps;
  });
  queue.async([&] { ++steps; });
  Dispatch::global([&] { queue.sync([&] { ++steps; }); });
  runUntilIdle();
  EXPECT_EQ(steps.load(), 0);
  EXPECT_EQ(Dispatch::busyWorkerTasks(), 1);
  advance(100);
  EXPECT_EQ(steps.load(), 3);
  EXPECT_EQ(Dispatch::busyWorkerTasks(), 0);
}

}  // namespace
