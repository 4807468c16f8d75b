#include "platform/coreapi/FaultingCore.h"

#include "platform/runtime/Clock.h"

void FaultingCore::failCall(const std::string& name, int nthCall) {
  std::lock_guard lock(m_mutex);
  m_callsLeftBeforeFailure[name] = nthCall;
}

void FaultingCore::blockCall(const std::string& name, qint64 ms) {
  std::lock_guard lock(m_mutex);
  m_blockMs[name] = ms;
}

bool FaultingCore::enter(const std::string& name) {
  qint64 blockMs = 0;
  bool fails = false;
  {
    std::lock_guard lock(m_mutex);
    auto failure = m_callsLeftBeforeFailure.find(name);
    if (failure != m_callsLeftBeforeFailure.end() && --failure->second == 0) {
      fails = true;
      m_callsLeftBeforeFailure.erase(failure);
    }
    auto block = m_blockMs.find(name);
    if (block != m_blockMs.end()) blockMs = block->second;
  }
  if (blockMs > 0) Clock::current().sleepFor(blockMs);
  return fails;
}

int FaultingCore::libVersion() { return enter("libVersion") ? 0 : m_inner.libVersion(); }

std::string FaultingCore::libGetLastError(int* code) {
  if (!enter("libGetLastError")) return m_inner.libGetLastError(code);
  if (code) *code = 0;
  return std::string();
}

int FaultingCore::libGetLastErrorCode() { return enter("libGetLastErrorCode") ? 0 : m_inner.libGetLastErrorCode(); }

bool FaultingCore::libDeleteTempFiles(bool deleteTraceFileContent) {
  return !enter("libDeleteTempFiles") && m_inner.libDeleteTempFiles(deleteTraceFileContent);
}

void FaultingCore::libSetLogLevel(int level) {
  if (!enter("libSetLogLevel")) m_inner.libSetLogLevel(level);
}

void FaultingCore::libWriteTrace(int level, const std::string& text) {
  if (!enter("libWriteTrace")) m_inner.libWriteTrace(level, text);
}

int FaultingCore::libNPages() { return enter("libNPages") ? 0 : m_inner.libNPages(); }

int FaultingCore::libNAktPage() { return enter("libNAktPage") ? 0 : m_inner.libNAktPage(); }

bool FaultingCore::libGoToPage(int page, bool forceReload) {
  return !enter("libGoToPage") && m_inner.libGoToPage(page, forceReload);
}

bool FaultingCore::libRemovePage(int page) { return !enter("libRemovePage") && m_inner.libRemovePage(page); }

bool FaultingCore::libMovePage(int fromPage, int toPage) {
  return !enter("libMovePage") && m_inner.libMovePage(fromPage, toPage);
}

bool FaultingCore::libRotate(int direction) { return !enter("libRotate") && m_inner.libRotate(direction); }

bool FaultingCore::libFreeAllScannedPages() {
  return !enter("libFreeAllScannedPages") && m_inner.libFreeAllScannedPages();
}

bool FaultingCore::libAnalyzeConfig(int flags, const std::string& ownIban) {
  return !enter("libAnalyzeConfig") && m_inner.libAnalyzeConfig(flags, ownIban);
}

bool FaultingCore::libReadDeviceConfig(uint8_t* autoCapture) {
  return !enter("libReadDeviceConfig") && m_inner.libReadDeviceConfig(autoCapture);
}

bool FaultingCore::libWriteDeviceConfig(uint8_t autoCapture) {
  return !enter("libWriteDeviceConfig") && m_inner.libWriteDeviceConfig(autoCapture);
}
