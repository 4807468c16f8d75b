/*
 * Turns a colour image into a 0/255 region-border map: growing closings and openings flatten small
 * detail, a morphological gradient marks colour changes, Otsu splits each channel, and a weighted
 * vote of the channels decides.
 */
#include "core/detection/GradientColor.h"

#include <opencv2/imgproc.hpp>

cv::Mat GradientColorMap(const cv::Mat& image)
{
    CV_CheckTypeEQ(image.type(), CV_8UC3, "GradientColorMap needs an 8-bit colour image");
    cv::Mat map = image.clone();
    // Kernels grow from 3 to 7, so each pass removes detail a little larger than the one before.
    for (int nKernel : {3, 5, 7})
    {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(nKernel, nKernel));
        cv::morphologyEx(map, map, cv::MORPH_CLOSE, kernel);
        cv::morphologyEx(map, map, cv::MORPH_OPEN, kernel);
    }
    cv::morphologyEx(map, map, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    std::vector<cv::Mat> channels;
    cv::split(map, channels);
    for (cv::Mat& channel : channels)
        cv::threshold(channel, channel, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    // An edge in the first and third channels gives 255 and passes; one in the second channel
    // alone ends near 64 and fails.
    cv::addWeighted(channels[0], 1.0, channels[1], 0.5, 0, map);
    cv::addWeighted(map, 0.5, channels[2], 0.5, 0, map);
    cv::inRange(map, cv::Scalar(128), cv::Scalar(255), map);
    return map;
}
