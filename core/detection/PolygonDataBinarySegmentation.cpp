/*
 * Implements PolygonDataBinarySegmentation with the shared shape templates, fed with
 * DocumentDetectorBinarySegmentation's static limits, and adds the sum of turning angles.
 */
#include "core/detection/PolygonDataBinarySegmentation.h"

#include "core/detection/DocumentDetectorBinarySegmentation.h"
#include "core/detection/ShapeLimits.h"

namespace
{
using Detector = DocumentDetectorBinarySegmentation;

double TurningAngles(const std::vector<cv::Point>& p)
{
    // Each term is the angle between one edge vector and the next. For a square (0,0), (1,0),
    // (1,1), (0,1) each is 90 and the sum is 360; coinciding corners give NaN.
    return PointExtensions::CalcAngle(p[0], p[1], p[1], p[2]) + PointExtensions::CalcAngle(p[1], p[2], p[2], p[3]) +
           PointExtensions::CalcAngle(p[2], p[3], p[3], p[0]) + PointExtensions::CalcAngle(p[3], p[0], p[0], p[1]);
}
} // namespace

void PolygonDataBinarySegmentation::FillPolygonData()
{
    if (points.size() != 4)
        return;
    const SShapeLimits limits{Detector::angleSmallerAsVertical, Detector::angleGreaterAsVertical,
                              Detector::angleSmallerAsHorizontal, Detector::angleGreaterAsHorizontal,
                              Detector::parallelV, Detector::parallelH,
                              Detector::areaFactor, Detector::maxDiffBottomTop,
                              Detector::minLineWidthPercent, Detector::minLineHeightPercent};
    // Unlike PolygonData, accepted is overwritten on every call with four points.
    accepted = MeasureAndTest(*this, limits);
    // angleSum is filled whenever the area passes, even if a later test fails.
    if (AreaPasses(*this, limits))
        angleSum = TurningAngles(points);
}

void PolygonDataBinarySegmentation::GetDistancesBinarySegmentation()
{
    if (points.size() == 4)
        MeasureEdges(*this);
}

double DistanceBetweenPointsBinarySegmentation(cv::Point a, cv::Point b)
{
    return PointExtensions::DistanceBetweenPoints(a, b);
}
