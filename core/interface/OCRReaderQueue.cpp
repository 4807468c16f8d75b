/*
 * Keeps the recognition queue as a deque of page numbers under one mutex, with a flag telling
 * whether the head was handed out, a count of clearings and one hand-out record per recognising
 * thread. Add skips duplicates only among pages still waiting. HandOutFirst marks the head and
 * records it for the calling thread. Clear bumps the clearing count so those records turn stale,
 * and every change to the deque republishes its size in m_nCount.
 */
#include "core/interface/OCRReaderQueue.h"

#include <algorithm>

void COCRReaderQueue::Add(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  // Example: with queue [5, 7] and 5 handed out, Add(5) searches only [7] and appends, giving [5,
  // 7, 5]; with 5 not handed out it is found and skipped.
  const auto itWaiting = m_bHeadHandedOut && !m_values.empty() ? m_values.begin() + 1 : m_values.begin();
  if (std::find(itWaiting, m_values.end(), nValue) != m_values.end()) return;
  m_values.push_back(nValue);
  m_nCount.store(static_cast<uint32_t>(m_values.size()), std::memory_order_release);
}

void COCRReaderQueue::EraseLocked(std::deque<uint32_t>::iterator it) {
  // Removing the head clears the hand-out flag, since the new head has not been handed out yet.
  if (it == m_values.begin()) m_bHeadHandedOut = false;
  m_values.erase(it);
  m_nCount.store(static_cast<uint32_t>(m_values.size()), std::memory_order_release);
}

bool COCRReaderQueue::RemoveFirst(uint32_t& nValue) {
  std::lock_guard guard(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  EraseLocked(m_values.begin());
  return true;
}

// Reads the head without marking it handed out, unlike HandOutFirst.
bool COCRReaderQueue::PeakFirst(uint32_t& nValue) {
  std::lock_guard guard(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  return true;
}

bool COCRReaderQueue::HandOutFirst(uint32_t& nValue) {
  std::lock_guard guard(m_mutex);
  if (m_values.empty()) return false;
  nValue = m_values.front();
  m_bHeadHandedOut = true;
  const std::thread::id self = std::this_thread::get_id();
  // A thread holds at most one record: a later hand-out replaces its earlier one and takes the
  // current clearing count.
  const auto it = std::find_if(m_handOuts.begin(), m_handOuts.end(), [&](const SHandOut& h) { return h.thread == self; });
  const SHandOut handOut{self, nValue, m_nClears};
  if (it == m_handOuts.end())
    m_handOuts.push_back(handOut);
  else
    *it = handOut;
  return true;
}

bool COCRReaderQueue::HandedOutBeforeClear(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  return std::any_of(m_handOuts.begin(), m_handOuts.end(), [&](const SHandOut& h) {
    // A record is stale when its clearing count differs from the current one, so a Clear after the
    // hand-out makes this true until EndHandOut removes the record.
    return h.thread == self && h.nValue == nValue && h.nClears != m_nClears;
  });
}

void COCRReaderQueue::EndHandOut(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  const std::thread::id self = std::this_thread::get_id();
  std::erase_if(m_handOuts, [&](const SHandOut& h) { return h.thread == self && h.nValue == nValue; });
}

bool COCRReaderQueue::RemoveValue(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  auto it = std::find(m_values.begin(), m_values.end(), nValue);
  if (it == m_values.end()) return false;
  EraseLocked(it);
  return true;
}

bool COCRReaderQueue::IntInQueue(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  return std::find(m_values.begin(), m_values.end(), nValue) != m_values.end();
}

std::vector<uint32_t> COCRReaderQueue::Pages() {
  std::lock_guard guard(m_mutex);
  std::vector<uint32_t> pages;
  // The linear search keeps first-occurrence order, so [5, 7, 5] yields [5, 7].
  for (uint32_t nValue : m_values)
    if (std::find(pages.begin(), pages.end(), nValue) == pages.end()) pages.push_back(nValue);
  return pages;
}

bool COCRReaderQueue::IsQueuedAgain(uint32_t nValue) {
  std::lock_guard guard(m_mutex);
  // For 5, [5, 7, 5] gives true, while [7, 5, 5] gives false because 5 is not the head.
  return !m_values.empty() && m_values.front() == nValue && std::count(m_values.begin(), m_values.end(), nValue) > 1;
}

void COCRReaderQueue::Clear() {
  std::lock_guard guard(m_mutex);
  m_values.clear();
  m_bHeadHandedOut = false;
  // Hand-out records are kept; the new count is what makes them read as stale.
  ++m_nClears;
  m_nCount.store(0, std::memory_order_release);
}
