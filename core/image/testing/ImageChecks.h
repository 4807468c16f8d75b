// Checks on filter results shared by the image tests.
#pragma once

#include <set>

#include <opencv2/core.hpp>

// Every sample value that occurs in the image, over all channels.
inline std::set<int> SampleValues(const cv::Mat& image)
{
    std::set<int> values;
    const cv::Mat continuous = image.isContinuous() ? image : image.clone();
    const uchar* p = continuous.ptr<uchar>();
    for (size_t i = 0; i < continuous.total() * continuous.channels(); ++i)
        values.insert(p[i]);
    return values;
}

// True when all pixels equal the first one.
inline bool IsUniform(const cv::Mat& image)
{
    cv::Mat first(image.size(), image.type(), cv::Scalar::all(0));
    const uchar* p = image.ptr<uchar>(0);
    cv::Scalar value;
    for (int c = 0; c < image.channels(); ++c)
        value[c] = p[c];
    first.setTo(value);
    return cv::norm(image, first, cv::NORM_INF) == 0;
}

// True when the three channels of every pixel are equal.
inline bool HasEqualChannels(const cv::Mat& image)
{
    cv::Mat planes[3];
    cv::split(image, planes);
    return cv::norm(planes[0], planes[1], cv::NORM_INF) == 0 && cv::norm(planes[1], planes[2], cv::NORM_INF) == 0;
}
