/*
 * Each core call takes m_mutex, adds its name and arguments to m_calls through record and
 * callText, and then either works on the page stack or goes through unavailable, which fails with
 * code 7. Failures go through fail, which sets the last error and returns false. Successful calls
 * leave that error as it was, so it stays until the next failure or setLastError. Page bytes leave
 * only through copyPage as malloc'ed copies. The set-up helpers (addPage, setLastError,
 * setDeviceConfig) change state without recording a call.
 */
#include "platform/coreapi/StubCore.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Returned by libVersion; the tests expect the same value from the real core.
constexpr int kCoreVersion = 10600;
// The core's code for a bad parameter (page number out of range).
constexpr int kErrorBadParameter = 2;
// The core's code for a file it cannot find.
constexpr int kErrorFileNotFound = 4;
// The core's code for invalid data or a call it cannot serve.
constexpr int kErrorInvalid = 7;
// Used only by copyPage when malloc returns null.
constexpr int kErrorOutOfMemory = 10;

// Formats a recorded call as name and comma-separated integers. Bools and bytes arrive promoted to
// int, so callText("libGoToPage", {2, false}) gives "libGoToPage(2,0)", and an empty list gives
// "libGoToPage()". Callers append string arguments after a space themselves.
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

// Callers must already hold m_mutex; record takes no lock of its own.
void StubCore::record(std::string call) { m_calls.push_back(std::move(call)); }

// Always returns false, so a failing call can end with return fail(...). The code and text stay
// until the next fail or setLastError.
bool StubCore::fail(int code, std::string text) {
  m_errorCode = code;
  m_errorText = std::move(text);
  return false;
}

// The function name goes into the error text, while the full call with its arguments goes into the
// call log.
bool StubCore::unavailable(const std::string& function, std::string call) {
  record(std::move(call));
  return fail(kErrorInvalid, "StubCore: " + function + " not available");
}

// Clears *jpeg first, so a refused page leaves no bytes from an earlier call behind. Page is
// 1-based, so page 0, which is m_current with an empty stack, fails with code 2. At least one byte
// is allocated so an empty page string still gets a non-null buffer and is not mistaken for out of
// memory.
bool StubCore::copyPage(const char* function, int page, CoreBytes* jpeg) {
  if (jpeg) *jpeg = CoreBytes();
  if (page < 1 || page > static_cast<int>(m_pages.size()))
    return fail(kErrorBadParameter, std::string(function) + ": no such page");
  const std::string& bytes = m_pages[page - 1];
  auto* copy = static_cast<uint8_t*>(std::malloc(std::max<size_t>(bytes.size(), 1)));
  if (!copy) return fail(kErrorOutOfMemory, std::string(function) + ": out of memory");
  std::memcpy(copy, bytes.data(), bytes.size());
  CoreBytes owned(copy, bytes.size());
  if (jpeg) *jpeg = std::move(owned);
  return true;
}

int StubCore::libVersion() {
  std::lock_guard lock(m_mutex);
  record("libVersion()");
  return kCoreVersion;
}

// code may be null. The text returned is the last failure's, even after later successful calls.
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

// Only the trace is affected; the page stack and the call log stay.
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

// Only the level goes into the call log; the text is kept as given in m_trace.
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

// forceReload is only recorded. A valid page becomes current without checking its bytes.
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
  // The index is kept, not the page. With three pages and current 3, removing page 1 leaves
  // current 2. With current 2, removing page 1 keeps current at 2, which is now the former page 3.
  m_current = std::min(m_current, static_cast<int>(m_pages.size()));
  return true;
}

// Both numbers are checked against the count before the move, so the insert position is never past
// the end. Moving page 3 of a,b,c to 1 gives c,a,b. m_current keeps its number, not its page.
bool StubCore::libMovePage(int fromPage, int toPage) {
  std::lock_guard lock(m_mutex);
  record(callText("libMovePage", {fromPage, toPage}));
  const int n = static_cast<int>(m_pages.size());
  if (fromPage < 1 || fromPage > n || toPage < 1 || toPage > n) return fail(kErrorBadParameter, "MovePage: no such page");
  // Taken out before the erase, because the erase shifts the later elements and the index would no
  // longer point at this page.
  std::string page = std::move(m_pages[fromPage - 1]);
  m_pages.erase(m_pages.begin() + (fromPage - 1));
  m_pages.insert(m_pages.begin() + (toPage - 1), std::move(page));
  return true;
}

