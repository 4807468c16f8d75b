/*
 * Implements the recording core and the fixture. RecognitionLog forwards every call to
 * FaultingCore and notes calls under one mutex. libNextOCRPageJPG can swap the page image for junk
 * bytes, and libFulltextReadingPage can park the worker until WorkerOCR reports stopping.
 * RecognitionTest starts the worker on a fresh page stack in SetUp, drives it through pass() on
 * the manual clock, and in TearDown empties the stack and runs one more pass before the log is
 * destroyed.
 */
#include "ui/shared/tests/RecognitionFixture.h"

#include <QBuffer>
#include <QFont>
#include <QPainter>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "ui/shared/ReadingHeartbeat.h"
#include "ui/shared/WorkerOCR.h"

namespace {

// Real-time bound in milliseconds on every wait for the worker, two minutes.
constexpr int kPassLimitMs = 120000;

}  // namespace

bool RecognitionLog::libNextOCRPageJPG(CoreBytes* jpeg, int* page) {
  // Only a page the real core handed out is replaced; a failed fetch passes through unchanged.
  if (!FaultingCore::libNextOCRPageJPG(jpeg, page)) return false;
  std::lock_guard lock(m_mutex);
  if (m_breakImages) {
    // Four bytes that are not a JPEG stand in for the page image.
    auto* junk = static_cast<uint8_t*>(std::malloc(4));
    std::memcpy(junk, "junk", 4);
    *jpeg = CoreBytes(junk, 4);
  }
  return true;
}

bool RecognitionLog::libFulltextOpenPage(int page, int width, int height) {
  const bool ok = FaultingCore::libFulltextOpenPage(page, width, height);
  // A failed open is noted with " failed" appended, e.g. "open 1 800x600 failed".
  note("open " + std::to_string(page) + " " + std::to_string(width) + "x" + std::to_string(height) +
       (ok ? "" : " failed"));
  return ok;
}

bool RecognitionLog::libFulltextAddWord(const std::string& text, int left, int top, int right, int bottom) {
  // Noted before forwarding, so the word appears even when the core rejects it.
  note("word " + text + " " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) + "," +
       std::to_string(bottom));
  return FaultingCore::libFulltextAddWord(text, left, top, right, bottom);
}

void RecognitionLog::libFulltextReadingPage(int page) {
  {
    std::unique_lock lock(m_mutex);
    // Repeated reading calls for the same page are noted only once.
    if (page != m_readingPage) m_calls.push_back("reading " + std::to_string(page));
    m_readingPage = page;
    // Calls from the heartbeat's thread pass through; only the worker's own call is parked.
    if (m_holdReading && !ReadingHeartbeat::onBeatThread()) {  // the go-on question, not a heartbeat
      m_held = true;
      // Wakes waitUntilHeld(); m_held stays true from here on.
      m_heldChanged.notify_all();
      // Polled: the stop is a flag of the worker, not a signal of this log.
      while (!WorkerOCR::stopping()) {
        // The lock is dropped while sleeping, so heartbeats and notes from other threads can still
        // use the log.
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.lock();
      }
      // Cleared so the hold applies to one reading call only.
      m_holdReading = false;
    }
  }
  // Forwarded outside the lock, after any hold has ended.
  FaultingCore::libFulltextReadingPage(page);
}

bool RecognitionLog::libFulltextWriteOCRFile(int page) {
  const bool ok = FaultingCore::libFulltextWriteOCRFile(page);
  note("write " + std::to_string(page) + (ok ? "" : " failed"));
  if (ok) {
    std::lock_guard lock(m_mutex);
    // Only successful writes count, so recognise() measures pages actually written.
    ++m_written;
  }
  return ok;
}

void RecognitionLog::libWriteTrace(int level, const std::string& text) {
  note("trace " + std::to_string(level) + " " + text);
  FaultingCore::libWriteTrace(level, text);
}

std::vector<std::string> RecognitionLog::calls() const {
  std::lock_guard lock(m_mutex);
  return m_calls;
}

int RecognitionLog::pagesWritten() const {
  std::lock_guard lock(m_mutex);
  return m_written;
}

void RecognitionLog::breakPageImages(bool on) {
  std::lock_guard lock(m_mutex);
  m_breakImages = on;
}

void RecognitionLog::holdReading() {
  std::lock_guard lock(m_mutex);
  m_holdReading = true;
}

bool RecognitionLog::waitUntilHeld() {
  std::unique_lock lock(m_mutex);
  // Returns false when the limit passes before any worker was held.
  return m_heldChanged.wait_for(lock, std::chrono::milliseconds(kPassLimitMs), [this] { return m_held; });
}

void RecognitionLog::note(std::string call) {
  std::lock_guard lock(m_mutex);
  m_calls.push_back(std::move(call));
}

void RecognitionTest::SetUpTestSuite() { UiHarness::SetUpTestSuite(); }

// The worker started by each SetUp is stopped once, after the suite's last test.
void RecognitionTest::TearDownTestSuite() { WorkerOCR::stop(); }

void RecognitionTest::SetUp() {
  UiHarness::SetUp();
  real = &useRealCore();
  log = std::make_unique<RecognitionLog>(*real);
  CoreApi::setCurrentForTest(log.get());
  // The stack is emptied on the real core before the worker starts, so the worker begins with no
  // page.
  ASSERT_TRUE(real->libInitScanStapel());
  WorkerOCR::start();
  // Waits until the worker has reached its first sleep on the manual clock.
  EXPECT_TRUE(clock().waitForSleepers(1, kPassLimitMs));
}

void RecognitionTest::TearDown() {
  // No page may be in the worker's hands when the log goes.
  real->libInitScanStapel();
  pass();
  UiHarness::TearDown();
  log.reset();
}

void RecognitionTest::pass() {
  // The clock itself, not the harness's advance: that one fails when a worker takes long to settle.
  clock().advance(WorkerOCR::kPollMs);
  EXPECT_TRUE(clock().waitForSleepers(1, kPassLimitMs)) << "the worker did not come back to its poll";
}

bool RecognitionTest::recognise(int pages, int passes) {
  // The target is counted from the current total, so pages written earlier do not count.
  const int target = log->pagesWritten() + pages;
  // Stops early once the target is reached, e.g. after 2 new pages with passes still left.
  for (int n = 0; n < passes && log->pagesWritten() < target; ++n) pass();
  return log->pagesWritten() >= target;
}

QImage RecognitionTest::textPage(const QStringList& lines, int width, int height) {
  QImage page(width, height, QImage::Format_RGB32);
  page.fill(Qt::white);
  QPainter painter(&page);
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPixelSize(40);
  painter.setFont(font);
  painter.setPen(Qt::black);
  int y = 160;
  for (const QString& line : lines) {
    painter.drawText(120, y, line);
    y += 70;
  }
  return page;
}

QByteArray RecognitionTest::png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The save result is ignored; a failed save leaves the array empty.
  image.save(&buffer, "PNG");
  return bytes;
}

std::thread RecognitionTest::beginStop() {
  // Shared with the thread, so the flag stays alive after this function returns.
  auto stopped = std::make_shared<std::atomic<bool>>(false);
  std::thread stop([stopped] {
    WorkerOCR::stop();
    *stopped = true;
  });
  while (!WorkerOCR::stopping() && !*stopped) std::this_thread::yield();
  return stop;
}
