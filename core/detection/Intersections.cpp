#include "core/detection/Intersections.h"

#include "core/detection/PointExtensions.h"

#include <cstdlib>

namespace
{
constexpr int kDuplicateDistance = 10;
}

bool ExtractLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep,
                  enHoughAngleRange eRange, std::vector<SValuedLine>& lines)
{
    const std::vector<LineCandidate> candidates = FindLineCandidates(accumulator, nThreshold, nKeep);
    if (candidates.empty())
        return false;
    lines.clear();
    for (const LineCandidate& candidate : candidates)
        lines.push_back({CandidateToSegment(candidate, edgeImage, eRange), candidate.value});
    return true;
}

bool SIntersectionSet::AllQuadrantsFilled() const
{
    return !topLeft.empty() && !topRight.empty() && !bottomLeft.empty() && !bottomRight.empty();
}

void SIntersectionSet::AddToQuadrant(cv::Point point, cv::Point centre)
{
    if (point.x > centre.x)
        (point.y > centre.y ? bottomRight : topRight).push_back(point);
    else
        (point.y > centre.y ? bottomLeft : topLeft).push_back(point);
}

LUTLines SIntersectionSet::getIpOriginData(cv::Point point) const
{
    for (const LUTLines& record : lut)
    {
        if (record.intersection == point)
            return record;
    }
    return LUTLines();
}

void SIntersectionSet::Clear()
{
    topLeft.clear();
    topRight.clear();
    bottomLeft.clear();
    bottomRight.clear();
    lut.clear();
}

bool IntersectInside(const LineSegment& vertical, const LineSegment& horizontal, cv::Size frameSize, cv::Point& point)
{
    return PointExtensions::GetIntersectionPoint(cv::Point(vertical[0], vertical[1]), cv::Point(vertical[2], vertical[3]),
                                                 cv::Point(horizontal[0], horizontal[1]),
                                                 cv::Point(horizontal[2], horizontal[3]), point, frameSize.width,
                                                 frameSize.height);
}

bool IsNearDuplicate(cv::Point point, const std::vector<LUTLines>& accepted)
{
    for (const LUTLines& record : accepted)
    {
        if (std::abs(record.intersection.x - point.x) <= kDuplicateDistance &&
            std::abs(record.intersection.y - point.y) <= kDuplicateDistance)
            return true;
    }
    return false;
}

bool CollectIntersections(const std::vector<SValuedLine>& vertical, const std::vector<SValuedLine>& horizontal,
                          cv::Size frameSize, cv::Point centre, SIntersectionSet& set)
{
    for (const SValuedLine& v : vertical)
    {
        for (const SValuedLine& h : horizontal)
        {
            cv::Point point;
            if (!IntersectInside(v.segment, h.segment, frameSize, point) || IsNearDuplicate(point, set.lut))
                continue;
            set.AddToQuadrant(point, centre);
            set.lut.push_back({point, v.segment, h.segment, h.value + v.value});
        }
    }
    return set.AllQuadrantsFilled();
}

void ChooseCornerNearCentre(const std::vector<SValuedLine>& verticals, const std::vector<SValuedLine>& horizontals,
                            cv::Size frameSize, cv::Point centre, double dTolerance, std::optional<SValuedPoint>& corner)
{
    for (const SValuedLine& vertical : verticals)
    {
        for (const SValuedLine& horizontal : horizontals)
        {
            cv::Point point;
            if (!IntersectInside(vertical.segment, horizontal.segment, frameSize, point))
                continue;
            if (!corner)
            {
                corner = SValuedPoint{horizontal.value, point};
                continue;
            }
            const double dCloser = PointExtensions::DistanceBetweenPoints(corner->point, centre) -
                                   PointExtensions::DistanceBetweenPoints(point, centre);
            if (dCloser > 0 && dCloser <= dTolerance)
                corner = SValuedPoint{horizontal.value, point};
        }
    }
}
