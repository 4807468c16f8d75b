#include "platform/runtime/SerialQueue.h"

#include <QThread>

#include <future>

#include "platform/runtime/Dispatch.h"

SerialQueue::SerialQueue(const QString& label) : m_label(label) {
  m_thread.reset(QThread::create([this] { run(); }));
  m_thread->setObjectName(label);
  m_thread->start();
}

SerialQueue::~SerialQueue() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread->wait();
}

void SerialQueue::async(std::function<void()> fn) {
  {
    std::lock_guard lock(m_mutex);
    // One count for the queue while it holds work: tasks waiting behind a task parked on the clock
    // cannot move either, so the queue is idle with it.
    if (!m_busy) m_busy = std::make_unique<BusyWorkerTask>();
    m_tasks.push_back(std::move(fn));
  }
  m_wake.notify_one();
}

void SerialQueue::sync(std::function<void()> fn) {
  if (isCurrent()) {
    fn();
    return;
  }
  const bool countedCaller = BusyWorkerTask::isCountedThread();
  std::promise<void> done;
  async([&] {
    fn();
    if (countedCaller) BusyWorkerTask::takeBackForWaiter();
    done.set_value();
  });
  // Dropped only once the queue holds the task (and its own count): dropping first left a moment with
  // nothing counted, in which the test clock took the work as done before it had started.
  if (countedCaller) BusyWorkerTask::dropForWait();
  done.get_future().wait();
}

bool SerialQueue::isCurrent() const { return QThread::currentThread() == m_thread.get(); }

void SerialQueue::run() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
      if (m_tasks.empty()) return;
      task = std::move(m_tasks.front());
      m_tasks.pop_front();
    }
    {
      BusyWorkerTask::OnThisThread counted;
      task();
    }
    std::lock_guard lock(m_mutex);
    if (m_tasks.empty()) m_busy.reset();
  }
}
