// The batch worker: loads every captured photo into the core's page stack, detects the page on it,
// chooses between that detection and the live quadrilaterals of the moment of capture, cuts the page
// and applies the filter of new pages, one photo after the other in capture order, on its own serial
// queue "WorkerBatch" for the life of the process (a pass every 0.1 s on the clock).
//
// The lock guards the lists and the flags only and is never held across the core's work or the
// pass's sleep: the camera's photo callback enqueues and the scan screen reads at once, whatever the
// worker is doing. A photo stays first in its list until it is finished, so waitUntilEmpty returns only
// after the last photo was cut and filtered. Class-level members only; all functions on any thread.
#pragma once

#include <cstdint>
#include <functional>

#include "ui/shared/CutRauteOptimizer.h"
#include "ui/scan/BatchElement.h"

class WorkerBatch {
 public:
  using LiveQuads = CutRauteOptimizer::Window;

  static constexpr int64_t kPassMs = 100;

  // Once per process: makes the queue and runs doWork on it; later calls do nothing.
  static void start();
  // Appends a photo and the live quadrilaterals taken at its capture (index-aligned lists).
  static void enqueue(const BatchElement& element, const LiveQuads& liveQuads);
  // The photos still waiting are dropped at the next pass (the scan screen's cancel).
  static void requestClear();
  // On a global queue: waits in passes of 0.1 s until no photo is left, then calls completion there.
  static void waitUntilEmpty(std::function<void()> completion);
  // The worker's loop; a second call returns after a trace line.
  static void doWork();

  // Photos that failed since the flow started (the flow entries set it to 0).
  static int64_t errorCount();
  static void setErrorCount(int64_t count);
  // Photos waiting or being worked on.
  static int pendingCount();
};
