// A page-region map from colour alone: morphology evens out print and texture, the gradient keeps
// the borders between colour regions, and Otsu thresholds per channel decide what is an edge.
// Stateless; safe from any thread.
#pragma once

#include <opencv2/core.hpp>

// 8-bit map (0 or 255) of an 8-bit three-channel image. Throws cv::Exception for another type.
cv::Mat GradientColorMap(const cv::Mat& image);
