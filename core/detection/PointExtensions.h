// Stateless point operations of the page-corner search: cross product, line intersection inside a
// frame, distance, angle between two vectors and the vertical-line test. Safe from any thread.
#pragma once

#include <opencv2/core/types.hpp>

class PointExtensions
{
public:
    // a.x * b.y - a.y * b.x.
    static double CrossProduct(cv::Point a, cv::Point b);

    // Intersection of the lines p1p2 and p3p4, rounded to the nearest pixel (ties to even).
    // Returns false and leaves out unchanged for parallel lines; otherwise writes out and returns
    // whether it lies inside 0 <= x < nWidth, 0 <= y < nHeight.
    static bool GetIntersectionPoint(cv::Point p1, cv::Point p2, cv::Point p3, cv::Point p4,
                                     cv::Point& out, int nWidth, int nHeight);

    static double DistanceBetweenPoints(cv::Point a, cv::Point b);

    // Angle in degrees (0 to 180) between the vectors a - b and c - d; NaN when either is zero.
    static double CalcAngle(cv::Point a, cv::Point b, cv::Point c, cv::Point d);

    // True when the direction from b to a lies within 45 to 135 degrees (y pointing down), so the
    // result depends on the order of the points.
    static bool LineIsVertical(cv::Point a, cv::Point b);
};
