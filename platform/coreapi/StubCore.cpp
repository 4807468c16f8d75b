#include "platform/coreapi/StubCore.h"

#include <algorithm>

namespace {

constexpr int kCoreVersion = 10600;
// The core's code for a bad parameter (page number out of range).
constexpr int kErrorBadParameter = 2;
// The core's code for a file it cannot find.
constexpr int kErrorFileNotFound = 4;

std::string callText(const char* name, std::initializer_list<int> args) {
  std::string text = std::string(name) + "(";
  bool first = true;
  for (int arg : args) {
    if (!first) text += ",";
    text += std::to_string(arg);
    first = false;
  }
  return text + ")";
}

}  // namespace

void StubCore::record(std::string call) { m_calls.push_back(std::move(call)); }

bool StubCore::fail(int code, std::string text) {
  m_errorCode = code;
  m_errorText = std::move(text);
  return false;
}

int StubCore::libVersion() {
  std::lock_guard lock(m_mutex);
  record("libVersion()");
  return kCoreVersion;
}

std::string StubCore::libGetLastError(int* code) {
  std::lock_guard lock(m_mutex);
  record("libGetLastError()");
  if (code) *code = m_errorCode;
  return m_errorText;
}

int StubCore::libGetLastErrorCode() {
  std::lock_guard lock(m_mutex);
  record("libGetLastErrorCode()");
  return m_errorCode;
}

bool StubCore::libDeleteTempFiles(bool deleteTraceFileContent) {
  std::lock_guard lock(m_mutex);
  record(callText("libDeleteTempFiles", {deleteTraceFileContent}));
  if (deleteTraceFileContent) m_trace.clear();
  return true;
}

void StubCore::libSetLogLevel(int level) {
  std::lock_guard lock(m_mutex);
  record(callText("libSetLogLevel", {level}));
}

void StubCore::libWriteTrace(int level, const std::string& text) {
  std::lock_guard lock(m_mutex);
  record(callText("libWriteTrace", {level}));
  m_trace.push_back(TraceLine{level, text});
}

int StubCore::libNPages() {
  std::lock_guard lock(m_mutex);
  record("libNPages()");
  return static_cast<int>(m_pages.size());
}

int StubCore::libNAktPage() {
  std::lock_guard lock(m_mutex);
  record("libNAktPage()");
  return m_current;
}

bool StubCore::libGoToPage(int page, bool forceReload) {
  std::lock_guard lock(m_mutex);
  record(callText("libGoToPage", {page, forceReload}));
  if (page < 1 || page > static_cast<int>(m_pages.size())) return fail(kErrorBadParameter, "GotoPage: no such page");
  m_current = page;
  return true;
}

bool StubCore::libRemovePage(int page) {
  std::lock_guard lock(m_mutex);
  record(callText("libRemovePage", {page}));
  if (page < 1 || page > static_cast<int>(m_pages.size())) return fail(kErrorBadParameter, "RemovePage: no such page");
  m_pages.erase(m_pages.begin() + (page - 1));
  m_current = std::min(m_current, static_cast<int>(m_pages.size()));
  return true;
}

bool StubCore::libMovePage(int fromPage, int toPage) {
  std::lock_guard lock(m_mutex);
  record(callText("libMovePage", {fromPage, toPage}));
  const int n = static_cast<int>(m_pages.size());
  if (fromPage < 1 || fromPage > n || toPage < 1 || toPage > n) return fail(kErrorBadParameter, "MovePage: no such page");
  std::string page = std::move(m_pages[fromPage - 1]);
  m_pages.erase(m_pages.begin() + (fromPage - 1));
  m_pages.insert(m_pages.begin() + (toPage - 1), std::move(page));
  return true;
}

bool StubCore::libRotate(int direction) {
  std::lock_guard lock(m_mutex);
  record(callText("libRotate", {direction}));
  if (m_current == 0) return fail(kErrorBadParameter, "Rotate: no current page");
  return direction == 1 || direction == -1 || fail(kErrorBadParameter, "Rotate: direction must be +1 or -1");
}

bool StubCore::libFreeAllScannedPages() {
  std::lock_guard lock(m_mutex);
  record("libFreeAllScannedPages()");
  m_pages.clear();
  m_current = 0;
  return true;
}

void StubCore::addPage(std::string jpeg) {
  std::lock_guard lock(m_mutex);
  m_pages.push_back(std::move(jpeg));
  m_current = static_cast<int>(m_pages.size());
}

std::vector<std::string> StubCore::pages() const {
  std::lock_guard lock(m_mutex);
  return m_pages;
}

std::vector<std::string> StubCore::calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

std::vector<StubCore::TraceLine> StubCore::traceLines() const {
  std::lock_guard lock(m_mutex);
  return m_trace;
}

void StubCore::setLastError(int code, std::string text) {
  std::lock_guard lock(m_mutex);
  m_errorCode = code;
  m_errorText = std::move(text);
}

bool StubCore::libAnalyzeConfig(int flags, const std::string& ownIban) {
  std::lock_guard lock(m_mutex);
  record(callText("libAnalyzeConfig", {flags}) + (ownIban.empty() ? "" : " " + ownIban));
  return true;
}

bool StubCore::libReadDeviceConfig(uint8_t* autoCapture) {
  std::lock_guard lock(m_mutex);
  record("libReadDeviceConfig()");
  if (!m_deviceAutoCapture) return fail(kErrorFileNotFound, "ConfigData.DAT not found");
  if (autoCapture) *autoCapture = *m_deviceAutoCapture;
  return true;
}

bool StubCore::libWriteDeviceConfig(uint8_t autoCapture) {
  std::lock_guard lock(m_mutex);
  record(callText("libWriteDeviceConfig", {autoCapture}));
  if (!m_deviceAutoCapture) return fail(kErrorFileNotFound, "ConfigData.DAT not found");
  m_deviceAutoCapture = autoCapture;
  return true;
}

void StubCore::setDeviceConfig(std::optional<uint8_t> autoCapture) {
  std::lock_guard lock(m_mutex);
  m_deviceAutoCapture = autoCapture;
}

std::optional<uint8_t> StubCore::deviceConfig() const {
  std::lock_guard lock(m_mutex);
  return m_deviceAutoCapture;
}
