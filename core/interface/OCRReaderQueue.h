// COCRReaderQueue: the page numbers waiting for the host's text recognition, first in first out.
// A page may stand in it more than once (a page cut again is recognised again). Every operation
// takes the queue's mutex except nCount, which the waits poll without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>

#include "core/foundation/IntQueue.h"

class COCRReaderQueue {
 public:
  void Add(uint32_t nValue);
  // False when empty.
  bool RemoveFirst(uint32_t& nValue);
  bool PeakFirst(uint32_t& nValue);
  // Removes the first occurrence of nValue; false when it is not queued.
  bool RemoveValue(uint32_t nValue);
  bool IntInQueue(uint32_t nValue);
  void Clear();
  uint32_t nCount() const { return m_nCount.load(std::memory_order_acquire); }
  // Where the scheduler's load jobs push the pages they filled: into this queue.
  CIntQueue& LoadFeed() { return m_feed; }

 private:
  class CFeed : public CIntQueue {
   public:
    explicit CFeed(COCRReaderQueue& queue) : m_queue(queue) {}
    void Add(uint32_t nValue) override { m_queue.Add(nValue); }

   private:
    COCRReaderQueue& m_queue;
  };

  std::mutex m_mutex;  // guards m_values; m_nCount follows it
  std::deque<uint32_t> m_values;
  std::atomic<uint32_t> m_nCount{0};
  CFeed m_feed{*this};
};
