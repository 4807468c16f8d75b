// Tests with the text-recognition worker running on the real core: the worker is started for the
// suite and stopped after it (so other suites of the binary never share the core with it), and every
// call of the recognition protocol is noted. Pages are drawn with Liberation Sans.
#pragma once

#include <QImage>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/coreapi/FaultingCore.h"
#include "platform/testing/UiHarness.h"

// The real core, with the protocol calls noted as text ("open 1 800x600", "word 12 34 100,50,150,60",
// "write 1", "trace <text>") and page images handed out broken when asked.
class RecognitionLog : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  bool libNextOCRPageJPG(CoreBytes* jpeg, int* page) override;
  bool libFulltextOpenPage(int page, int width, int height) override;
  bool libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) override;
  // Noted once a page ("reading 1"); held until the worker is told to stop while holdReading is on.
  void libFulltextReadingPage(int page) override;
  bool libFulltextWriteOCRFile(int page) override;
  void libWriteTrace(int level, const std::string& text) override;

  std::vector<std::string> calls() const;
  // How many pages were written successfully.
  int pagesWritten() const;
  void breakPageImages(bool on);
  // The worker, once reading the next page, waits until WorkerOCR is told to stop (once).
  void holdReading();
  // Blocks (real time, bounded) until a held worker reads; false when none did.
  bool waitUntilHeld();

 private:
  void note(std::string call);
  mutable std::mutex m_mutex;
  std::condition_variable m_heldChanged;
  std::vector<std::string> m_calls;
  int m_written = 0;
  int m_readingPage = 0;
  bool m_breakImages = false;
  bool m_holdReading = false;
  bool m_held = false;
};

class RecognitionTest : public UiHarness {
 public:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // One poll of the worker: moves the clock by its poll and waits (real time, generously: recognition
  // is slow on a loaded machine or under a sanitizer) until the worker sleeps again.
  void pass();
  // Passes until `pages` more pages are written or `passes` polls went by; true when they were written.
  bool recognise(int pages, int passes = 30);
  // A white page of width x height with the lines in black, 40 px high, from the top left.
  static QImage textPage(const QStringList& lines, int width = 1240, int height = 1754);
  static QByteArray png(const QImage& image);
  // Stops the worker on a thread of its own and returns once the stop is under way: the worker sleeps
  // on the manual clock, so the stop ends only when the clock moves. Join the thread after that.
  static std::thread beginStop();

  CoreApi* real = nullptr;
  std::unique_ptr<RecognitionLog> log;
};
