/*
 * Turns Hough accumulators into valued line segments, intersects every vertical with every
 * horizontal segment, and keeps intersection points in a record list (lut) plus four quadrant
 * lists that index it. A grid of accepted points rejects near-duplicates, also across repeated
 * calls on one set. ChooseCornerNearCentre walks the same pairs but keeps a single corner instead
 * of a set.
 */
#include "core/detection/Intersections.h"

#include "core/detection/PointExtensions.h"


namespace
{
// Tolerance per coordinate: a point within 10 px of a kept point in both x and y counts as a
// duplicate.
constexpr int kDuplicateDistance = 10;
}

bool ExtractLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep,
                  enHoughAngleRange eRange, std::vector<SValuedLine>& lines)
{
    const std::vector<LineCandidate> candidates = FindLineCandidates(accumulator, nThreshold, nKeep);
    if (candidates.empty())
        return false;
    // Cleared only after candidates were found, so a failed search leaves the caller's previous
    // lines in place.
    lines.clear();
    for (const LineCandidate& candidate : candidates)
        lines.push_back({CandidateToSegment(candidate, edgeImage, eRange), candidate.value});
    return true;
}

bool SIntersectionSet::AllQuadrantsFilled() const
{
    return !topLeft.empty() && !topRight.empty() && !bottomLeft.empty() && !bottomRight.empty();
}

void SIntersectionSet::AddToQuadrant(size_t nRecord, cv::Point centre)
{
    const cv::Point point = lut[nRecord].intersection;
    // Strict comparisons: with centre (100, 100), a point at (100, 150) goes to bottomLeft.
    const bool bRight = point.x > centre.x;
    const bool bBottom = point.y > centre.y;
    std::vector<cv::Point>& points = bRight ? (bBottom ? bottomRight : topRight) : (bBottom ? bottomLeft : topLeft);
    std::vector<size_t>& records =
        bRight ? (bBottom ? bottomRightRecords : topRightRecords) : (bBottom ? bottomLeftRecords : topLeftRecords);
    points.push_back(point);
    records.push_back(nRecord);
}

LUTLines SIntersectionSet::getIpOriginData(cv::Point point) const
{
    // Linear search; with no duplicate points in lut the first match is the only one.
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
    topLeftRecords.clear();
    topRightRecords.clear();
    bottomLeftRecords.clear();
    bottomRightRecords.clear();
    lut.clear();
}

bool IntersectInside(const LineSegment& vertical, const LineSegment& horizontal, cv::Size frameSize, cv::Point& point)
{
    return PointExtensions::GetIntersectionPoint(cv::Point(vertical[0], vertical[1]), cv::Point(vertical[2], vertical[3]),
                                                 cv::Point(horizontal[0], horizontal[1]),
                                                 cv::Point(horizontal[2], horizontal[3]), point, frameSize.width,
                                                 frameSize.height);
}

CNearPointGrid AcceptedPointsGrid(const SIntersectionSet& set, cv::Size frameSize)
{
    // Seeded with the points already in lut, so a second call on the same set rejects points near
    // those of the first.
    CNearPointGrid accepted(frameSize, kDuplicateDistance);
    for (const LUTLines& record : set.lut)
        accepted.Add(record.intersection);
    return accepted;
}

bool CollectIntersections(const std::vector<SValuedLine>& vertical, const std::vector<SValuedLine>& horizontal,
                          cv::Size frameSize, cv::Point centre, SIntersectionSet& set)
{
    CNearPointGrid accepted = AcceptedPointsGrid(set, frameSize);
    for (const SValuedLine& v : vertical)
    {
        for (const SValuedLine& h : horizontal)
        {
            cv::Point point;
            // Points accepted earlier in this call count as well, so of two near points the one
            // from the earlier line pair wins.
            if (!IntersectInside(v.segment, h.segment, frameSize, point) || accepted.HasPointNear(point))
                continue;
            accepted.Add(point);
            set.lut.push_back({point, v.segment, h.segment, h.value + v.value});
            // The record just appended is the last in lut; its index is what the quadrant's record
            // list stores.
            set.AddToQuadrant(set.lut.size() - 1, centre);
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
            // The first intersection inside the frame is taken whatever its distance; a corner
            // already set on entry is compared like any other.
            if (!corner)
            {
                corner = SValuedPoint{horizontal.value, point};
                continue;
            }
            // Positive when the new point is nearer: current corner 30 px from centre, new point
            // 25 px gives 5, replaced with a tolerance of 10; a new point 10 px away gives 20 and
            // is not taken.
            const double dCloser = PointExtensions::DistanceBetweenPoints(corner->point, centre) -
                                   PointExtensions::DistanceBetweenPoints(point, centre);
            if (dCloser > 0 && dCloser <= dTolerance)
                corner = SValuedPoint{horizontal.value, point};
        }
    }
}
