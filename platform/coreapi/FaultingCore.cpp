/*
 * Implements the fault-injecting decorator. Every override first calls enter with its own function
 * name, which uses up a pending failure count and applies any delay, and then either forwards to
 * m_inner or returns a neutral result without touching the core. failCall and blockCall only write
 * the two maps under m_mutex, so a change takes effect from the next enter onward. On an injected
 * failure, CoreBytes, sizes and corners are reset to empty or zero, while outs that are written
 * only on success are left untouched.
 */
#include "platform/coreapi/FaultingCore.h"

#include "platform/runtime/Clock.h"

// Replaces any count still pending for name, so only the latest request stands. Example:
// failCall("libNPages", 2) lets the next call through and fails the one after it; the third and
// later calls pass again because the entry is erased when it fires.
void FaultingCore::failCall(const std::string& name, int nthCall) {
  std::lock_guard lock(m_mutex);
  m_callsLeftBeforeFailure[name] = nthCall;
}

// The delay applies to every later call of name until it is replaced; storing 0 or less makes
// enter skip the sleep, which lifts the block.
void FaultingCore::blockCall(const std::string& name, qint64 ms) {
  std::lock_guard lock(m_mutex);
  m_blockMs[name] = ms;
}

// Both decisions are read under m_mutex, but the sleep runs after the lock is released, so a held
// call does not stall failCall, blockCall or calls of other functions. A call that is set to fail
// is still held first and only then reports its failure.
bool FaultingCore::enter(const std::string& name) {
  qint64 blockMs = 0;
  bool fails = false;
  {
    std::lock_guard lock(m_mutex);
    auto failure = m_callsLeftBeforeFailure.find(name);
    // The count goes down on every call and fires only when it reaches exactly zero, so an nthCall
    // of 0 or below moves away from zero and does not fire.
    if (failure != m_callsLeftBeforeFailure.end() && --failure->second == 0) {
      fails = true;
      // Erasing the entry makes the failure one-shot; later calls of the same name pass through
      // unless failCall is called again.
      m_callsLeftBeforeFailure.erase(failure);
    }
    auto block = m_blockMs.find(name);
    if (block != m_blockMs.end()) blockMs = block->second;
  }
  // Waits on the process-wide clock, so a test that controls Clock decides when the held call
  // resumes.
  if (blockMs > 0) Clock::current().sleepFor(blockMs);
  return fails;
}

// Number results become 0 on an injected failure, the same neutral value used by
// libGetLastErrorCode, libNPages, libNAktPage and libCheckAnalyzeResultValid.
int FaultingCore::libVersion() { return enter("libVersion") ? 0 : m_inner.libVersion(); }

std::string FaultingCore::libGetLastError(int* code) {
  // On an injected failure the error text is empty and *code, when given, is set to 0, so the
  // caller sees no error at all.
  if (!enter("libGetLastError")) return m_inner.libGetLastError(code);
  if (code) *code = 0;
  return std::string();
}

int FaultingCore::libGetLastErrorCode() { return enter("libGetLastErrorCode") ? 0 : m_inner.libGetLastErrorCode(); }

bool FaultingCore::libDeleteTempFiles(bool deleteTraceFileContent) {
  // The && short-circuits: when enter reports failure, m_inner is not called, so the core's state
  // is untouched. Every bool forwarder below follows this pattern.
  return !enter("libDeleteTempFiles") && m_inner.libDeleteTempFiles(deleteTraceFileContent);
}

