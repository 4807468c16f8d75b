/*
 * Builds a 256-entry power-curve lookup table for 8-bit tone mapping with cv::LUT.
 */
#include "core/image/ToneCurve.h"

#include <cmath>

cv::Mat PowerCurve(double dExponent)
{
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(i) = cv::saturate_cast<uchar>(255.0 * std::pow(i / 255.0, dExponent));
    return table;
}
