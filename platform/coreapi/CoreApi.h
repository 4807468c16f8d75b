// The seam between the screens and the core's flat functions: screens call the core only through
// CoreApi::current(), so tests can record calls, fail a chosen call or hold it on the clock. Texts are
// returned as copies; the implementation frees what the core hands out. Thread safety is that of the
// flat functions behind it.
#pragma once

#include <cstdint>
#include <string>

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

  // The process-wide seam; until the flat interface is linked it is a StubCore.
  static CoreApi& current();
  // Tests only: installs core (not owned), null restores the default.
  static void setCurrentForTest(CoreApi* core);
};
