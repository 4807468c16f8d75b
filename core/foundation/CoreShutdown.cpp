/*
 * Keeps a process-wide list of stop functions in a heap object that is never deleted, so the list
 * still exists during static destruction. RegisterShutdownStep adds each distinct function under
 * the mutex, and CoreShutdown copies the list under the lock, then runs the copy newest first.
 */
#include "core/foundation/CoreShutdown.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

struct SShutdownSteps {
  std::mutex mutex;  // guards steps
  std::vector<void (*)()> steps;
};

SShutdownSteps& Steps() {
  static SShutdownSteps* pSteps = new SShutdownSteps();
  return *pSteps;
}

}  // namespace

void RegisterShutdownStep(void (*pfnStop)()) {
  if (pfnStop == nullptr) return;
  std::lock_guard<std::mutex> lock(Steps().mutex);
  auto& steps = Steps().steps;
  if (std::find(steps.begin(), steps.end(), pfnStop) == steps.end()) steps.push_back(pfnStop);
}

void CoreShutdown() {
  std::vector<void (*)()> steps;
  {
    std::lock_guard<std::mutex> lock(Steps().mutex);
    // Because the steps run from a copy, a step that registers another step does not deadlock, and
    // the new step runs only on the next call.
    steps = Steps().steps;
  }
  // Outside the lock: a step may trace or wait for its workers.
  for (auto it = steps.rbegin(); it != steps.rend(); ++it) (*it)();
}
