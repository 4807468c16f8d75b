/*
 * Binds CoreApi to the core's flat C functions. Each method passes strings as C strings, splits
 * CoreCorners into eight int pointers and gathers them back, and passes spans as a pointer plus an
 * int size. Memory the core allocates is taken over: texts by takeCoreText, which copies and then
 * frees them, and buffers by adoptCoreBytes, which hands the malloc'ed memory to CoreBytes.
 * Buffers larger than INT_MAX bytes are refused with a core error before the flat call is made.
 * Outputs are collected in zeroed locals and copied to the caller's pointers only when those
 * pointers are non-null.
 */
#include "platform/coreapi/FlatCore.h"

#include <climits>

#include "core/interface/velunora.h"

namespace {

// The core's code for a size over a limit.
constexpr int kErrorTooLong = 3;

// Frees a text the core allocated for the caller.
struct CoreTextDeleter {
  void operator()(char* text) const { std::free(text); }
};
using CoreText = std::unique_ptr<char, CoreTextDeleter>;

// A null pointer means the core has no text and becomes nullopt. Otherwise the text is copied into
// a std::string, and the core's buffer is freed when owned leaves scope, even if the copy throws.
std::optional<std::string> takeCoreText(char* text) {
  CoreText owned(text);
  if (!owned) return std::nullopt;
  return std::string(owned.get());
}

// The flat functions count bytes in an int; a larger buffer is refused before it reaches them.
bool flatCoreFitsInt(std::span<const uint8_t> data, const char* function) {
  // Example: a 3 GiB span fails this check. The error is recorded in the core with
  // libSetLastError, so libGetLastError reports it like any core failure, and the caller returns
  // false without calling a flat function whose int size could not hold the length.
  if (data.size() <= static_cast<size_t>(INT_MAX)) return true;
  ::libSetLastError(kErrorTooLong, (std::string(function) + ": more than 2 GiB of data").c_str());
  return false;
}

// Takes a buffer the core handed out through out-pointers over, or leaves *target empty.
bool adoptCoreBytes(bool ok, uint8_t* data, int size, CoreBytes* target) {
  // The buffer is owned even when ok is false, so memory the core returned along with a failure is
  // freed here too. The size counts only on success and only when positive: ok with a size of -1
  // gives an empty CoreBytes that still frees data.
  CoreBytes bytes(data, ok && size > 0 ? static_cast<size_t>(size) : 0);
  // With a null target, bytes is destroyed at return and the core's buffer is freed. A non-null
  // target first frees whatever it held.
  if (target) *target = ok ? std::move(bytes) : CoreBytes();
  return ok;
}

}  // namespace

FlatCore& FlatCore::instance() {
  // Allocated once and never deleted, so the instance stays valid during static destruction. A
  // function-local static is initialised only once, even when the first calls come from several
  // threads at the same time.
  static FlatCore* core = new FlatCore();  // never destroyed
  return *core;
}

int FlatCore::libVersion() { return ::libVersion(); }

std::string FlatCore::libGetLastError(int* code) {
  const char* text = ::libGetLastError(code);
  // The error text belongs to the core and is copied, not freed; a null pointer becomes an empty
  // string.
  return text ? std::string(text) : std::string();
}

int FlatCore::libGetLastErrorCode() { return ::libGetLastErrorCode(); }

bool FlatCore::libDeleteTempFiles(bool deleteTraceFileContent) { return ::libDeleteTempFiles(deleteTraceFileContent); }

void FlatCore::libSetLogLevel(int level) { ::libSetLogLevel(level); }

void FlatCore::libWriteTrace(int level, const std::string& text) { ::libWriteTrace(level, text.c_str()); }

int FlatCore::libNPages() { return ::libNPages(); }

int FlatCore::libNAktPage() { return ::libNAktPage(); }

bool FlatCore::libGoToPage(int page, bool forceReload) { return ::libGoToPage(page, forceReload); }

bool FlatCore::libRemovePage(int page) { return ::libRemovePage(page); }

bool FlatCore::libMovePage(int fromPage, int toPage) { return ::libMovePage(fromPage, toPage); }

bool FlatCore::libRotate(int direction) { return ::libRotate(direction); }

bool FlatCore::libFreeAllScannedPages() { return ::libFreeAllScannedPages(); }

bool FlatCore::libAnalyzeConfig(int flags, const std::string& ownIban) {
  return ::libAnalyzeConfig(flags, ownIban.c_str());
}

