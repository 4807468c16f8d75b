#include "ui/shared/LivePipeline.h"

std::atomic<uint8_t> LivePipeline::detectionCode{0};
std::atomic<uint8_t> LivePipeline::captureProgress{0};
std::atomic<uint8_t> LivePipeline::stabilizerState{0};
double LivePipeline::previewScale = 1;
double LivePipeline::previewVerticalScale = 1;
QPointF LivePipeline::previewOffset;
std::optional<QList<QUrl>> LivePipeline::pendingPickerResults;

void LivePipeline::resetForTest() {
  detectionCode = 0;
  captureProgress = 0;
  stabilizerState = 0;
  previewScale = 1;
  previewVerticalScale = 1;
  previewOffset = QPointF();
  pendingPickerResults.reset();
}
