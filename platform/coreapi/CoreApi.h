// The seam between the public layer and the core's flat functions: the public layer calls the core
// only through CoreApi::current(), so tests can record calls, fail a chosen call or hold it on the
// clock. Each member forwards to the flat function of the same name (core/interface/velunora.h) with
// the C++ types below. Texts are returned as copies; the implementation frees what the core hands
// out; image bytes the core allocates are taken over without a copy (CoreBytes). Thread safety is
// that of the flat functions behind it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>

// Bytes the core allocated with malloc, owned here and freed with free when released.
class CoreBytes {
 public:
  CoreBytes() = default;
  // Takes data (malloc'ed, may be null) of size bytes over.
  CoreBytes(uint8_t* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

  const uint8_t* data() const { return m_data.get(); }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  std::span<const uint8_t> bytes() const { return {m_data.get(), m_size}; }
  // Hands the buffer to the caller, who frees it with free; this object is empty afterwards.
  uint8_t* release() {
    m_size = 0;
    return m_data.release();
  }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, FreeDeleter> m_data;
  size_t m_size = 0;
};

// A page quadrilateral as the core passes it: corner 1 top-right, 2 bottom-right, 3 bottom-left,
// 4 top-left, in pixels of the image in question.
struct CoreCorners {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0, x4 = 0, y4 = 0;
  bool operator==(const CoreCorners&) const = default;
};

// The core's request to recognise an image cut-out (a JPEG file) synchronously; see
// libSetCallbackReadOCRAusschnitt.
using CoreReadOCRAusschnittFn = bool (*)(const char* imagePath);

class CoreApi {
 public:
  virtual ~CoreApi() = default;

  virtual int libVersion() = 0;
  virtual std::string libGetLastError(int* code) = 0;
  virtual int libGetLastErrorCode() = 0;
  virtual bool libDeleteTempFiles(bool deleteTraceFileContent) = 0;
  virtual void libSetLogLevel(int level) = 0;
  // The text is written as it stands, never used as a format.
  virtual void libWriteTrace(int level, const std::string& text) = 0;
  virtual int libNPages() = 0;
  virtual int libNAktPage() = 0;
  virtual bool libGoToPage(int page, bool forceReload) = 0;
  virtual bool libRemovePage(int page) = 0;
  virtual bool libMovePage(int fromPage, int toPage) = 0;
  virtual bool libRotate(int direction) = 0;
  virtual bool libFreeAllScannedPages() = 0;
  // Sets the options of the document analysis (bits of the analysis configuration) and the user's own IBAN.
  virtual bool libAnalyzeConfig(int flags, const std::string& ownIban) = 0;
  // The auto-capture byte of the stored device configuration; *autoCapture is set only on success.
  virtual bool libReadDeviceConfig(uint8_t* autoCapture) = 0;
  // Replaces the auto-capture byte of the stored device configuration.
  virtual bool libWriteDeviceConfig(uint8_t autoCapture) = 0;

  // ---- Life cycle, errors and trace ----
  // Starts the core in basePath + "/Velunora".
  virtual bool libInitSDK(const std::string& basePath, int appVersion) = 0;
  // Stored as given, never a format; true only for code 0.
  virtual bool libSetLastError(int code, const std::string& text) = 0;
  // The trace file's path; empty when there is none.
  virtual std::string libLoggerFilename() = 0;
  virtual void libSetClipingModelPath(const std::string& path) = 0;
  virtual bool libSetScanConfig(int jpegQuality, int ocrColorMode) = 0;

  // ---- Text recognition by the host ----
  // The first page waiting for recognition (it stays first until written): its JPEG and number.
  virtual bool libNextOCRPageJPG(CoreBytes* jpeg, int* page) = 0;
  virtual bool libFulltextOpenPage(int page, int width, int height) = 0;
  // A text with blanks is split into words, the box shared out per character.
  virtual bool libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) = 0;
  // The page is still being recognised: the core's waits for the recognition go on.
  virtual void libFulltextReadingPage(int page) = 0;
  virtual bool libFulltextWriteOCRFile(int page) = 0;
  // Null unregisters.
  virtual void libSetCallbackReadOCRAusschnitt(CoreReadOCRAusschnittFn callback) = 0;
  // The page's text (-1: all pages); absent when the core has none.
  virtual std::optional<std::string> libFulltextGetText(int page) = 0;

