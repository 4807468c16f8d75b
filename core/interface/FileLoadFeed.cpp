/*
 * Passes each filled page straight on to the recognition queue. Each failed load is recorded under
 * the mutex with its path (empty when null), code and reason, copied from the error handler at the
 * moment of the report.
 */
#include "core/interface/FileLoadFeed.h"

#include "core/foundation/ErrorHandler.h"
#include "core/interface/OCRReaderQueue.h"

void CFileLoadFeed::Add(uint32_t nPage) { m_queue.Add(nPage); }

void CFileLoadFeed::LoadFailed(uint32_t nPage, const char* szPath, CErrorHandler& error) {
  SFailedLoad failure{nPage, szPath ? szPath : "", error.nLastError(), error.sLastError()};
  std::lock_guard lock(m_mutex);
  m_failures.push_back(std::move(failure));
}

bool CFileLoadFeed::FirstFailure(SFailedLoad& failure) {
  std::lock_guard lock(m_mutex);
  if (m_failures.empty()) return false;
  failure = m_failures.front();
  return true;
}

void CFileLoadFeed::Clear() {
  std::lock_guard lock(m_mutex);
  m_failures.clear();
}
