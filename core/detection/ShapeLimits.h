// Shape tests shared by the page-quadrilateral records of both detectors. Each detector class keeps
// its own limits as static parameters and hands them in here.
#pragma once

#include "core/detection/PointExtensions.h"

#include <cmath>
#include <vector>

struct SShapeLimits
{
    int nAngleSmallerAsVertical;
    int nAngleGreaterAsVertical;
    int nAngleSmallerAsHorizontal;
    int nAngleGreaterAsHorizontal;
    int nParallelV;
    int nParallelH;
    double dAreaFactor;
    double dMaxDiffBottomTop;
    double dMinLineWidthPercent;
    double dMinLineHeightPercent;
};

// Signed shoelace area of a closed polygon; positive for clockwise corners on a y-down image.
double ShoelaceArea(const std::vector<cv::Point>& points);

// Folds an angle between an edge and its reference into 0 to 90 degrees.
inline double FoldAngle(double dAngle)
{
    return dAngle > 90 ? 180 - dAngle : dAngle;
}

// Lengths of the four edges of a record with corners top-left, top-right, bottom-right, bottom-left.
template <class Polygon>
void MeasureEdges(Polygon& polygon)
{
    const auto& p = polygon.points;
    polygon.lenBottom = PointExtensions::DistanceBetweenPoints(p[2], p[3]);
    polygon.lenTop = PointExtensions::DistanceBetweenPoints(p[0], p[1]);
    polygon.lenLeft = PointExtensions::DistanceBetweenPoints(p[0], p[3]);
    polygon.lenRight = PointExtensions::DistanceBetweenPoints(p[1], p[2]);
}

template <class Polygon>
bool AreaPasses(const Polygon& polygon, const SShapeLimits& limits)
{
    return polygon.area >= limits.dAreaFactor * (polygon.width * polygon.height);
}

// The tests on stored area, angles and lengths; folds stored angles above 90 in place.
template <class Polygon>
bool IsPlausiblePage(Polygon& polygon, const SShapeLimits& limits)
{
    if (!AreaPasses(polygon, limits))
        return false;
    polygon.angleTop = FoldAngle(polygon.angleTop);
    polygon.angleBottom = FoldAngle(polygon.angleBottom);
    polygon.angleLeft = FoldAngle(polygon.angleLeft);
    polygon.angleRight = FoldAngle(polygon.angleRight);
    // Written so that a NaN angle (an edge of length zero) fails.
    const auto within = [](double dValue, int nLow, int nHigh) { return dValue >= nLow && dValue <= nHigh; };
    if (!(std::abs(polygon.angleTop - polygon.angleBottom) <= limits.nParallelH))
        return false;
    if (!(std::abs(polygon.angleLeft - polygon.angleRight) <= limits.nParallelV))
        return false;
    if (!within(polygon.angleTop, limits.nAngleGreaterAsHorizontal, limits.nAngleSmallerAsHorizontal) ||
        !within(polygon.angleBottom, limits.nAngleGreaterAsHorizontal, limits.nAngleSmallerAsHorizontal) ||
        !within(polygon.angleLeft, limits.nAngleGreaterAsVertical, limits.nAngleSmallerAsVertical) ||
        !within(polygon.angleRight, limits.nAngleGreaterAsVertical, limits.nAngleSmallerAsVertical))
        return false;
    if (!(polygon.lenBottom / polygon.lenTop >= limits.dMaxDiffBottomTop))
        return false;
    if (polygon.lenBottom < limits.dMinLineWidthPercent * polygon.width ||
        polygon.lenTop < limits.dMinLineWidthPercent * polygon.width)
        return false;
    if (polygon.lenLeft < limits.dMinLineHeightPercent * polygon.height ||
        polygon.lenRight < limits.dMinLineHeightPercent * polygon.height)
        return false;
    return true;
}

// Measures a record from its four corners and its width and height: lengths, area, then the edge
// angles against the frame's vertical and horizontal centre lines, then the tests. Fields after a
// failed test keep their values.
template <class Polygon>
bool MeasureAndTest(Polygon& polygon, const SShapeLimits& limits)
{
    MeasureEdges(polygon);
    polygon.area = ShoelaceArea(polygon.points);
    if (!AreaPasses(polygon, limits))
        return false;
    const auto& p = polygon.points;
    const int w = polygon.width;
    const int h = polygon.height;
    const cv::Point verticalTop(w / 2, 0), verticalBottom(w / 2, h - 1);
    const cv::Point horizontalLeft(0, h / 2 - 1), horizontalRight(w, h / 2 - 1);
    polygon.angleTop = FoldAngle(PointExtensions::CalcAngle(verticalTop, verticalBottom, p[0], p[1]));
    polygon.angleBottom = FoldAngle(PointExtensions::CalcAngle(verticalTop, verticalBottom, p[3], p[2]));
    if (!(std::abs(polygon.angleTop - polygon.angleBottom) <= limits.nParallelH))
        return false;
    polygon.angleLeft = FoldAngle(PointExtensions::CalcAngle(horizontalLeft, horizontalRight, p[0], p[3]));
    polygon.angleRight = FoldAngle(PointExtensions::CalcAngle(horizontalLeft, horizontalRight, p[1], p[2]));
    return IsPlausiblePage(polygon, limits);
}
