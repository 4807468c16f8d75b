// What the page-editing tests share: the real core behind a FaultingCore that also keeps the trace
// lines, stacks of plain pages that tell each other apart by their size, and the module-wide values
// reset around each test.
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <vector>

#include "platform/coreapi/FaultingCore.h"
#include "platform/testing/UiHarness.h"

namespace edit_test {

// The JPEG of a plain page of that size; page k of a test stack is kPageWidth + 10 k wide.
std::vector<uint8_t> plainPageJpeg(QSize size, int grey = 200);
QSize stackPageSize(int page);

class TracingCore : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  void libWriteTrace(int level, const std::string& text) override;
  QStringList traces();
  // Calls of a flat function by name, as counted from the test's start.
  int calls(const std::string& name);
  bool libGoToPage(int page, bool forceReload) override;
  bool libConvert(int colorMode) override;
  bool libRotate(int direction) override;
  std::optional<std::string> libGetFilterPreviewImage(int colorMode) override;
  bool libLoadOrgJPEGFile(std::span<const uint8_t> data) override;

  std::vector<int> convertedPages;

 private:
  void count(const std::string& name);
  std::mutex m_mutex;
  QStringList m_traces;
  std::vector<std::pair<std::string, int>> m_calls;
};

class PageStackTest : public UiHarness {
 public:
  static constexpr int kPageWidth = 300;
  static constexpr int kPageHeight = 400;

  void SetUp() override;
  void TearDown() override;

  TracingCore& core() { return *m_core; }
  CoreApi& realCore() { return *m_real; }
  // A new stack of n pages, page current afterwards.
  void loadStack(int pages, int current = 1);
  // The core's current page size.
  QSize currentPageSize();

 private:
  CoreApi* m_real = nullptr;
  std::unique_ptr<TracingCore> m_core;
};

}  // namespace edit_test
