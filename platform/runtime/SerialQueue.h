// A serial queue: one thread named after the queue's label runs its tasks one at a time, in order.
// async and sync may be called from any thread; the destructor runs what is queued, then joins.
#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class BusyWorkerTask;
class QThread;

class SerialQueue {
 public:
  explicit SerialQueue(const QString& label);
  ~SerialQueue();
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  QString label() const { return m_label; }
  void async(std::function<void()> fn);
  // Runs fn on the queue and waits for it; runs it at once when called from the queue itself.
  void sync(std::function<void()> fn);
  // Whether the calling thread is this queue's thread.
  bool isCurrent() const;

 private:
  void run();

  const QString m_label;
  std::unique_ptr<QThread> m_thread;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  // Guarded by m_mutex.
  std::deque<std::function<void()>> m_tasks;
  bool m_stopping = false;
  // Held while tasks are queued or running.
  std::unique_ptr<BusyWorkerTask> m_busy;
};
