// A small in-memory core: a page stack of JPEG byte strings, a current page, a last error, the trace
// lines and the auto-capture byte of a stored device configuration, with every call recorded by name and arguments ("libGoToPage(2,0)"). It stands in for the
// flat functions until they are linked. Thread-safe (one mutex).
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/coreapi/CoreApi.h"

class StubCore : public CoreApi {
 public:
  struct TraceLine {
    int level;
    std::string text;
    bool operator==(const TraceLine&) const = default;
  };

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

  // Test set-up and inspection.
  void addPage(std::string jpeg);
  std::vector<std::string> pages() const;
  std::vector<std::string> calls() const;
  std::vector<TraceLine> traceLines() const;
  void setLastError(int code, std::string text);
  // The stored auto-capture byte; absent: no device configuration (reads and writes fail).
  void setDeviceConfig(std::optional<uint8_t> autoCapture);
  std::optional<uint8_t> deviceConfig() const;

 private:
  void record(std::string call);
  bool fail(int code, std::string text);

  mutable std::mutex m_mutex;
  // Guarded by m_mutex.
  std::vector<std::string> m_pages;
  int m_current = 0;  // 1-based; 0 with no pages
  int m_errorCode = 0;
  std::string m_errorText;
  std::vector<std::string> m_calls;
  std::vector<TraceLine> m_trace;
  std::optional<uint8_t> m_deviceAutoCapture = 1;
};