// Nothing is turned: the stub only checks that there is a current page and then that the direction
// is +1 or -1.
bool StubCore::libRotate(int direction) {
  std::lock_guard lock(m_mutex);
  record(callText("libRotate", {direction}));
  if (m_current == 0) return fail(kErrorBadParameter, "Rotate: no current page");
  // Short-circuits, so fail runs only for another direction, and its false becomes the result.
  return direction == 1 || direction == -1 || fail(kErrorBadParameter, "Rotate: direction must be +1 or -1");
}

bool StubCore::libFreeAllScannedPages() {
  std::lock_guard lock(m_mutex);
  record("libFreeAllScannedPages()");
  m_pages.clear();
  m_current = 0;
  return true;
}

// Not recorded, so a test's set-up does not show up in calls(). The new page becomes current.
void StubCore::addPage(std::string jpeg) {
  std::lock_guard lock(m_mutex);
  m_pages.push_back(std::move(jpeg));
  m_current = static_cast<int>(m_pages.size());
}

// A copy taken under the lock, so the caller can read it while other threads keep calling.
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
  // The IBAN is appended only when non-empty, so an empty one records just
  // "libAnalyzeConfig(flags)".
  record(callText("libAnalyzeConfig", {flags}) + (ownIban.empty() ? "" : " " + ownIban));
  return true;
}

bool StubCore::libReadDeviceConfig(uint8_t* autoCapture) {
  std::lock_guard lock(m_mutex);
  record("libReadDeviceConfig()");
  // An absent optional means no stored configuration. It is present (1) until a test calls
  // setDeviceConfig with nullopt.
  if (!m_deviceAutoCapture) return fail(kErrorFileNotFound, "ConfigData.DAT not found");
  if (autoCapture) *autoCapture = *m_deviceAutoCapture;
  return true;
}

bool StubCore::libWriteDeviceConfig(uint8_t autoCapture) {
  std::lock_guard lock(m_mutex);
  record(callText("libWriteDeviceConfig", {autoCapture}));
  // Writing does not create a missing configuration; it fails the same way as reading.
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

bool StubCore::libInitSDK(const std::string& basePath, int appVersion) {
  std::lock_guard lock(m_mutex);
  record(callText("libInitSDK", {appVersion}) + " " + basePath);
  return true;
}

// Unlike setLastError this is recorded. It returns true only for code 0, as the real core does in
// the tests.
bool StubCore::libSetLastError(int code, const std::string& text) {
  std::lock_guard lock(m_mutex);
  record(callText("libSetLastError", {code}) + " " + text);
  m_errorCode = code;
  m_errorText = text;
  return code == 0;
}

std::string StubCore::libLoggerFilename() {
  std::lock_guard lock(m_mutex);
  record("libLoggerFilename()");
  // An empty name: the stub keeps no trace file.
  return std::string();
}

void StubCore::libSetClipingModelPath(const std::string& path) {
  std::lock_guard lock(m_mutex);
  record("libSetClipingModelPath() " + path);
}

bool StubCore::libSetScanConfig(int jpegQuality, int ocrColorMode) {
  std::lock_guard lock(m_mutex);
  record(callText("libSetScanConfig", {jpegQuality, ocrColorMode}));
  return true;
}

// Returning false at once ends a host's recognition loop before any page is handed out. *page is
// left untouched.
bool StubCore::libNextOCRPageJPG(CoreBytes* jpeg, int* /*page*/) {
  std::lock_guard lock(m_mutex);
  record("libNextOCRPageJPG()");
  if (jpeg) *jpeg = CoreBytes();
  return false;  // no page ever waits for recognition here
}

bool StubCore::libFulltextOpenPage(int page, int width, int height) {
  std::lock_guard lock(m_mutex);
  return unavailable("libFulltextOpenPage", callText("libFulltextOpenPage", {page, width, height}));
}

void StubCore::libFulltextReadingPage(int page) {
  std::lock_guard lock(m_mutex);
  record(callText("libFulltextReadingPage", {page}));
}

bool StubCore::libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) {
  std::lock_guard lock(m_mutex);
  return unavailable("libFulltextAddWord", callText("libFulltextAddWord", {left, top, right, bottom}) + " " + text);
}

bool StubCore::libFulltextWriteOCRFile(int page) {
  std::lock_guard lock(m_mutex);
  return unavailable("libFulltextWriteOCRFile", callText("libFulltextWriteOCRFile", {page}));
}

