// COCRReaderQueue: the page numbers waiting for the host's text recognition, first in first out.
// A page stands in it once while it waits: queued again (a load followed by its cut, a second cut)
// it keeps its place, and the host is handed the newest image of it. Only once the head page has
// been handed out does queueing it again add a second entry, so that the newer image is recognised
// too. A page handed out belongs to the stack it came from: once the queue is cleared (a new stack),
// the thread recognising it learns that its text belongs nowhere. Every operation takes the queue's
// mutex except nCount, which the waits poll without it.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>


class COCRReaderQueue {
 public:
  // Appends nValue unless it already waits (not yet handed out).
  void Add(uint32_t nValue);
  // False when empty.
  bool RemoveFirst(uint32_t& nValue);
  bool PeakFirst(uint32_t& nValue);
  // Marks the head as handed out to the calling thread (its image is being recognised); false when empty.
  bool HandOutFirst(uint32_t& nValue);
  // True when the calling thread was handed nValue before the queue was last cleared: the page's stack
  // is gone. Holds until EndHandOut.
  bool HandedOutBeforeClear(uint32_t nValue);
  // The calling thread is done with nValue.
  void EndHandOut(uint32_t nValue);
  // Removes the first occurrence of nValue; false when it is not queued.
  bool RemoveValue(uint32_t nValue);
  bool IntInQueue(uint32_t nValue);
  // The waiting pages, each once, in queue order.
  std::vector<uint32_t> Pages();
  // True when nValue is the head and stands again further back: its text is read once more.
  bool IsQueuedAgain(uint32_t nValue);
  void Clear();
  uint32_t nCount() const { return m_nCount.load(std::memory_order_acquire); }

 private:
  void EraseLocked(std::deque<uint32_t>::iterator it);

  // A page a thread took for recognition, and the clearing of the queue it was taken after.
  struct SHandOut {
    std::thread::id thread;
    uint32_t nValue = 0;
    uint64_t nClears = 0;
  };

  std::mutex m_mutex;  // guards the fields below; m_nCount follows m_values
  std::deque<uint32_t> m_values;
  bool m_bHeadHandedOut = false;
  uint64_t m_nClears = 0;
  std::vector<SHandOut> m_handOuts;  // at most one per recognising thread
  std::atomic<uint32_t> m_nCount{0};
};
