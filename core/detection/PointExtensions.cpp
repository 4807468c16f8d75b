/*
 * Stateless point helpers for the page-corner search; each takes integer pixel points, and
 * GetIntersectionPoint also writes its result through an out reference.
 */
#include "core/detection/PointExtensions.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

double PointExtensions::CrossProduct(cv::Point a, cv::Point b)
{
    return a.x * b.y - a.y * b.x;
}

bool PointExtensions::GetIntersectionPoint(cv::Point p1, cv::Point p2, cv::Point p3, cv::Point p4,
                                           cv::Point& out, int nWidth, int nHeight)
{
    // Cross product of the directions p2 - p1 and p4 - p3; it is zero for parallel lines or for a
    // segment of zero length.
    const int nDenominator = (p4.y - p3.y) * (p2.x - p1.x) - (p2.y - p1.y) * (p4.x - p3.x);
    if (nDenominator == 0)
        return false;
    const int nNumerator = (p4.y - p3.y) * (p3.x - p1.x) + (p4.x - p3.x) * (p1.y - p3.y);
    // t places the meeting point on p1p2: 0 at p1, 1 at p2, and outside 0..1 beyond them. For
    // example, p1 (0,0), p2 (10,0), p3 (5,-5), p4 (5,5) give 50 / 100, so out is (5,0).
    const double t = static_cast<double>(nNumerator) / nDenominator;
    // nearbyint rounds half to even in the default rounding mode.
    out.x = p1.x + static_cast<int>(std::nearbyint((p2.x - p1.x) * t));
    out.y = p1.y + static_cast<int>(std::nearbyint((p2.y - p1.y) * t));
    return out.x >= 0 && out.x < nWidth && out.y >= 0 && out.y < nHeight;
}

double PointExtensions::DistanceBetweenPoints(cv::Point a, cv::Point b)
{
    const int dx = a.x - b.x;
    const int dy = a.y - b.y;
    return std::sqrt(static_cast<double>(dx * dx + dy * dy));
}

double PointExtensions::CalcAngle(cv::Point a, cv::Point b, cv::Point c, cv::Point d)
{
    const cv::Point2d u(a - b);
    const cv::Point2d v(c - d);
    const double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
    if (lengths == 0)
        return std::numeric_limits<double>::quiet_NaN();
    // Rounding can push the cosine of parallel vectors a hair past 1.
    const double cosine = std::clamp(u.dot(v) / lengths, -1.0, 1.0);
    return std::acos(cosine) * 180.0 / std::numbers::pi;
}

bool PointExtensions::LineIsVertical(cv::Point a, cv::Point b)
{
    // Direction from b to a. With a (0,10) and b (0,0) theta is 90 and the line counts as
    // vertical; with the points swapped it is 270 and does not.
    double theta = std::atan2(a.y - b.y, a.x - b.x) * 180.0 / std::numbers::pi;
    if (theta < 0)
        theta += 360;
    return theta >= 45 && theta <= 135;
}
