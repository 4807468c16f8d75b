// The queues of the public layer: the main queue (every completion bound to a context object), the
// global pool, and delays on the process-wide clock. Counts of queued work let tests wait for idle.
// All functions may be called from any thread once the QCoreApplication exists.
#pragma once

#include <QPointer>

#include <functional>

#include "platform/runtime/Clock.h"

class Dispatch {
 public:
  // A weak reference to the object a completion works on. Make it on the object's own thread (a screen
  // passes `this` on the main thread, or captures QPointer(this) before handing work to a worker).
  using Context = QPointer<QObject>;

  // Runs fn on the main thread unless ctx is gone by then: queued work holds its object weakly.
  static void main(Context ctx, std::function<void()> fn);
  // Runs fn on the global thread pool.
  static void global(std::function<void()> fn);
  // Runs fn on the main thread after ms on the process-wide clock, unless ctx is gone by then.
  static TimerHandle after(qint64 ms, QObject* ctx, std::function<void()> fn);

  // Main-queue tasks posted and neither run nor dropped yet.
  static int pendingMainTasks();
  // Pool and serial-queue tasks queued or running (a task parked in Clock::sleepFor counts).
  static int busyWorkerTasks();
};

// Counts one worker task as busy from construction to destruction; SerialQueue and the pool use it.
class BusyWorkerTask {
 public:
  BusyWorkerTask();
  ~BusyWorkerTask();
  BusyWorkerTask(const BusyWorkerTask&) = delete;
  BusyWorkerTask& operator=(const BusyWorkerTask&) = delete;

  // Marks the calling thread, while it lives, as running a counted task (pool and serial-queue tasks).
  class OnThisThread {
   public:
    OnThisThread();
    ~OnThisThread();
    OnThisThread(const OnThisThread&) = delete;
    OnThisThread& operator=(const OnThisThread&) = delete;

   private:
    const bool m_outer;
  };
  static bool isCountedThread();
  // A counted task that waits for other counted work (SerialQueue::sync) is not busy while it waits:
  // it drops its count, and the work it waits for takes the count back before letting it go, so no
  // moment in between looks idle.
  static void dropForWait();
  static void takeBackForWaiter();
};
