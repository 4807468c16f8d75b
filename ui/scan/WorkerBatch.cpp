/*
 * Processes captured photos one by one on a single background loop. enqueue appends a photo and
 * its live quads to two parallel queues under one lock. doWork takes the front pair, lets the core
 * load, detect, cut and filter it, counts a failure and pops both, then sleeps kPassMs and looks
 * again. Nothing is processed until start has run; start creates the serial queue and loop once,
 * and the loop never returns. requestClear, waitUntilEmpty and the error count are the scan
 * screen's handles on that loop.
 */
#include "ui/scan/WorkerBatch.h"

#include <deque>
#include <mutex>
#include <optional>

#include "platform/coreapi/CoreApi.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatch.h"
#include "platform/runtime/SerialQueue.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"

namespace {

struct WorkerBatchState {
  std::mutex lock;
  // Guarded by lock.
  std::deque<BatchElement> pendingElements;
  std::deque<WorkerBatch::LiveQuads> pendingLiveQuads;
  SerialQueue* queue = nullptr;  // never destroyed: the loop runs for the life of the process
  // started means the loop was queued; running makes a second doWork return at once.
  bool started = false;
  bool running = false;
  bool clearRequested = false;
  int64_t errorCount = 0;
};

WorkerBatchState& workerBatchState() {
  static WorkerBatchState* state = new WorkerBatchState();  // never destroyed, as its queue
  return *state;
}

// Load, detect, cut and filter one photo; false when a step failed.
bool processPhoto(const BatchElement& element, const WorkerBatch::LiveQuads& liveQuads) {
  CoreApi& core = CoreApi::current();
  if (!element.matchesCaptureSize()) {
    core.libWriteTrace(3, "WorkerBatch doWork() the photo's pixels do not match its size");
    return false;
  }
  const cv::Mat& photo = element.pixelBuffer;
  // Bytes per row 0: the core takes packed BGRA rows (another row length would be read as ARGB).
  if (!core.libLoadOrgJPEGCamera(photo.data, 0, photo.cols, photo.rows, element.captureHeight < element.captureWidth,
                                 element.overwriteCurrentPage)) {
    return false;
  }
  ImageManager::calcClipingBatch();
  if (!ImageManager::cutBatch(liveQuads)) return false;
  // The filter is read when the photo is processed, not when it was captured.
  return core.libConvert(static_cast<int>(CurrentValues::currentScanFilter.load()));
}

}  // namespace

void WorkerBatch::start() {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  if (state.started) return;
  state.started = true;
  state.queue = new SerialQueue("WorkerBatch");
  state.queue->async(&WorkerBatch::doWork);
}

void WorkerBatch::enqueue(const BatchElement& element, const LiveQuads& liveQuads) {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  state.pendingLiveQuads.push_back(liveQuads);
  state.pendingElements.push_back(element);
}

void WorkerBatch::requestClear() {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  state.clearRequested = true;
}

// Polls on a global queue, because the worker queue is held for good by the loop. Entries are
// popped only after processing, so empty queues mean the last photo is done.
void WorkerBatch::waitUntilEmpty(std::function<void()> completion) {
  Dispatch::global([completion = std::move(completion)] {
    WorkerBatchState& state = workerBatchState();
    for (;;) {
      {
        std::lock_guard lock(state.lock);
        if (state.pendingElements.empty() || state.pendingLiveQuads.empty()) break;
      }
      Clock::current().sleepFor(kPassMs);
    }
    completion();
  });
}

void WorkerBatch::doWork() {
  WorkerBatchState& state = workerBatchState();
  {
    std::lock_guard lock(state.lock);
    if (state.running) {
      CoreApi::current().libWriteTrace(3, "WorkerBatch doWork() is already running");
      return;
    }
    state.running = true;
  }
  for (;;) {
    std::optional<BatchElement> element;
    LiveQuads liveQuads;
    {
      std::lock_guard lock(state.lock);
      // Queued photos are dropped without counting any errors.
      if (state.clearRequested) {
        state.pendingElements.clear();
        state.pendingLiveQuads.clear();
        state.clearRequested = false;
      }
      if (!state.pendingElements.empty() && !state.pendingLiveQuads.empty()) {
        element = state.pendingElements.front();  // shares the pixels
        liveQuads = state.pendingLiveQuads.front();
      }
    }
    if (element) {
      const bool done = processPhoto(*element, liveQuads);
      // Only this loop removes entries or clears, so the first entries are still this photo's.
      std::lock_guard lock(state.lock);
      // navigateAfterFinish reads this count and resets it to 0.
      if (!done) ++state.errorCount;
      state.pendingElements.pop_front();
      state.pendingLiveQuads.pop_front();
    }
    // Sleeps after every pass, with or without work, so an idle loop polls.
    Clock::current().sleepFor(kPassMs);
  }
}

int64_t WorkerBatch::errorCount() {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  return state.errorCount;
}

void WorkerBatch::setErrorCount(int64_t count) {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  state.errorCount = count;
}

// Includes the photo being processed, which is popped only when it is done.
int WorkerBatch::pendingCount() {
  WorkerBatchState& state = workerBatchState();
  std::lock_guard lock(state.lock);
  return static_cast<int>(state.pendingElements.size());
}
