/*
 * Checks FaultingCore wrapped around the harness's StubCore: a chosen call number fails without
 * reaching the core, and a blocked call waits on the harness clock. A last test checks the stub's
 * own page stack, error and trace.
 */
#include <atomic>
#include <string>
#include <vector>

#include "platform/coreapi/FaultingCore.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/UiHarness.h"

namespace {

using FaultingCoreTest = UiHarness;

TEST_F(FaultingCoreTest, FailsTheChosenCallOnlyAndPassesTheRestThrough) {
  core().addPage("page 1");
  core().addPage("page 2");
  FaultingCore faulting(core());
  // Counting from 1, only the second libMovePage through the wrapper fails.
  faulting.failCall("libMovePage", 2);
  EXPECT_TRUE(faulting.libMovePage(1, 2));
  EXPECT_FALSE(faulting.libMovePage(1, 2)) << "the second call fails";
  EXPECT_TRUE(faulting.libMovePage(1, 2)) << "only the second";
  EXPECT_EQ(faulting.libNPages(), 2);
  // The failed call never reached the core.
  const std::vector<std::string> calls = core().calls();
  // Two moves reached the core. Moving page 1 to 2 twice on two pages swaps them and then swaps
  // them back, so the order is unchanged.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "libMovePage(1,2)"), 2);
  EXPECT_EQ(core().pages(), (std::vector<std::string>{"page 1", "page 2"}));
}

TEST_F(FaultingCoreTest, BlockedCallWaitsOnTheClock) {
  core().addPage("page");
  FaultingCore faulting(core());
  faulting.blockCall("libRemovePage", 2500);
  std::atomic<bool> removed{false};
  // The call is queued through Dispatch, and advance moves the harness clock. It completes only
  // when 2500 ms have passed in total.
  Dispatch::global([&] { removed = faulting.libRemovePage(1); });
  runUntilIdle();
  EXPECT_FALSE(removed) << "still running";
  EXPECT_EQ(faulting.libNPages(), 1);
  advance(2499);
  EXPECT_FALSE(removed);
  advance(1);
  EXPECT_TRUE(removed);
  EXPECT_EQ(faulting.libNPages(), 0);
}

TEST_F(FaultingCoreTest, StubCoreKeepsPagesErrorsAndTrace) {
  core().addPage("a");
  core().addPage("b");
  core().addPage("c");
  EXPECT_EQ(core().libNAktPage(), 3);
  EXPECT_TRUE(core().libMovePage(3, 1));
  EXPECT_EQ(core().pages(), (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_FALSE(core().libGoToPage(4, false));
  int code = 0;
  EXPECT_FALSE(core().libGetLastError(&code).empty());
  EXPECT_NE(code, 0);
  core().libWriteTrace(3, "ViewControllerEditImage %s stays literal");
  EXPECT_EQ(core().traceLines().back(), (StubCore::TraceLine{3, "ViewControllerEditImage %s stays literal"}));
  EXPECT_TRUE(core().libRemovePage(1));
  EXPECT_EQ(core().libNPages(), 2);
  // Current was 3; removing page 1 of 3 clamps it to the new count of 2.
  EXPECT_EQ(core().libNAktPage(), 2);
  EXPECT_EQ(core().libVersion(), 10600);
}

}  // namespace
