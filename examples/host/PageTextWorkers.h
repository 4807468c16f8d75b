// Recognises the text of cut pages on worker threads, one text recognizer per thread made once and
// reused, and feeds each page's words with their boxes through the word feed, so that the page's
// text file exists before the stack is exported. The caller adds pages as they are cut; Finish
// waits for all of them. Workers start as the page making needs them: the first with the first
// page, another only when a page still waits for a worker as the next page comes, up to the limit.
// An engine costs 40 to 50 MiB and its start; pages made more slowly than one engine reads them
// keep one engine busy and start no other.
//
// Add and Finish are called from one thread. The report callback runs on the worker threads, one
// call at a time.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/recognition/TextRecognizer.h"

class CVolltextDB;

struct SPageTextResult {
  uint32_t nPage = 0;
  bool bRead = false;   // recognised and written as the page's text file
  size_t nWords = 0;    // words in the text file
  size_t nDropped = 0;  // words the feed refused (longer than it stores)
  uint32_t nErrorCode = 0;
  std::string sError;   // why the page has no text
};

// Feeds the words of lines as page nPage of the given size: open, one call per word, write. False
// with sError when the page's text file was not written.
bool FeedPageWords(CVolltextDB& feed, uint32_t nPage, cv::Size page, const std::vector<SRecognisedLine>& lines,
                   SPageTextResult& result);

class CPageTextWorkers {
 public:
  using FnReport = std::function<void(const SPageTextResult&)>;

  // At most nThreads workers (0: one per core).
  CPageTextWorkers(CVolltextDB& feed, std::string sLanguages, unsigned nThreads, FnReport fnReport);
  // Finishes the pages added.
  ~CPageTextWorkers();
  CPageTextWorkers(const CPageTextWorkers&) = delete;
  CPageTextWorkers& operator=(const CPageTextWorkers&) = delete;

  // Queues page nPage (the image is shared, not copied: the caller leaves it unchanged) and starts
  // a worker when the workers fall behind; waits while twice as many pages as the most threads are
  // queued, so that cut pages do not pile up in memory.
  void Add(uint32_t nPage, cv::Mat page);
  // Waits until every page added is done; no Add after it.
  void Finish();

  // Workers started so far.
  size_t TEST_nThreadsStarted() const { return m_Threads.size(); }

 private:
  struct SJob {
    uint32_t nPage;
    cv::Mat page;
  };
  void Work();

  CVolltextDB& m_Feed;
  const std::string m_sLanguages;
  FnReport m_fnReport;
  size_t m_nMaxThreads;
  size_t m_nMaxQueued;

  std::mutex m_mutex;               // guards m_Jobs, m_nIdle and m_bFinishing
  std::condition_variable m_Ready;  // a job was queued or the workers finish
  std::condition_variable m_Room;   // a job was taken
  std::deque<SJob> m_Jobs;
  size_t m_nIdle = 0;  // workers waiting for a job
  bool m_bFinishing = false;
  std::mutex m_reportMutex;  // one report at a time
  std::vector<std::thread> m_Threads;  // grown and joined on the caller's thread only
};
