// One captured photo waiting for the batch worker.
#pragma once

#include <opencv2/core/mat.hpp>

#include <cstdint>

class BatchElement {
 public:
  // photo: the photo's pixels (BGRA, BGR or grey; a padded one is packed here, so the core reads packed
  // BGRA rows); captureHeight and captureWidth: its size as the capture reported it.
  BatchElement(const cv::Mat& photo, int64_t captureHeight, int64_t captureWidth, bool overwriteCurrentPage);

  // Whether pixelBuffer holds exactly captureWidth x captureHeight packed BGRA pixels.
  bool matchesCaptureSize() const;

  cv::Mat pixelBuffer;
  int64_t captureHeight;
  int64_t captureWidth;
  // The photo replaces the current page instead of being added (the scan screen's retake mode).
  bool overwriteCurrentPage;
};