bool FlatCore::libReadDeviceConfig(uint8_t* autoCapture) {
  uint8_t value = 0;
  // Reading into a local means *autoCapture is written only when the core reports success, and a
  // null autoCapture is allowed.
  if (!::libReadDeviceConfig(&value)) return false;
  if (autoCapture) *autoCapture = value;
  return true;
}

bool FlatCore::libWriteDeviceConfig(uint8_t autoCapture) { return ::libWriteDeviceConfig(autoCapture); }

bool FlatCore::libInitSDK(const std::string& basePath, int appVersion) {
  return ::libInitSDK(basePath.c_str(), appVersion);
}

bool FlatCore::libSetLastError(int code, const std::string& text) { return ::libSetLastError(code, text.c_str()); }

// A null filename from the core becomes an empty string rather than nullopt, because the interface
// returns a plain string.
std::string FlatCore::libLoggerFilename() { return takeCoreText(::libLoggerFilename()).value_or(std::string()); }

void FlatCore::libSetClipingModelPath(const std::string& path) { ::libSetClipingModelPath(path.c_str()); }

bool FlatCore::libSetScanConfig(int jpegQuality, int ocrColorMode) {
  return ::libSetScanConfig(jpegQuality, ocrColorMode);
}

bool FlatCore::libNextOCRPageJPG(CoreBytes* jpeg, int* page) {
  uint8_t* data = nullptr;
  int size = 0;
  int number = 0;
  // The flat function takes the buffer, the page number and the size, in that order. The page is
  // passed on only on success, while the buffer goes through adoptCoreBytes either way.
  const bool ok = ::libNextOCRPageJPG(&data, &number, &size);
  if (ok && page) *page = number;
  return adoptCoreBytes(ok, data, size, jpeg);
}

bool FlatCore::libFulltextOpenPage(int page, int width, int height) {
  return ::libFulltextOpenPage(page, width, height);
}

void FlatCore::libFulltextReadingPage(int page) { ::libFulltextReadingPage(page); }

bool FlatCore::libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) {
  return ::libFulltextAddWord(text.c_str(), left, top, right, bottom);
}

bool FlatCore::libFulltextWriteOCRFile(int page) { return ::libFulltextWriteOCRFile(page); }

void FlatCore::libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) {
  ::libSetCallbackReadOCRAusschnitt(callback);
}

std::optional<std::string> FlatCore::libFulltextGetText(int page) { return takeCoreText(::libFulltextGetText(page)); }

std::optional<std::string> FlatCore::libAnalyze() {
  const char* json = ::libAnalyze();  // the core's own text: copied, never freed
  if (!json) return std::nullopt;
  return std::string(json);
}

int FlatCore::libCheckAnalyzeResultValid(const std::string& json) { return ::libCheckAnalyzeResultValid(json.c_str()); }

bool FlatCore::libInitScanStapel() { return ::libInitScanStapel(); }

bool FlatCore::libLoadFile(const std::string& path) { return ::libLoadFile(path.c_str()); }

bool FlatCore::libLoad(std::span<const uint8_t> data, const std::string& extension) {
  // The && keeps the flat call from running when the size check fails; the same guard protects
  // libAddPage, libLoadOrgJPEGFile and libLoadDocFileMemory.
  return flatCoreFitsInt(data, "libLoad") && ::libLoad(data.data(), static_cast<int>(data.size()), extension.c_str());
}

bool FlatCore::libAddPageFile(const std::string& path) { return ::libAddPageFile(path.c_str()); }

bool FlatCore::libWaitForFileLoads() { return ::libWaitForFileLoads(); }

bool FlatCore::libAddPage(std::span<const uint8_t> data, const std::string& extension) {
  return flatCoreFitsInt(data, "libAddPage") &&
         ::libAddPage(data.data(), static_cast<int>(data.size()), extension.c_str());
}

bool FlatCore::libLoadOrgJPEGFile(std::span<const uint8_t> data) {
  return flatCoreFitsInt(data, "libLoadOrgJPEGFile") &&
         ::libLoadOrgJPEGFile(data.data(), static_cast<int>(data.size()));
}

bool FlatCore::libLoadOrgJPEGCamera(const uint8_t* bgra, int bytesPerRow, int width, int height,
                                    bool swappedDimensions, bool replace) {
  return ::libLoadOrgJPEGCamera(bgra, bytesPerRow, width, height, swappedDimensions, replace);
}

