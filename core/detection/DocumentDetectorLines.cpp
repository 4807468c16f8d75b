// The line search of DocumentDetector on its work image.
#include "core/detection/DocumentDetector.h"

#include "core/detection/LineGrouping.h"
#include "core/detection/PointExtensions.h"
#include "core/detection/WorkFrame.h"

#include <algorithm>

namespace
{
// With the sum accumulator a value is the sum of 8-bit edge values along the line, so a factor of
// 25.5 asks for a fully white run of 10 % of the work image's shorter side. Vertical page edges
// must be longer; when they are not found, the search relaxes them step by step.
constexpr double kHorizontalFactor = 25.5;
// The nKeep limits passed to ExtractLines for each direction.
constexpr size_t kKeepHorizontal = 100;
// Four, three and two times the horizontal factor: vertical runs of 40 %, 30 % and then 20 % of
// the shorter side.
constexpr double kVerticalFactors[] = {102, 76.5, 51};
constexpr size_t kKeepVertical = 50;
} // namespace

void DocumentDetector::HoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator)
{
    // A transform set in m_HoughTransform takes the place of the built-in fast Hough.
    if (m_HoughTransform != nullptr)
        m_HoughTransform(edgeMap, eRange, accumulator);
    else
        m_FastHough.Transform(edgeMap, eRange, accumulator);
}

bool DocumentDetector::GetHoughlines()
{
    // For a 300 x 400 work image the horizontal threshold is 7650 and the vertical ones 30600,
    // 22950 and 15300.
    const int nShorterSide = std::min(m_WorkImage.rows, m_WorkImage.cols);
    HoughAccumulator(m_WorkImage, eMostlyHorizontal, m_HorizontalAccumulator);
    GetHorizontalLines(m_WorkImage, m_HorizontalAccumulator, static_cast<int32_t>(nShorterSide * kHorizontalFactor),
                       kKeepHorizontal);
    // The horizontal lines and the vertical accumulator are computed once; only the vertical
    // threshold changes per pass.
    HoughAccumulator(m_WorkImage, eMostlyVertical, m_VerticalAccumulator);
    for (double dFactor : kVerticalFactors)
    {
        // From the second factor on, Clear(true) resets what the previous pass left before the
        // vertical lines are extracted again; the exact comparison holds because the factors are
        // the same constants.
        if (dFactor != kVerticalFactors[0])
            Clear(true);
        GetVerticalLines(m_WorkImage, m_VerticalAccumulator, static_cast<int32_t>(nShorterSide * dFactor),
                         kKeepVertical);
        // The first factor for which CollectIntersections reports success ends the search; after
        // the last factor the result is false.
        if (GetIntersectionPointsAndLUT(m_WorkImage))
            return true;
    }
    return false;
}

bool DocumentDetector::GetHorizontalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold,
                                          size_t nKeep)
{
    return ExtractLines(edgeImage, accumulator, nThreshold, nKeep, eMostlyHorizontal, m_HorizontalLines);
}

bool DocumentDetector::GetVerticalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold,
                                        size_t nKeep)
{
    return ExtractLines(edgeImage, accumulator, nThreshold, nKeep, eMostlyVertical, m_VerticalLines);
}

bool DocumentDetector::GetIntersectionPointsAndLUT(const cv::Mat& edgeImage)
{
    return CollectIntersections(m_VerticalLines, m_HorizontalLines, edgeImage.size(),
                                CandidateCentre(centerPoint, edgeImage.size()), m_Intersections);
}

LUTLines DocumentDetector::getIpOriginData(cv::Point point) const
{
    return m_Intersections.getIpOriginData(point);
}

bool DocumentDetector::GetLocalExtr(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold,
                                    size_t nKeep)
{
    // Candidates come from one accumulator of all directions, so each segment is sorted into
    // vertical or horizontal by its own end points; no candidates at all leaves m_Intersections
    // untouched.
    const std::vector<LineCandidate> candidates = FindLineCandidates(accumulator, nThreshold, nKeep);
    if (candidates.empty())
        return false;
    std::vector<LineSegment> verticalLines, horizontalLines;
    std::vector<int32_t> verticalValues, horizontalValues;
    for (const LineCandidate& candidate : candidates)
    {
        const LineSegment segment = CandidateToSegment(candidate, edgeImage, eAllDirections);
        const bool bVertical =
            PointExtensions::LineIsVertical(cv::Point(segment[0], segment[1]), cv::Point(segment[2], segment[3]));
        (bVertical ? verticalLines : horizontalLines).push_back(segment);
        (bVertical ? verticalValues : horizontalValues).push_back(candidate.value);
    }
    LineGroups verticalGroups, horizontalGroups;
    LineGroupValues verticalGroupValues, horizontalGroupValues;
    getSimilarLines(verticalLines, verticalValues, verticalGroups, verticalGroupValues);
    getSimilarLines(horizontalLines, horizontalValues, horizontalGroups, horizontalGroupValues);

    // Only points appended by this call are sorted into quadrants below; earlier entries keep
    // their quadrants.
    const size_t nFirstNew = m_Intersections.lut.size();
    // The grid starts with the points already collected, so a new point near an old one is
    // skipped, and each added point also blocks later ones near it.
    CNearPointGrid accepted = AcceptedPointsGrid(m_Intersections, edgeImage.size());
    for (size_t v : getLinesToKeep(verticalGroups, verticalGroupValues))
    {
        // Every kept vertical is crossed with every kept horizontal; a crossing outside the frame
        // is skipped.
        for (size_t h : getLinesToKeep(horizontalGroups, horizontalGroupValues))
        {
            cv::Point point;
            if (!IntersectInside(verticalLines[v], horizontalLines[h], edgeImage.size(), point) ||
                accepted.HasPointNear(point))
                continue;
            accepted.Add(point);
            m_Intersections.lut.push_back({point, verticalLines[v], horizontalLines[h], 0});
        }
    }
    const cv::Point centre = CandidateCentre(centerPoint, edgeImage.size());
    for (size_t i = nFirstNew; i < m_Intersections.lut.size(); ++i)
        m_Intersections.AddToQuadrant(i, centre);
    // The answer covers all quadrants, including those filled before this call.
    return m_Intersections.AllQuadrantsFilled();
}
