// A CoreApi decorator for the paths where the core fails or is slow: it fails the n-th call of a named
// flat function (bool results false, numbers 0, texts empty; nothing reaches the core) or holds every
// call of a named function for a time on the process-wide clock before passing it on. Everything else
// goes to the wrapped core unchanged. Thread-safe; blocking calls belong on worker threads.
#pragma once

#include <QtGlobal>

#include <map>
#include <mutex>
#include <string>

#include "platform/coreapi/CoreApi.h"

class FaultingCore : public CoreApi {
 public:
  explicit FaultingCore(CoreApi& inner) : m_inner(inner) {}

  // Fails the nthCall-th call (1-based) of name, counted from now.
  void failCall(const std::string& name, int nthCall);
  // Holds each later call of name for ms on the clock before it runs.
  void blockCall(const std::string& name, qint64 ms);

  int libVersion() override;
  std::string libGetLastError(int* code) override;
  int libGetLastErrorCode() override;
  bool libDeleteTempFiles(bool deleteTraceFileContent) override;
  void libSetLogLevel(int level) override;
  void libWriteTrace(int level, const std::string& text) override;
  int libNPages() override;
  int libNAktPage() override;
  bool libGoToPage(int page, bool forceReload) override;
  bool libRemovePage(int page) override;
  bool libMovePage(int fromPage, int toPage) override;
  bool libRotate(int direction) override;
  bool libFreeAllScannedPages() override;
  bool libAnalyzeConfig(int flags, const std::string& ownIban) override;
  bool libReadDeviceConfig(uint8_t* autoCapture) override;
  bool libWriteDeviceConfig(uint8_t autoCapture) override;

 private:
  // Counts the call, holds it when asked; true when this call must fail.
  bool enter(const std::string& name);

  CoreApi& m_inner;
  std::mutex m_mutex;
  // Guarded by m_mutex.
  std::map<std::string, int> m_callsLeftBeforeFailure;
  std::map<std::string, qint64> m_blockMs;
};