bool FlatCore::libLoadDocFile(const std::string& path, int documentType, int pageCount) {
  return ::libLoadDocFile(path.c_str(), documentType, pageCount);
}

bool FlatCore::libLoadDocFileMemory(std::span<const uint8_t> data, int documentType, int pageCount) {
  return flatCoreFitsInt(data, "libLoadDocFileMemory") &&
         ::libLoadDocFileMemory(data.data(), static_cast<int>(data.size()), documentType, pageCount);
}

bool FlatCore::libStoreAktToOrgCut() { return ::libStoreAktToOrgCut(); }

void FlatCore::libGetSizeAktImage(int* width, int* height) {
  int w = 0;
  int h = 0;
  ::libGetSizeAktImage(&w, &h);
  if (width) *width = w;
  if (height) *height = h;
}

bool FlatCore::libCalcCliping(CoreCorners* corners) {
  CoreCorners c;
  const bool ok = ::libCalcCliping(&c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4);
  // Corners are copied out even when ok is false, unlike the color-mode outs, so a caller must
  // check the result before using them.
  if (corners) *corners = c;
  return ok;
}

void FlatCore::libCancelCalcCliping() { ::libCancelCalcCliping(); }

bool FlatCore::libLoadAndCalcClipingColor(const uint8_t* frame, int width, int height, CoreCorners* corners,
                                          bool bgra) {
  CoreCorners c;
  const bool ok =
      ::libLoadAndCalcClipingColor(frame, width, height, &c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4, bgra);
  if (corners) *corners = c;
  return ok;
}

bool FlatCore::libCut(const CoreCorners& c) { return ::libCut(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4); }

bool FlatCore::libImageGetCornerPoints(int page, CoreCorners* corners) {
  CoreCorners c;
  const bool ok = ::libImageGetCornerPoints(page, &c.x1, &c.y1, &c.x2, &c.y2, &c.x3, &c.y3, &c.x4, &c.y4);
  if (corners) *corners = c;
  return ok;
}

bool FlatCore::libLoadOrg() { return ::libLoadOrg(); }

bool FlatCore::libConvert(int colorMode) { return ::libConvert(colorMode); }

bool FlatCore::libGetColorModeAktPage(short* colorMode, uint8_t* direction) {
  short mode = 0;
  uint8_t turn = 0;
  // Both outs are written only after the core reports success.
  if (!::libGetColorModeAktPage(&mode, &turn)) return false;
  if (colorMode) *colorMode = mode;
  if (direction) *direction = turn;
  return true;
}

bool FlatCore::libLoadAktPageColorMode(int colorMode, int direction) {
  return ::libLoadAktPageColorMode(colorMode, direction);
}

bool FlatCore::libLoadPreviewImage() { return ::libLoadPreviewImage(); }

std::optional<std::string> FlatCore::libGetFilterPreviewImage(int colorMode) {
  return takeCoreText(::libGetFilterPreviewImage(colorMode));
}

bool FlatCore::libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) {
  uint8_t* data = nullptr;
  int size = 0;
  int w = 0;
  int h = 0;
  const bool ok = ::libAktImageJPG(&data, &size, &w, &h, maxWidth, maxHeight);
  // Width and height are passed on whatever ok is, while the JPEG is adopted only on success.
  if (width) *width = w;
  if (height) *height = h;
  return adoptCoreBytes(ok, data, size, jpeg);
}

bool FlatCore::libGetStampJPG(int page, CoreBytes* jpeg) {
  uint8_t* data = nullptr;
  int size = 0;
  const bool ok = ::libGetStampJPG(page, &data, &size);
  return adoptCoreBytes(ok, data, size, jpeg);
}

std::optional<std::string> FlatCore::libWritePDF(const std::string& folder, const std::string& name, bool overwrite,
                                                 int pageFormat, int maxSizeKB) {
  return takeCoreText(::libWritePDF(folder.c_str(), name.c_str(), overwrite, pageFormat, maxSizeKB));
}

std::optional<std::string> FlatCore::libWriteImage(int page, const std::string& path) {
  return takeCoreText(::libWriteImage(page, path.c_str(), 0));
}

bool FlatCore::libGetImage(int page, CoreBytes* jpeg, int source) {
  uint8_t* data = nullptr;
  int size = 0;
  const bool ok = ::libGetImage(page, &data, &size, source);
  return adoptCoreBytes(ok, data, size, jpeg);
}
