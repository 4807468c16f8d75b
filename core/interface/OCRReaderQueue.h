// COCRReaderQueue: the page numbers waiting for the host's text recognition, first in first out.
// A page stands in it once while it waits: queued again (a load followed by its cut, a second cut)
// it keeps its place, and the host is handed the newest image of it. Only once the head page has
// been handed out does queueing it again add a second entry, so that the newer image is recognised
// too. Every operation takes the queue's mutex except nCount, which the waits poll without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>


class COCRReaderQueue {
 public:
  // Appends nValue unless it already waits (not yet handed out).
  void Add(uint32_t nValue);
  // False when empty.
  bool RemoveFirst(uint32_t& nValue);
  bool PeakFirst(uint32_t& nValue);
  // Marks the head as handed out to the host (its image is being recognised); false when empty.
  bool HandOutFirst(uint32_t& nValue);
  // Removes the first occurrence of nValue; false when it is not queued.
  bool RemoveValue(uint32_t nValue);
  bool IntInQueue(uint32_t nValue);
  // True when nValue is the head and stands again further back: its text is read once more.
  bool IsQueuedAgain(uint32_t nValue);
  void Clear();
  uint32_t nCount() const { return m_nCount.load(std::memory_order_acquire); }

 private:
  void EraseLocked(std::deque<uint32_t>::iterator it);

  std::mutex m_mutex;  // guards m_values and m_bHeadHandedOut; m_nCount follows m_values
  std::deque<uint32_t> m_values;
  bool m_bHeadHandedOut = false;
  std::atomic<uint32_t> m_nCount{0};
};
