/*
 * Wraps a deque in a mutex that each member holds for its whole body, so each call sees one
 * consistent state. A check followed by a take, however, is two separate locked steps.
 */
#include "core/foundation/IntQueue.h"

#include <algorithm>

// Empty: failed pages are neither queued nor recorded here.
void CIntQueue::LoadFailed(uint32_t, const char*, CErrorHandler&) {}

void CIntQueue::Add(uint32_t nValue) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_values.push_back(nValue);
}

bool CIntQueue::RemoveFirst(uint32_t& nValue) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  m_values.pop_front();
  return true;
}

// Reads the front without removing it.
bool CIntQueue::PeakFirst(uint32_t& nValue) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  return true;
}

bool CIntQueue::IntInQueue(uint32_t nValue) {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::find(m_values.begin(), m_values.end(), nValue) != m_values.end();
}

void CIntQueue::Clear() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_values.clear();
}

size_t CIntQueue::Count() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_values.size();
}
