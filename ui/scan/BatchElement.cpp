/*
 * Packs the photo into BGRA when the element is built, and later checks that the packed buffer is
 * non-empty, continuous, four-channel and exactly the size the capture reported.
 */
#include "ui/scan/BatchElement.h"

#include "platform/camera/BgraFrame.h"

BatchElement::BatchElement(const cv::Mat& photo, int64_t height, int64_t width, bool overwrite)
    : pixelBuffer(asPackedBgra(photo)), captureHeight(height), captureWidth(width), overwriteCurrentPage(overwrite) {}

bool BatchElement::matchesCaptureSize() const {
  return !pixelBuffer.empty() && pixelBuffer.data != nullptr && pixelBuffer.type() == CV_8UC4 &&
         pixelBuffer.isContinuous() && pixelBuffer.cols == captureWidth && pixelBuffer.rows == captureHeight;
}
