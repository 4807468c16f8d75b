// CQueueEntry, one command for the scheduler's workers, and CQueueBackgroundQueue, the locked list
// of pending commands in arrival order. Entries are copied in and out under the queue's mutex so
// that it is held only for the copy; each job works on its own copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class CIntQueue;

struct CQueueEntry {
  // Job numbers; any other number is handled as a restore job like eRestorePage.
  enum enCommand : int32_t {
    eNone = 0,
    eRestoreStamp = 1,          // thumbnail of a page of the held document
    eRestorePage = 2,           // page file and page text, then the thumbnail
    eRestorePageNoStamp = 3,    // page file and page text (thumbnail already there)
    eLoadFile = 4,              // image file sText as page nPage
    eLoadFileToQueue = 5,       // as 4, then nPage pushed into pPageQueue (or reported to it as failed)
    eAnalyzeDocPage = 6,        // result records to the host
    eSearchAutoFill = 7,        // sText with the flags in nPage
    eAnalyzeDocPageJson = 8,    // result as JSON
    eReadGiroCode = 9,          // payment code of pData (nPage = size)
  };

  CQueueEntry() = default;
  CQueueEntry(int32_t nCmd, uint32_t nKey, uint32_t nPg) : nCommand(nCmd), nAccessKey(nKey), nPage(nPg) {}
  CQueueEntry(int32_t nCmd, const uint8_t* pBytes) : nCommand(nCmd), nPage(1), pData(pBytes) {}
  CQueueEntry(int32_t nCmd, const uint8_t* pBytes, uint32_t nSize, uint32_t nW, uint32_t nH, uint32_t nStr)
      : nCommand(nCmd), nPage(nSize), nWidth(nW), nHeight(nH), nStride(nStr), pData(pBytes) {}
  CQueueEntry(int32_t nCmd, const char* szText, uint32_t nPg)
      : nCommand(nCmd), nPage(nPg), sText(szText ? szText : "") {}
  CQueueEntry(int32_t nCmd, const char* szText, uint32_t nPg, CIntQueue* pQueue)
      : nCommand(nCmd), nPage(nPg), sText(szText ? szText : ""), pPageQueue(pQueue) {}

  int32_t nCommand = eNone;
  uint32_t nAccessKey = 0;
  uint32_t nPage = 0;  // page; the flags of command 7; the data size of command 9
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  uint32_t nStride = 0;
  const uint8_t* pData = nullptr;  // owned by whoever queued it
  std::string sText;               // file path (4, 5) or search text (7)
  CIntQueue* pPageQueue = nullptr; // not owned; may be null
};

class CQueueBackgroundQueue {
 public:
  void Add(const CQueueEntry& entry);
  // False when the queue is empty.
  bool RemoveFirst(CQueueEntry& entry);
  // Removes every entry of nCommand, keeping the others in order; traces what is left (level 100).
  void RemoveAll(int32_t nCommand);
  void Clear();
  // Readable without the lock (workers and waiters poll it).
  uint32_t Count() const { return m_nCount.load(); }

  // The workers take an entry and mark themselves busy under this lock, so that a waiter never sees
  // an empty queue while a job just taken is not yet counted busy.
  std::mutex& Mutex() { return m_mutex; }
  // Caller holds Mutex().
  bool RemoveFirstLocked(CQueueEntry& entry);

 private:
  std::mutex m_mutex;  // guards m_entries and writes of m_nCount
  std::deque<CQueueEntry> m_entries;
  std::atomic<uint32_t> m_nCount{0};
};
