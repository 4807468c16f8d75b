#include "platform/runtime/Dispatch.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>

#include <atomic>
#include <memory>

namespace {

std::atomic<int> g_pendingMain{0};
std::atomic<int> g_busyWorkers{0};
thread_local bool t_countedTask = false;

// Lives inside the posted functor: it is destroyed when the task has run or when Qt drops the event.
struct PendingMainTask {
  PendingMainTask() { ++g_pendingMain; }
  ~PendingMainTask() { --g_pendingMain; }
};

}  // namespace

BusyWorkerTask::BusyWorkerTask() { ++g_busyWorkers; }
BusyWorkerTask::~BusyWorkerTask() { --g_busyWorkers; }

BusyWorkerTask::OnThisThread::OnThisThread() : m_outer(t_countedTask) { t_countedTask = true; }
BusyWorkerTask::OnThisThread::~OnThisThread() { t_countedTask = m_outer; }
bool BusyWorkerTask::isCountedThread() { return t_countedTask; }
void BusyWorkerTask::dropForWait() { --g_busyWorkers; }
void BusyWorkerTask::takeBackForWaiter() { ++g_busyWorkers; }

void Dispatch::main(Context ctx, std::function<void()> fn) {
  auto pending = std::make_shared<PendingMainTask>();
  // Posted to the application object, which outlives every screen; the weak context is checked on the
  // main thread, where screens are destroyed, so a destroyed screen's work never runs.
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [ctx = std::move(ctx), fn = std::move(fn), pending]() mutable {
        if (ctx) fn();
        pending.reset();
      },
      Qt::QueuedConnection);
}

void Dispatch::global(std::function<void()> fn) {
  auto busy = std::make_shared<BusyWorkerTask>();
  QThreadPool::globalInstance()->start([fn = std::move(fn), busy]() mutable {
    {
      BusyWorkerTask::OnThisThread counted;
      fn();
    }
    busy.reset();
  });
}

TimerHandle Dispatch::after(qint64 ms, QObject* ctx, std::function<void()> fn) {
  return Clock::current().after(ms, ctx, std::move(fn));
}

int Dispatch::pendingMainTasks() { return g_pendingMain.load(); }
int Dispatch::busyWorkerTasks() { return g_busyWorkers.load(); }
