/*
 * Turns 8-bit grey, BGR or BGRA images into new packed BGRA. A packed BGRA image comes back as it
 * is, and other depths or channel counts give an empty image.
 */
#include "platform/camera/BgraFrame.h"

#include <opencv2/imgproc.hpp>

cv::Mat packedBgra(const cv::Mat& image) {
  cv::Mat bgra;
  if (image.empty() || image.depth() != CV_8U) return bgra;
  switch (image.channels()) {
    case 1: cv::cvtColor(image, bgra, cv::COLOR_GRAY2BGRA); break;
    case 3: cv::cvtColor(image, bgra, cv::COLOR_BGR2BGRA); break;
    case 4: image.copyTo(bgra); break;  // copyTo into a new image drops the row padding
    default: break;
  }
  return bgra;
}

cv::Mat asPackedBgra(const cv::Mat& image) {
  if (image.type() == CV_8UC4 && image.isContinuous()) return image;
  return packedBgra(image);
}
