/*
 * Every change to the deque happens under m_mutex and ends by storing the new size in m_nCount.
 * Count can therefore be read without the lock and matches the deque after each call.
 */
#include "core/foundation/BackgroundQueue.h"

#include <algorithm>

#include "core/foundation/Tracer.h"

void CQueueBackgroundQueue::Add(const CQueueEntry& entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.push_back(entry);
  m_nCount.store(static_cast<uint32_t>(m_entries.size()));
}

bool CQueueBackgroundQueue::RemoveFirst(CQueueEntry& entry) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return RemoveFirstLocked(entry);
}

// Moves the front entry out rather than copying it. The caller must already hold Mutex().
bool CQueueBackgroundQueue::RemoveFirstLocked(CQueueEntry& entry) {
  if (m_entries.empty()) return false;
  entry = std::move(m_entries.front());
  m_entries.pop_front();
  m_nCount.store(static_cast<uint32_t>(m_entries.size()));
  return true;
}

void CQueueBackgroundQueue::RemoveAll(int32_t nCommand) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_entries.empty()) return;
  Tracer().Write(100, "RemoveAll:%d", nCommand);
  // erase_if keeps the remaining entries in their order. The early return above skips the trace
  // when the queue is empty.
  std::erase_if(m_entries, [nCommand](const CQueueEntry& e) { return e.nCommand == nCommand; });
  for (const CQueueEntry& e : m_entries) Tracer().Write(100, "Entry Command:%d", e.nCommand);
  m_nCount.store(static_cast<uint32_t>(m_entries.size()));
}

void CQueueBackgroundQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_entries.clear();
  m_nCount.store(0);
}
