/*
 * Defines the pipeline's shared statics. The preview-mapping accessors copy the whole struct in
 * and out under s_previewMutex.
 */
#include "ui/shared/LivePipeline.h"

std::atomic<uint8_t> LivePipeline::detectionCode{0};
std::atomic<uint8_t> LivePipeline::captureProgress{0};
std::atomic<uint8_t> LivePipeline::stabilizerState{0};
std::mutex LivePipeline::s_previewMutex;
LivePipeline::PreviewMapping LivePipeline::s_preview;
std::optional<QList<QUrl>> LivePipeline::pendingPickerResults;

void LivePipeline::setPreviewMapping(const PreviewMapping& mapping) {
  std::lock_guard lock(s_previewMutex);
  s_preview = mapping;
}

LivePipeline::PreviewMapping LivePipeline::previewMapping() {
  std::lock_guard lock(s_previewMutex);
  return s_preview;
}

void LivePipeline::resetForTest() {
  detectionCode = 0;
  captureProgress = 0;
  stabilizerState = 0;
  // Goes through the setter, so the reset takes the same lock as the overlay's reads.
  setPreviewMapping(PreviewMapping());
  pendingPickerResults.reset();
}
