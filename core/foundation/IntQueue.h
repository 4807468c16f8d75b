// CIntQueue: a locked first-in-first-out list of page numbers. A load job pushes the page it filled;
// the SDK object keeps its pages awaiting text recognition in one. Every operation holds the
// queue's mutex; there is no blocking take.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

class CIntQueue {
 public:
  virtual ~CIntQueue() = default;
  // Virtual so that a queue kept elsewhere can receive the pages the load jobs push.
  virtual void Add(uint32_t nValue);
  // False (nValue unchanged) when the queue is empty.
  bool RemoveFirst(uint32_t& nValue);
  bool PeakFirst(uint32_t& nValue);
  bool IntInQueue(uint32_t nValue);
  void Clear();
  size_t Count();

 private:
  std::mutex m_mutex;  // guards m_values
  std::deque<uint32_t> m_values;
};