// The callback is not stored; only whether it was null is recorded.
void StubCore::libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) {
  std::lock_guard lock(m_mutex);
  record(callback ? "libSetCallbackReadOCRAusschnitt(set)" : "libSetCallbackReadOCRAusschnitt(null)");
}

std::optional<std::string> StubCore::libFulltextGetText(int page) {
  std::lock_guard lock(m_mutex);
  // The false from unavailable is dropped; nullopt is the failure here, with code 7 left for
  // libGetLastError.
  unavailable("libFulltextGetText", callText("libFulltextGetText", {page}));
  return std::nullopt;
}

std::optional<std::string> StubCore::libAnalyze() {
  std::lock_guard lock(m_mutex);
  unavailable("libAnalyze", "libAnalyze()");
  return std::nullopt;
}

int StubCore::libCheckAnalyzeResultValid(const std::string& json) {
  std::lock_guard lock(m_mutex);
  unavailable("libCheckAnalyzeResultValid", "libCheckAnalyzeResultValid() " + json);
  return -2;  // the core's score for a text it cannot read
}

// Same effect as libFreeAllScannedPages: an empty stack with no current page.
bool StubCore::libInitScanStapel() {
  std::lock_guard lock(m_mutex);
  record("libInitScanStapel()");
  m_pages.clear();
  m_current = 0;
  return true;
}

bool StubCore::libLoadFile(const std::string& path) {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadFile", "libLoadFile() " + path);
}

// Replaces the whole stack with one page holding the bytes as given and makes it current. The
// extension is only recorded, and the size in the log is cast to int.
bool StubCore::libLoad(std::span<const uint8_t> data, const std::string& extension) {
  std::lock_guard lock(m_mutex);
  record(callText("libLoad", {static_cast<int>(data.size())}) + " " + extension);
  m_pages.assign(1, std::string(data.begin(), data.end()));
  m_current = 1;
  return true;
}

bool StubCore::libAddPageFile(const std::string& path) {
  std::lock_guard lock(m_mutex);
  return unavailable("libAddPageFile", "libAddPageFile() " + path);
}

bool StubCore::libWaitForFileLoads() {
  std::lock_guard lock(m_mutex);
  record("libWaitForFileLoads()");
  return true;
}

// Appends the bytes as a page and makes it current. With two pages, the new one is page 3 and
// current 3.
bool StubCore::libAddPage(std::span<const uint8_t> data, const std::string& extension) {
  std::lock_guard lock(m_mutex);
  record(callText("libAddPage", {static_cast<int>(data.size())}) + " " + extension);
  m_pages.emplace_back(data.begin(), data.end());
  m_current = static_cast<int>(m_pages.size());
  return true;
}

// Same as libAddPage, without an extension.
bool StubCore::libLoadOrgJPEGFile(std::span<const uint8_t> data) {
  std::lock_guard lock(m_mutex);
  record(callText("libLoadOrgJPEGFile", {static_cast<int>(data.size())}));
  m_pages.emplace_back(data.begin(), data.end());
  m_current = static_cast<int>(m_pages.size());
  return true;
}

bool StubCore::libLoadOrgJPEGCamera(const uint8_t* /*bgra*/, int bytesPerRow, int width, int height,
                                    bool swappedDimensions, bool replace) {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadOrgJPEGCamera", callText("libLoadOrgJPEGCamera", {bytesPerRow, width, height,
                                                                               swappedDimensions, replace}));
}

bool StubCore::libLoadDocFile(const std::string& path, int documentType, int pageCount) {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadDocFile", callText("libLoadDocFile", {documentType, pageCount}) + " " + path);
}

bool StubCore::libLoadDocFileMemory(std::span<const uint8_t> data, int documentType, int pageCount) {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadDocFileMemory", callText("libLoadDocFileMemory", {static_cast<int>(data.size()),
                                                                               documentType, pageCount}));
}

bool StubCore::libStoreAktToOrgCut() {
  std::lock_guard lock(m_mutex);
  return unavailable("libStoreAktToOrgCut", "libStoreAktToOrgCut()");
}

// The stub stores only bytes, so both sizes come back as 0.
void StubCore::libGetSizeAktImage(int* width, int* height) {
  std::lock_guard lock(m_mutex);
  record("libGetSizeAktImage()");
  if (width) *width = 0;
  if (height) *height = 0;
}

