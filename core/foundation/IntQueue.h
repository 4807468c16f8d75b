// CIntQueue: a locked first-in-first-out list of page numbers. A load job pushes the page it filled,
// or tells it the page it could not fill; the SDK object keeps its pages awaiting text recognition
// in one. Every operation holds the queue's mutex; there is no blocking take.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

class CErrorHandler;

class CIntQueue {
 public:
  virtual ~CIntQueue() = default;
  // Virtual so that a queue kept elsewhere can receive the pages the load jobs push.
  virtual void Add(uint32_t nValue);
  // A load job could not fill nPage from szPath (why: error); the page is not pushed. Nothing is
  // kept here: a receiver that reports failed loads overrides it. Called on a worker thread.
  virtual void LoadFailed(uint32_t nPage, const char* szPath, CErrorHandler& error);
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
