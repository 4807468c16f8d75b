/*
 * Implements PolygonData by handing DocumentDetector's static limits to the shared shape templates
 * of ShapeLimits.h. It also compares averaged edge-length ratios with a portrait DIN A4 sheet and
 * a business card.
 */
#include "core/detection/PolygonData.h"

#include "core/detection/DocumentDetector.h"
#include "core/detection/ShapeLimits.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double kDinA4Ratio = 70.0 / 99.0;
constexpr double kVisitenkarteRatio = 85.0 / 55.0;

SShapeLimits DetectorLimits()
{
    // Built on every call, so the tests see DocumentDetector's current static values; the order
    // must follow the fields of SShapeLimits.
    return {DocumentDetector::angleSmallerAsVertical, DocumentDetector::angleGreaterAsVertical,
            DocumentDetector::angleSmallerAsHorizontal, DocumentDetector::angleGreaterAsHorizontal,
            DocumentDetector::parallelV, DocumentDetector::parallelH,
            DocumentDetector::areaFactor, DocumentDetector::maxDiffBottomTop,
            DocumentDetector::minLineWidthPercent, DocumentDetector::minLineHeightPercent};
}

bool RatiosNear(const PolygonData& polygon, double dRatio)
{
    const double dLow = (1 - DocumentDetector::varianz) * dRatio;
    const double dHigh = (1 + DocumentDetector::varianz) * dRatio;
    // Top and bottom are each averaged over both side lengths. With varianz 0.1 and 70/99 (about
    // 0.707), both must lie in about 0.636 to 0.778, and a side length of zero fails.
    const double dTop = (polygon.lenTop / polygon.lenLeft + polygon.lenTop / polygon.lenRight) / 2;
    const double dBottom = (polygon.lenBottom / polygon.lenLeft + polygon.lenBottom / polygon.lenRight) / 2;
    return dTop >= dLow && dTop <= dHigh && dBottom >= dLow && dBottom <= dHigh;
}
} // namespace

void PolygonData::FillPolygonData()
{
    if (points.size() != 4)
        return;
    // This call only sets accepted and never clears it.
    if (MeasureAndTest(*this, DetectorLimits()))
    {
        angleDiffTopBottom = std::abs(angleTop - angleBottom);
        accepted = true;
    }
}

bool PolygonData::IsAcceptedForm()
{
    return IsPlausiblePage(*this, DetectorLimits());
}

void PolygonData::GetDistances()
{
    if (points.size() == 4)
        MeasureEdges(*this);
}

bool PolygonData::CheckIfDinA4() const
{
    return RatiosNear(*this, kDinA4Ratio);
}

bool PolygonData::CheckIfVisitenkarte() const
{
    return RatiosNear(*this, kVisitenkarteRatio);
}

double PolygonData::CheckDinA4Likeness() const
{
    // The bottom terms take the shorter over the longer length, so each is at most 1.
    const double dMean = (lenTop / lenLeft + lenTop / lenRight + std::min(lenBottom, lenRight) / std::max(lenBottom, lenRight) +
                          std::min(lenBottom, lenLeft) / std::max(lenBottom, lenLeft)) / 4;
    return std::abs(kDinA4Ratio - dMean);
}

double PolygonData::CheckVisitenkarteLikeness() const
{
    const double dMean = (lenTop / lenLeft + lenTop / lenRight + lenBottom / lenLeft + lenBottom / lenRight) / 4;
    return std::abs(kVisitenkarteRatio - dMean);
}

double DistanceBetweenPoints(cv::Point a, cv::Point b)
{
    return PointExtensions::DistanceBetweenPoints(a, b);
}
