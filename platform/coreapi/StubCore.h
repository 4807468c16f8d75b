// A small in-memory core: a page stack of JPEG byte strings, a current page, a last error, the trace
// lines and the auto-capture byte of a stored device configuration, with every call recorded by name
// and arguments ("libGoToPage(2,0)"). It stands in for the core only where a test needs a core that
// cannot exist (a recorded trace, a device configuration that is missing); everything beyond the page
// stack of byte strings (recognition, analysis, files, corners, filters, export) fails with code 7
// "StubCore: <function> not available". Thread-safe (one mutex).
#pragma once

#include <mutex>
#include <optional>
#include <span>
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

  bool libInitSDK(const std::string& basePath, int appVersion) override;
  bool libSetLastError(int code, const std::string& text) override;
  std::string libLoggerFilename() override;
  void libSetClipingModelPath(const std::string& path) override;
  bool libSetScanConfig(int jpegQuality, int ocrColorMode) override;

  bool libNextOCRPageJPG(CoreBytes* jpeg, int* page) override;
  bool libFulltextOpenPage(int page, int width, int height) override;
  bool libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) override;
  void libFulltextReadingPage(int page) override;
  bool libFulltextWriteOCRFile(int page) override;
  void libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) override;
  std::optional<std::string> libFulltextGetText(int page) override;

  std::optional<std::string> libAnalyze() override;
  int libCheckAnalyzeResultValid(const std::string& json) override;

  bool libInitScanStapel() override;
  bool libLoadFile(const std::string& path) override;
  bool libLoad(std::span<const uint8_t> data, const std::string& extension) override;
  bool libAddPageFile(const std::string& path) override;
  bool libWaitForFileLoads() override;
  bool libAddPage(std::span<const uint8_t> data, const std::string& extension) override;
  bool libLoadOrgJPEGFile(std::span<const uint8_t> data) override;
  bool libLoadOrgJPEGCamera(const uint8_t* bgra, int bytesPerRow, int width, int height, bool swappedDimensions,
                            bool replace) override;
  bool libLoadDocFile(const std::string& path, int documentType, int pageCount) override;
  bool libLoadDocFileMemory(std::span<const uint8_t> data, int documentType, int pageCount) override;
  bool libStoreAktToOrgCut() override;

  void libGetSizeAktImage(int* width, int* height) override;
  bool libCalcCliping(CoreCorners* corners) override;
  void libCancelCalcCliping() override;
  bool libLoadAndCalcClipingColor(const uint8_t* frame, int width, int height, CoreCorners* corners,
                                  bool bgra) override;
  bool libCut(const CoreCorners& corners) override;
  bool libImageGetCornerPoints(int page, CoreCorners* corners) override;
  bool libLoadOrg() override;
  bool libConvert(int colorMode) override;
  bool libGetColorModeAktPage(short* colorMode, uint8_t* direction) override;
  bool libLoadAktPageColorMode(int colorMode, int direction) override;
  bool libLoadPreviewImage() override;
  std::optional<std::string> libGetFilterPreviewImage(int colorMode) override;
  bool libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) override;
  bool libGetStampJPG(int page, CoreBytes* jpeg) override;

  std::optional<std::string> libWritePDF(const std::string& folder, const std::string& name, bool overwrite,
                                         int pageFormat, int maxSizeKB) override;
  std::optional<std::string> libWriteImage(int page, const std::string& path) override;
  bool libGetImage(int page, CoreBytes* jpeg, int source) override;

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
  // Records the call and fails with code 7: the stub has no such function.
  bool unavailable(const std::string& function, std::string call);
  // A malloc'ed copy of page (1-based) into *jpeg; false with code 2 for no such page.
  bool copyPage(const char* function, int page, CoreBytes* jpeg);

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
