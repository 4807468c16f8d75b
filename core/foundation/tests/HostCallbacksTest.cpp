/*
 * Checks the forwarding functions for host callbacks: with none registered they return zero or
 * null results, and FirstPDFPageJPG also traces an error line. Once callbacks are set, arguments
 * and results pass through, and an empty SHostCallbacks restores the defaults. CoreShutdown runs
 * registered steps newest first, drops a repeated registration and runs the whole list again on
 * each call.
 */
#include "core/foundation/HostCallbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "core/foundation/CoreShutdown.h"
#include "core/foundation/tests/GlobalTraceCapture.h"

namespace {

uint8_t g_jpeg[] = {0xFF, 0xD8};

// Returns the fixed two-byte buffer, so the caller's pointer and size can be compared with it.
void Render(const uint8_t*, int, uint8_t** ppJpeg, int* pnSize) {
  *ppJpeg = g_jpeg;
  *pnSize = 2;
}

// Returns 3 for "cut.jpg" and -1 otherwise, which tells a forwarded result from the default 0.
int Recognise(const char* szPath) { return std::string(szPath) == "cut.jpg" ? 3 : -1; }

TEST(HostCallbacksTest, DefaultsWithoutRegisteredCallbacks) {
  SetHostCallbacks(SHostCallbacks());
  CGlobalTraceCapture trace;
  uint8_t dummy = 0;
  uint8_t* pJpeg = &dummy;
  int nSize = 5;
  // Pointer and size hold other values beforehand, so the test shows the default resets them to
  // null and 0.
  FirstPDFPageJPG(&dummy, 1, &pJpeg, &nSize);
  EXPECT_EQ(pJpeg, nullptr);
  EXPECT_EQ(nSize, 0);
  EXPECT_EQ(trace.Content(), "2.01 3:04:05  ERROR FirstPDFPageJPG== NULL\n");
  // Calls without a registered callback return 0 or do nothing visible here.
  EXPECT_EQ(ReadOCRAusschnitt("cut.jpg"), 0);
  EXPECT_EQ(SearchAutoFillReady("x"), 0);
  DataAnalyzerReadyJson("{}");
  SendToAppCenter(1, "C", "m", "");
  SendEventToAppCenter("Calc Rect Preprocess Stats", 1);
}

TEST(HostCallbacksTest, CallsTheRegisteredFunctions) {
  SHostCallbacks callbacks;
  callbacks.pfnFirstPDFPageJPG = Render;
  callbacks.pfnReadOCRAusschnitt = Recognise;
  SetHostCallbacks(callbacks);
  uint8_t* pJpeg = nullptr;
  int nSize = 0;
  FirstPDFPageJPG(g_jpeg, 2, &pJpeg, &nSize);
  EXPECT_EQ(pJpeg, g_jpeg);
  EXPECT_EQ(nSize, 2);
  EXPECT_EQ(ReadOCRAusschnitt("cut.jpg"), 3);
  SetHostCallbacks(SHostCallbacks());
  EXPECT_EQ(ReadOCRAusschnitt("cut.jpg"), 0);
}

// Keeps growing across both CoreShutdown calls, which shows the step list is not emptied after
// running.
std::string g_sStopOrder;
void StopA() { g_sStopOrder += "A"; }
void StopB() { g_sStopOrder += "B"; }

TEST(CoreShutdownTest, RunsEveryStepInReverseOrderOnEachCall) {
  RegisterShutdownStep(StopA);
  RegisterShutdownStep(StopB);
  RegisterShutdownStep(StopA);  // ignored: already registered
  CoreShutdown();
  EXPECT_EQ(g_sStopOrder, "BA");
  CoreShutdown();
  EXPECT_EQ(g_sStopOrder, "BABA");
}

}  // namespace
