/*
 * Turns recognised lines into page text and runs the recognition on worker threads. FeedPageWords
 * opens a page in a CVolltextDB, adds each word with its box clamped to 16 bits, writes the page
 * and records the counts and any error. CPageTextWorkers keeps a bounded job queue under one
 * mutex. Add waits for room and starts a thread when no idle worker can take the page. Work pops
 * jobs, recognises and feeds them and reports each result. Finish sets the finishing flag, wakes
 * every worker and joins them.
 */
#include "examples/host/PageTextWorkers.h"

#include <algorithm>
#include <limits>

#include "core/store/VolltextDB.h"

namespace {

// Negative values become 0, and 70000 becomes 65535.
uint16_t Clamp16(int nValue) { return uint16_t(std::clamp(nValue, 0, int(std::numeric_limits<uint16_t>::max()))); }

}  // namespace

bool FeedPageWords(CVolltextDB& feed, uint32_t nPage, cv::Size page, const std::vector<SRecognisedLine>& lines,
                   SPageTextResult& result) {
  result.nPage = nPage;
  result.nWords = result.nDropped = 0;
  feed.OpenPage(nPage, Clamp16(page.width), Clamp16(page.height));
  for (const SRecognisedLine& line : lines)
    for (const SRecognisedWord& word : line.words) {
      // Words come one by one with their own boxes, so the feed need not share a line's box out.
      if (feed.AddWord(word.sText.c_str(), Clamp16(word.box.x), Clamp16(word.box.y), Clamp16(word.box.br().x),
                       Clamp16(word.box.br().y)))
        ++result.nWords;
      else
        ++result.nDropped;
    }
  result.bRead = feed.WriteOCRFile(nPage);
  if (!result.bRead) {
    result.nErrorCode = feed.nLastError();
    result.sError = feed.sLastError();
  }
  return result.bRead;
}

CPageTextWorkers::CPageTextWorkers(CVolltextDB& feed, std::string sLanguages, unsigned nThreads, FnReport fnReport)
    : m_Feed(feed), m_sLanguages(std::move(sLanguages)), m_fnReport(std::move(fnReport)) {
  if (nThreads == 0) nThreads = std::max(1u, std::thread::hardware_concurrency());
  m_nMaxThreads = nThreads;
  // Add blocks once twice the thread count is queued, and each job a worker pops frees a slot.
  m_nMaxQueued = 2 * size_t(nThreads);
}

CPageTextWorkers::~CPageTextWorkers() { Finish(); }

void CPageTextWorkers::Add(uint32_t nPage, cv::Mat page) {
  std::unique_lock lock(m_mutex);
  m_Room.wait(lock, [this] { return m_Jobs.size() < m_nMaxQueued; });
  // A page that no idle worker is there to take as the next one comes: the workers fall behind.
  const bool bBehind = m_Threads.empty() || m_Jobs.size() > m_nIdle;
  m_Jobs.push_back({nPage, std::move(page)});
  if (bBehind && m_Threads.size() < m_nMaxThreads) m_Threads.emplace_back([this] { Work(); });
  m_Ready.notify_one();
}

void CPageTextWorkers::Finish() {
  {
    std::lock_guard lock(m_mutex);
    m_bFinishing = true;
  }
  m_Ready.notify_all();
  for (std::thread& thread : m_Threads)
    if (thread.joinable()) thread.join();
}

void CPageTextWorkers::Work() {
  CTextRecognizer recognizer(m_sLanguages);
  for (;;) {
    SJob job;
    {
      std::unique_lock lock(m_mutex);
      ++m_nIdle;
      m_Ready.wait(lock, [this] { return m_bFinishing || !m_Jobs.empty(); });
      --m_nIdle;
      // A worker returns only when finishing with an empty queue, so pages queued before Finish
      // are still read.
      if (m_Jobs.empty()) return;
      job = std::move(m_Jobs.front());
      m_Jobs.pop_front();
    }
    m_Room.notify_one();
    SPageTextResult result;
    result.nPage = job.nPage;
    std::vector<SRecognisedLine> lines;
    if (recognizer.Recognize(job.page, lines)) {
      FeedPageWords(m_Feed, job.nPage, job.page.size(), lines, result);
    } else {
      result.nErrorCode = recognizer.nLastError();
      result.sError = recognizer.sLastError();
    }
    // Serialises the report callback across workers, so results are reported one at a time.
    std::lock_guard report(m_reportMutex);
    m_fnReport(result);
  }
}
