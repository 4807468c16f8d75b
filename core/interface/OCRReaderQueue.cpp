#include "core/interface/OCRReaderQueue.h"

#include <algorithm>

void COCRReaderQueue::Add(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  m_values.push_back(nValue);
  m_nCount.store(static_cast<uint32_t>(m_values.size()), std::memory_order_release);
}

bool COCRReaderQueue::RemoveFirst(uint32_t& nValue) {
  std::lock_guard guard(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  m_values.pop_front();
  m_nCount.store(static_cast<uint32_t>(m_values.size()), std::memory_order_release);
  return true;
}

bool COCRReaderQueue::PeakFirst(uint32_t& nValue) {
  std::lock_guard guard(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  return true;
}

bool COCRReaderQueue::RemoveValue(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  auto it = std::find(m_values.begin(), m_values.end(), nValue);
  if (it == m_values.end()) return false;
  m_values.erase(it);
  m_nCount.store(static_cast<uint32_t>(m_values.size()), std::memory_order_release);
  return true;
}

bool COCRReaderQueue::IntInQueue(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  return std::find(m_values.begin(), m_values.end(), nValue) != m_values.end();
}

void COCRReaderQueue::Clear() {
  std::lock_guard guard(m_mutex);
  m_values.clear();
  m_nCount.store(0, std::memory_order_release);
}
