/*
 * Implements the shared page fixtures. TracingCore wraps the real core's FaultingCore. It records
 * every trace line and counts calls of a few functions under one mutex, then forwards each call to
 * the base. PageStackTest sets the tracing core current for the test and resets module-wide
 * values. It builds stacks of plain pages whose width grows by 10 per page, finishing their text
 * recognition without words. TearDown resets the stack and drops the tracing core.
 */
#include "ui/edit/tests/PageStackFixture.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <algorithm>

#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"

namespace edit_test {

std::vector<uint8_t> plainPageJpeg(QSize size, int grey) {
  std::vector<uint8_t> jpeg;
  cv::imencode(".jpg", cv::Mat(size.height(), size.width(), CV_8UC3, cv::Scalar(grey, grey, grey)), jpeg);
  return jpeg;
}

// Page 1 is 310 x 400, page 2 is 320 x 400, and so on.
QSize stackPageSize(int page) { return QSize(PageStackTest::kPageWidth + 10 * page, PageStackTest::kPageHeight); }

void TracingCore::libWriteTrace(int level, const std::string& text) {
  {
    std::lock_guard lock(m_mutex);
    // The lock is released before forwarding, so the base runs without it held.
    m_traces << QString::number(level) + " " + QString::fromStdString(text);
  }
  FaultingCore::libWriteTrace(level, text);
}

QStringList TracingCore::traces() {
  std::lock_guard lock(m_mutex);
  // Returns a copy taken under the lock.
  return m_traces;
}

void TracingCore::count(const std::string& name) {
  std::lock_guard lock(m_mutex);
  // A linear search by name; a first call adds the entry with count 1.
  auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](const auto& c) { return c.first == name; });
  if (it == m_calls.end()) {
    m_calls.emplace_back(name, 1);
  } else {
    ++it->second;
  }
}

int TracingCore::calls(const std::string& name) {
  std::lock_guard lock(m_mutex);
  auto it = std::find_if(m_calls.begin(), m_calls.end(), [&](const auto& c) { return c.first == name; });
  return it == m_calls.end() ? 0 : it->second;
}

bool TracingCore::libGoToPage(int page, bool forceReload) {
  count("libGoToPage");
  return FaultingCore::libGoToPage(page, forceReload);
}

bool TracingCore::libConvert(int colorMode) {
  count("libConvert");
  const bool converted = FaultingCore::libConvert(colorMode);
  if (converted) {
    std::lock_guard lock(m_mutex);
    // Only successful conversions record the page that was current when the call returned.
    convertedPages.push_back(FaultingCore::libNAktPage());
  }
  return converted;
}

bool TracingCore::libRotate(int direction) {
  count("libRotate");
  return FaultingCore::libRotate(direction);
}

std::optional<std::string> TracingCore::libGetFilterPreviewImage(int colorMode) {
  count("libGetFilterPreviewImage");
  return FaultingCore::libGetFilterPreviewImage(colorMode);
}

bool TracingCore::libLoadOrgJPEGFile(std::span<const uint8_t> data) {
  count("libLoadOrgJPEGFile");
  return FaultingCore::libLoadOrgJPEGFile(data);
}

void PageStackTest::SetUp() {
  UiHarness::SetUp();
  m_real = &useRealCore();
  // The stack is reset before the wrapper is made current, so each test starts with an empty
  // stack.
  m_real->libInitScanStapel();
  m_core = std::make_unique<TracingCore>(*m_real);
  CoreApi::setCurrentForTest(m_core.get());
  CurrentValues::resetForTest();
  ImageManager::resetForTest();
  // Empty string tables by default; the screenshot tests switch them off again.
  Bundle::setEmptyStringTablesForTest(true);
}

void PageStackTest::TearDown() {
  UiHarness::TearDown();
  Bundle::setEmptyStringTablesForTest(false);
  CurrentValues::resetForTest();
  ImageManager::resetForTest();
  // The stack is reset so the next test does not inherit this one's pages.
  m_real->libInitScanStapel();
  m_core.reset();
}

void PageStackTest::loadStack(int pages, int current) {
  ASSERT_TRUE(m_real->libInitScanStapel());
  for (int page = 1; page <= pages; ++page) {
    ASSERT_TRUE(m_real->libLoadOrgJPEGFile(plainPageJpeg(stackPageSize(page)))) << m_real->libGetLastError(nullptr);
    // Cut (uncut) like a captured page, which queues it for text recognition.
    ASSERT_TRUE(m_real->libCut(CoreCorners()));
  }
  // No text recognition runs here: every page is finished without words, else removing one waits for it.
  CoreBytes jpeg;
  int page = 0;
  // Drains the queue that the cuts filled, opening and writing an empty full text for each page.
  while (m_real->libNextOCRPageJPG(&jpeg, &page)) {
    ASSERT_TRUE(m_real->libFulltextOpenPage(page, kPageWidth, kPageHeight));
    ASSERT_TRUE(m_real->libFulltextWriteOCRFile(page));
  }
  // With no pages there is nothing to go to.
  if (pages > 0) {
    ASSERT_TRUE(m_real->libGoToPage(current, false));
  }
}

QSize PageStackTest::currentPageSize() {
  int width = 0;
  int height = 0;
  // The result is ignored; a failed call leaves 0 x 0.
  m_real->libGetSizeAktImage(&width, &height);
  return QSize(width, height);
}

}  // namespace edit_test
