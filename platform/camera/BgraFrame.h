// Camera images in the one layout the live pipeline and the core take: packed 32-bit BGRA.
#pragma once

#include <opencv2/core/mat.hpp>

// A new packed BGRA image from a grey, BGR or BGRA image (padded rows allowed); an empty image for
// anything else.
cv::Mat packedBgra(const cv::Mat& image);
// image itself when it is packed BGRA already (no copy), else packedBgra(image).
cv::Mat asPackedBgra(const cv::Mat& image);
