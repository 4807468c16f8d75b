// CFileLoadFeed: where the scheduler's file loads into the scan stack (libLoadFile, libAddPageFile)
// report. A filled page goes on to the recognition queue; a page that could not be filled is kept
// with its file and the reason until the stack is emptied, so that the host learns which file could
// not be read and why instead of meeting the empty page later. Owned by the SDK object; any thread
// (the workers report, the host's calls read); the failures have their own mutex.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/foundation/IntQueue.h"

class CErrorHandler;
class COCRReaderQueue;

class CFileLoadFeed : public CIntQueue {
 public:
  struct SFailedLoad {
    uint32_t nPage = 0;
    std::string sPath;
    uint32_t nCode = 0;
    std::string sReason;
  };

  // queue must outlive the feed.
  explicit CFileLoadFeed(COCRReaderQueue& queue) : m_queue(queue) {}

  void Add(uint32_t nPage) override;
  void LoadFailed(uint32_t nPage, const char* szPath, CErrorHandler& error) override;
  // The first load that failed since the last Clear; false when none did.
  bool FirstFailure(SFailedLoad& failure);
  // Forgets the failures (the stack they belonged to is gone).
  void Clear();

 private:
  COCRReaderQueue& m_queue;
  std::mutex m_mutex;  // guards m_failures
  std::vector<SFailedLoad> m_failures;
};