bool StubCore::libCalcCliping(CoreCorners* corners) {
  std::lock_guard lock(m_mutex);
  // Corners are reset before failing, so a caller never sees coordinates from an earlier call.
  if (corners) *corners = CoreCorners();
  return unavailable("libCalcCliping", "libCalcCliping()");
}

void StubCore::libCancelCalcCliping() {
  std::lock_guard lock(m_mutex);
  record("libCancelCalcCliping()");
}

bool StubCore::libLoadAndCalcClipingColor(const uint8_t* /*frame*/, int width, int height, CoreCorners* corners,
                                          bool bgra) {
  std::lock_guard lock(m_mutex);
  if (corners) *corners = CoreCorners();
  return unavailable("libLoadAndCalcClipingColor", callText("libLoadAndCalcClipingColor", {width, height, bgra}));
}

bool StubCore::libCut(const CoreCorners& c) {
  std::lock_guard lock(m_mutex);
  // All eight coordinates go into the log in x1,y1 through x4,y4 order.
  return unavailable("libCut", callText("libCut", {c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4}));
}

bool StubCore::libImageGetCornerPoints(int page, CoreCorners* corners) {
  std::lock_guard lock(m_mutex);
  if (corners) *corners = CoreCorners();
  return unavailable("libImageGetCornerPoints", callText("libImageGetCornerPoints", {page}));
}

bool StubCore::libLoadOrg() {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadOrg", "libLoadOrg()");
}

bool StubCore::libConvert(int colorMode) {
  std::lock_guard lock(m_mutex);
  return unavailable("libConvert", callText("libConvert", {colorMode}));
}

// The outs are left untouched, unlike the corners in the calls above.
bool StubCore::libGetColorModeAktPage(short* /*colorMode*/, uint8_t* /*direction*/) {
  std::lock_guard lock(m_mutex);
  return unavailable("libGetColorModeAktPage", "libGetColorModeAktPage()");
}

bool StubCore::libLoadAktPageColorMode(int colorMode, int direction) {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadAktPageColorMode", callText("libLoadAktPageColorMode", {colorMode, direction}));
}

bool StubCore::libLoadPreviewImage() {
  std::lock_guard lock(m_mutex);
  return unavailable("libLoadPreviewImage", "libLoadPreviewImage()");
}

std::optional<std::string> StubCore::libGetFilterPreviewImage(int colorMode) {
  std::lock_guard lock(m_mutex);
  unavailable("libGetFilterPreviewImage", callText("libGetFilterPreviewImage", {colorMode}));
  return std::nullopt;
}

bool StubCore::libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) {
  std::lock_guard lock(m_mutex);
  record(callText("libAktImageJPG", {maxWidth, maxHeight}));
  // The stub keeps bytes, not images: the size is unknown.
  if (width) *width = 0;
  if (height) *height = 0;
  // Hands out the current page's bytes unscaled; maxWidth and maxHeight are only recorded. With no
  // pages m_current is 0 and this fails with code 2.
  return copyPage("libAktImageJPG", m_current, jpeg);
}

bool StubCore::libGetStampJPG(int page, CoreBytes* jpeg) {
  std::lock_guard lock(m_mutex);
  record(callText("libGetStampJPG", {page}));
  // The stamp is the full page bytes; nothing is scaled down.
  return copyPage("libGetStampJPG", page, jpeg);
}

std::optional<std::string> StubCore::libWritePDF(const std::string& folder, const std::string& name, bool overwrite,
                                                 int pageFormat, int maxSizeKB) {
  std::lock_guard lock(m_mutex);
  // overwrite is recorded as 0 or 1, followed by folder and name.
  unavailable("libWritePDF", callText("libWritePDF", {overwrite, pageFormat, maxSizeKB}) + " " + folder + " " + name);
  return std::nullopt;
}

std::optional<std::string> StubCore::libWriteImage(int page, const std::string& path) {
  std::lock_guard lock(m_mutex);
  unavailable("libWriteImage", callText("libWriteImage", {page}) + " " + path);
  return std::nullopt;
}

bool StubCore::libGetImage(int page, CoreBytes* jpeg, int source) {
  std::lock_guard lock(m_mutex);
  record(callText("libGetImage", {page, source}));
  // source is only recorded; every source gives the same stored bytes.
  return copyPage("libGetImage", page, jpeg);
}
