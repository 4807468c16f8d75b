/*
 * Keeps the process-wide error publisher: a registered CErrorPublisher when one is set, otherwise
 * a default built on first use. The default stores the last published code and text and the data
 * folder, each access under its mutex.
 */
#include "core/foundation/ErrorPublisher.h"

#include <atomic>

#include "core/foundation/TextUtils.h"

namespace {
// Atomic, so registering and looking up from different threads need no lock.
std::atomic<CErrorPublisher*> g_pRegistered{nullptr};
}  // namespace

void CDefaultErrorPublisher::PublishError(uint32_t nCode, const char* szText) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_nCode = nCode;
  m_sText[0] = '\0';
  strcpycut(m_sText, szText, sizeof(m_sText));
}

uint32_t CDefaultErrorPublisher::ReadPublishedError(char* szOut, size_t nOutSize) {
  std::lock_guard<std::mutex> lock(m_mutex);
  strcpycut(szOut, m_sText, nOutSize);
  return m_nCode;
}

std::string CDefaultErrorPublisher::sBasePath() {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Returned by value, so the caller's copy stays valid after the lock is released.
  return m_sBasePath;
}

void CDefaultErrorPublisher::SetBasePath(const char* szPath) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_sBasePath = szPath ? szPath : "";
}

CDefaultErrorPublisher& DefaultErrorPublisher() {
  // Allocated once and never deleted, so it can still be used while other objects are destroyed at
  // process end.
  static CDefaultErrorPublisher* pDefault = new CDefaultErrorPublisher();
  return *pDefault;
}

CErrorPublisher& ErrorPublisher() {
  CErrorPublisher* p = g_pRegistered.load();
  return p ? *p : DefaultErrorPublisher();
}

void SetErrorPublisher(CErrorPublisher* pPublisher) { g_pRegistered.store(pPublisher); }