  // ---- Analysis ----
  // The document's analysis JSON; absent when the core has none.
  virtual std::optional<std::string> libAnalyze() = 0;
  virtual int libCheckAnalyzeResultValid(const std::string& json) = 0;

  // ---- Page stack ----
  virtual bool libInitScanStapel() = 0;
  virtual bool libLoadFile(const std::string& path) = 0;
  virtual bool libLoad(std::span<const uint8_t> data, const std::string& extension) = 0;
  virtual bool libAddPageFile(const std::string& path) = 0;
  // Waits for the loads of libLoadFile and libAddPageFile; false with the first file that could not be read.
  virtual bool libWaitForFileLoads() = 0;
  virtual bool libAddPage(std::span<const uint8_t> data, const std::string& extension) = 0;
  virtual bool libLoadOrgJPEGFile(std::span<const uint8_t> data) = 0;
  // A camera frame of packed 4-byte pixels (BGRA) with bytesPerRow bytes per row.
  virtual bool libLoadOrgJPEGCamera(const uint8_t* bgra, int bytesPerRow, int width, int height,
                                    bool swappedDimensions, bool replace) = 0;
  virtual bool libLoadDocFile(const std::string& path, int documentType, int pageCount) = 0;
  virtual bool libLoadDocFileMemory(std::span<const uint8_t> data, int documentType, int pageCount) = 0;
  virtual bool libStoreAktToOrgCut() = 0;

  // ---- Current image, corners and filters ----
  virtual void libGetSizeAktImage(int* width, int* height) = 0;
  virtual bool libCalcCliping(CoreCorners* corners) = 0;
  virtual void libCancelCalcCliping() = 0;
  // Live detection on a camera frame (BGRA when bgra, else BGR).
  virtual bool libLoadAndCalcClipingColor(const uint8_t* frame, int width, int height, CoreCorners* corners,
                                          bool bgra) = 0;
  virtual bool libCut(const CoreCorners& corners) = 0;
  virtual bool libImageGetCornerPoints(int page, CoreCorners* corners) = 0;
  virtual bool libLoadOrg() = 0;
  virtual bool libConvert(int colorMode) = 0;
  // The outs are written only on success.
  virtual bool libGetColorModeAktPage(short* colorMode, uint8_t* direction) = 0;
  virtual bool libLoadAktPageColorMode(int colorMode, int direction) = 0;
  virtual bool libLoadPreviewImage() = 0;
  // The path of the preview image file for that colour mode; absent on failure.
  virtual std::optional<std::string> libGetFilterPreviewImage(int colorMode) = 0;
  virtual bool libAktImageJPG(CoreBytes* jpeg, int* width, int* height, int maxWidth, int maxHeight) = 0;
  virtual bool libGetStampJPG(int page, CoreBytes* jpeg) = 0;

  // ---- Export ----
  // The written file's path; absent on failure.
  virtual std::optional<std::string> libWritePDF(const std::string& folder, const std::string& name, bool overwrite,
                                                 int pageFormat, int maxSizeKB) = 0;
  virtual std::optional<std::string> libWriteImage(int page, const std::string& path) = 0;
  // Source 0 the photo as taken, 1 the processed page, 2 the cut page without filter.
  virtual bool libGetImage(int page, CoreBytes* jpeg, int source) = 0;

  // The process-wide seam: the real core (FlatCore) unless a test installed another.
  static CoreApi& current();
  // Tests only: installs core (not owned), null restores the default.
  static void setCurrentForTest(CoreApi* core);
};