void FaultingCore::libSetLogLevel(int level) {
  // A void function has no result to fail with, so an injected failure just drops the call; for
  // example, the log level stays as it was.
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

// A failure leaves *autoCapture unchanged, which matches the interface's rule that this out is set
// only on success.
bool FaultingCore::libReadDeviceConfig(uint8_t* autoCapture) {
  return !enter("libReadDeviceConfig") && m_inner.libReadDeviceConfig(autoCapture);
}

bool FaultingCore::libWriteDeviceConfig(uint8_t autoCapture) {
  return !enter("libWriteDeviceConfig") && m_inner.libWriteDeviceConfig(autoCapture);
}

bool FaultingCore::libInitSDK(const std::string& basePath, int appVersion) {
  return !enter("libInitSDK") && m_inner.libInitSDK(basePath, appVersion);
}

bool FaultingCore::libSetLastError(int code, const std::string& text) {
  return !enter("libSetLastError") && m_inner.libSetLastError(code, text);
}

std::string FaultingCore::libLoggerFilename() {
  // On failure the text is empty, which looks the same as the core having no trace file.
  return enter("libLoggerFilename") ? std::string() : m_inner.libLoggerFilename();
}

void FaultingCore::libSetClipingModelPath(const std::string& path) {
  if (!enter("libSetClipingModelPath")) m_inner.libSetClipingModelPath(path);
}

bool FaultingCore::libSetScanConfig(int jpegQuality, int ocrColorMode) {
  return !enter("libSetScanConfig") && m_inner.libSetScanConfig(jpegQuality, ocrColorMode);
}

bool FaultingCore::libNextOCRPageJPG(CoreBytes* jpeg, int* page) {
  // Only the JPEG is cleared on failure; *page keeps whatever the caller had in it. Assigning an
  // empty CoreBytes also frees any buffer that *jpeg held before the call.
  if (!enter("libNextOCRPageJPG")) return m_inner.libNextOCRPageJPG(jpeg, page);
  if (jpeg) *jpeg = CoreBytes();
  return false;
}

bool FaultingCore::libFulltextOpenPage(int page, int width, int height) {
  return !enter("libFulltextOpenPage") && m_inner.libFulltextOpenPage(page, width, height);
}

void FaultingCore::libFulltextReadingPage(int page) {
  if (!enter("libFulltextReadingPage")) m_inner.libFulltextReadingPage(page);
}

bool FaultingCore::libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) {
  return !enter("libFulltextAddWord") && m_inner.libFulltextAddWord(text, left, top, right, bottom);
}

bool FaultingCore::libFulltextWriteOCRFile(int page) {
  return !enter("libFulltextWriteOCRFile") && m_inner.libFulltextWriteOCRFile(page);
}

void FaultingCore::libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) {
  // A failure drops the registration, so the inner core keeps whatever callback it had before.
  if (!enter("libSetCallbackReadOCRAusschnitt")) m_inner.libSetCallbackReadOCRAusschnitt(callback);
}

std::optional<std::string> FaultingCore::libFulltextGetText(int page) {
  // Optional results become nullopt on failure, the same value the core gives when it has no text.
  return enter("libFulltextGetText") ? std::nullopt : m_inner.libFulltextGetText(page);
}

std::optional<std::string> FaultingCore::libAnalyze() {
  return enter("libAnalyze") ? std::nullopt : m_inner.libAnalyze();
}

int FaultingCore::libCheckAnalyzeResultValid(const std::string& json) {
  return enter("libCheckAnalyzeResultValid") ? 0 : m_inner.libCheckAnalyzeResultValid(json);
}

bool FaultingCore::libInitScanStapel() { return !enter("libInitScanStapel") && m_inner.libInitScanStapel(); }

bool FaultingCore::libLoadFile(const std::string& path) { return !enter("libLoadFile") && m_inner.libLoadFile(path); }

bool FaultingCore::libLoad(std::span<const uint8_t> data, const std::string& extension) {
  return !enter("libLoad") && m_inner.libLoad(data, extension);
}

bool FaultingCore::libAddPageFile(const std::string& path) {
  return !enter("libAddPageFile") && m_inner.libAddPageFile(path);
}

bool FaultingCore::libWaitForFileLoads() { return !enter("libWaitForFileLoads") && m_inner.libWaitForFileLoads(); }

bool FaultingCore::libAddPage(std::span<const uint8_t> data, const std::string& extension) {
  return !enter("libAddPage") && m_inner.libAddPage(data, extension);
}

bool FaultingCore::libLoadOrgJPEGFile(std::span<const uint8_t> data) {
  return !enter("libLoadOrgJPEGFile") && m_inner.libLoadOrgJPEGFile(data);
}

bool FaultingCore::libLoadOrgJPEGCamera(const uint8_t* bgra, int bytesPerRow, int width, int height,
                                        bool swappedDimensions, bool replace) {
  return !enter("libLoadOrgJPEGCamera") &&
         m_inner.libLoadOrgJPEGCamera(bgra, bytesPerRow, width, height, swappedDimensions, replace);
}

bool FaultingCore::libLoadDocFile(const std::string& path, int documentType, int pageCount) {
  return !enter("libLoadDocFile") && m_inner.libLoadDocFile(path, documentType, pageCount);
}

