#include "ui/shared/LivePipeline.h"

#include <mutex>

std::atomic<uint8_t> LivePipeline::detectionCode{0};
std::atomic<uint8_t> LivePipeline::captureProgress{0};
std::atomic<uint8_t> LivePipeline::stabilizerState{0};
double LivePipeline::previewScale = 1;
QPointF LivePipeline::previewOffset;

namespace {

struct PendingPickerResults {
  std::mutex lock;
  std::optional<QList<QUrl>> results;  // guarded by lock
};

PendingPickerResults& pending() {
  static PendingPickerResults* const instance = new PendingPickerResults;  // never destroyed
  return *instance;
}

}  // namespace

std::optional<QList<QUrl>> LivePipeline::pendingPickerResults() {
  std::lock_guard lock(pending().lock);
  return pending().results;
}

void LivePipeline::setPendingPickerResults(std::optional<QList<QUrl>> results) {
  std::lock_guard lock(pending().lock);
  pending().results = std::move(results);
}

void LivePipeline::resetForTest() {
  detectionCode = 0;
  captureProgress = 0;
  stabilizerState = 0;
  previewScale = 1;
  previewOffset = QPointF();
  setPendingPickerResults(std::nullopt);
}
