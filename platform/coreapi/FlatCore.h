// The production CoreApi: every member calls the flat function of the same name in the core linked
// into this process, copies the texts it returns and frees the ones the core hands over.
#pragma once

#include "platform/coreapi/CoreApi.h"

// The process's CoreApi when no test core is set: once CoreApi::setCurrentForTest(nullptr) clears
// the test core, CoreApi::current() returns this instance.
class FlatCore : public CoreApi {
 public:
  // The one instance of the process (never destroyed: workers may call in during exit).
  static FlatCore& instance();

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
  // Returns true only for code 0: the tests expect false after setting code 7 and true after
  // clearing with 0. The text comes back from libGetLastError exactly as given, and a "%s" in it
  // stays literal.
  bool libSetLastError(int code, const std::string& text) override;
  std::string libLoggerFilename() override;
  void libSetClipingModelPath(const std::string& path) override;
  bool libSetScanConfig(int jpegQuality, int ocrColorMode) override;

  // True while the core has a page waiting for recognition, with its JPEG and page number filled
  // in. False ends the queue and leaves *jpeg empty.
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
  // A span of more than INT_MAX bytes is refused with code 3 before the core sees it. This is
  // checked on size alone, and libLoadDocFileMemory refuses such a span too.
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
  // Limits of 0 and 0 gave the full image in the tests. A 90x120 page came back with width 90 and
  // height 120.
  bool libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) override;
  bool libGetStampJPG(int page, CoreBytes* jpeg) override;

  // The path of the written file, or nullopt on failure, with the reason left in libGetLastError.
  std::optional<std::string> libWritePDF(const std::string& folder, const std::string& name, bool overwrite,
                                         int pageFormat, int maxSizeKB) override;
  std::optional<std::string> libWriteImage(int page, const std::string& path) override;
  // A refused call, such as a page past the end, empties *jpeg even if it held bytes from an
  // earlier call.
  bool libGetImage(int page, CoreBytes* jpeg, int source) override;

 private:
  // Private, so instance() is the only way to get one.
  FlatCore() = default;
};
