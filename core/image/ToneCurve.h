// Tone curves for cv::LUT. Pure functions; any thread.
#pragma once

#include <opencv2/core.hpp>

// One-row table of 256 8-bit entries: entry i = saturate(255 * (i / 255)^dExponent).
cv::Mat PowerCurve(double dExponent);