bool FaultingCore::libLoadDocFileMemory(std::span<const uint8_t> data, int documentType, int pageCount) {
  return !enter("libLoadDocFileMemory") && m_inner.libLoadDocFileMemory(data, documentType, pageCount);
}

bool FaultingCore::libStoreAktToOrgCut() { return !enter("libStoreAktToOrgCut") && m_inner.libStoreAktToOrgCut(); }

void FaultingCore::libGetSizeAktImage(int* width, int* height) {
  // Returning the void call forwards it and ends the method here, so the zeroing below runs only
  // on an injected failure.
  if (!enter("libGetSizeAktImage")) return m_inner.libGetSizeAktImage(width, height);
  if (width) *width = 0;
  if (height) *height = 0;
}

bool FaultingCore::libCalcCliping(CoreCorners* corners) {
  if (!enter("libCalcCliping")) return m_inner.libCalcCliping(corners);
  if (corners) *corners = CoreCorners();
  return false;
}

void FaultingCore::libCancelCalcCliping() {
  if (!enter("libCancelCalcCliping")) m_inner.libCancelCalcCliping();
}

bool FaultingCore::libLoadAndCalcClipingColor(const uint8_t* frame, int width, int height, CoreCorners* corners,
                                              bool bgra) {
  if (!enter("libLoadAndCalcClipingColor")) return m_inner.libLoadAndCalcClipingColor(frame, width, height, corners, bgra);
  if (corners) *corners = CoreCorners();
  return false;
}

bool FaultingCore::libCut(const CoreCorners& corners) { return !enter("libCut") && m_inner.libCut(corners); }

bool FaultingCore::libImageGetCornerPoints(int page, CoreCorners* corners) {
  if (!enter("libImageGetCornerPoints")) return m_inner.libImageGetCornerPoints(page, corners);
  if (corners) *corners = CoreCorners();
  return false;
}

bool FaultingCore::libLoadOrg() { return !enter("libLoadOrg") && m_inner.libLoadOrg(); }

bool FaultingCore::libConvert(int colorMode) { return !enter("libConvert") && m_inner.libConvert(colorMode); }

bool FaultingCore::libGetColorModeAktPage(short* colorMode, uint8_t* direction) {
  // Unlike the size and corner getters, a failure here leaves *colorMode and *direction untouched,
  // as the interface writes these outs only on success.
  return !enter("libGetColorModeAktPage") && m_inner.libGetColorModeAktPage(colorMode, direction);
}

bool FaultingCore::libLoadAktPageColorMode(int colorMode, int direction) {
  return !enter("libLoadAktPageColorMode") && m_inner.libLoadAktPageColorMode(colorMode, direction);
}

bool FaultingCore::libLoadPreviewImage() { return !enter("libLoadPreviewImage") && m_inner.libLoadPreviewImage(); }

std::optional<std::string> FaultingCore::libGetFilterPreviewImage(int colorMode) {
  return enter("libGetFilterPreviewImage") ? std::nullopt : m_inner.libGetFilterPreviewImage(colorMode);
}

bool FaultingCore::libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) {
  if (!enter("libAktImageJPG")) return m_inner.libAktImageJPG(jpeg, width, height, maxWidth, maxHeight);
  // The JPEG is cleared and the reported size zeroed together, so old bytes are not paired with
  // dimensions from this call.
  if (jpeg) *jpeg = CoreBytes();
  if (width) *width = 0;
  if (height) *height = 0;
  return false;
}

bool FaultingCore::libGetStampJPG(int page, CoreBytes* jpeg) {
  if (!enter("libGetStampJPG")) return m_inner.libGetStampJPG(page, jpeg);
  if (jpeg) *jpeg = CoreBytes();
  return false;
}

std::optional<std::string> FaultingCore::libWritePDF(const std::string& folder, const std::string& name,
                                                     bool overwrite, int pageFormat, int maxSizeKB) {
  // The core is never reached on failure, so this call writes no PDF.
  return enter("libWritePDF") ? std::nullopt : m_inner.libWritePDF(folder, name, overwrite, pageFormat, maxSizeKB);
}

std::optional<std::string> FaultingCore::libWriteImage(int page, const std::string& path) {
  return enter("libWriteImage") ? std::nullopt : m_inner.libWriteImage(page, path);
}

bool FaultingCore::libGetImage(int page, CoreBytes* jpeg, int source) {
  if (!enter("libGetImage")) return m_inner.libGetImage(page, jpeg, source);
  if (jpeg) *jpeg = CoreBytes();
  return false;
}
