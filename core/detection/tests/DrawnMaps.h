// Drawn model maps for the detector tests: page outlines and regions on a 256 x 256 float map, and
// the mapping of map pixels into a detector's work frame.
#pragma once

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace drawn
{
constexpr int kMapSize = 256;
const cv::Size kPortraitFrame(312, 416);
const cv::Size kLandscapeFrame(416, 312);

inline cv::Mat EmptyMap()
{
    return cv::Mat::zeros(kMapSize, kMapSize, CV_32F);
}

// A closed outline through corners (top-left, top-right, bottom-right, bottom-left) of value 1.
inline cv::Mat Outline(const std::vector<cv::Point>& corners, int nThickness = 2, cv::Mat map = EmptyMap())
{
    cv::polylines(map, corners, true, cv::Scalar(1.0), nThickness, cv::LINE_8);
    return map;
}

// A filled region of the given value.
inline cv::Mat Region(const std::vector<cv::Point>& corners, float fValue = 1.0f)
{
    cv::Mat map = EmptyMap();
    cv::fillConvexPoly(map, corners, cv::Scalar(fValue));
    return map;
}

inline cv::Point ToFrame(cv::Point mapPoint, cv::Size frame)
{
    return cv::Point(cvRound(mapPoint.x * frame.width / double(kMapSize)),
                     cvRound(mapPoint.y * frame.height / double(kMapSize)));
}

inline std::vector<cv::Point> ToFrame(const std::vector<cv::Point>& mapPoints, cv::Size frame)
{
    std::vector<cv::Point> points;
    for (cv::Point p : mapPoints)
        points.push_back(ToFrame(p, frame));
    return points;
}

// An image of the given size for DetectDocument; with a test map in place its pixels do not matter.
inline cv::Mat Camera(cv::Size size)
{
    return cv::Mat(size, CV_8UC3, cv::Scalar(90, 120, 150));
}

inline void ExpectCornersNear(const std::vector<cv::Point>& actual, const std::vector<cv::Point>& expected,
                              int nTolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "corner " << i << " at " << actual[i] << ", expected " << expected[i]);
        EXPECT_LE(std::abs(actual[i].x - expected[i].x), nTolerance);
        EXPECT_LE(std::abs(actual[i].y - expected[i].y), nTolerance);
    }
}
} // namespace drawn
