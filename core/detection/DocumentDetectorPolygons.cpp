// The page candidates of DocumentDetector: building, filtering and corner refinement.
#include "core/detection/DocumentDetector.h"

#include "core/detection/PointExtensions.h"
#include "core/detection/PolygonRanking.h"
#include "core/detection/WorkFrame.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// Corner refinement: strong corners of the image within this distance pull a page corner.
constexpr int kCornerReach = 30;
// Up to 50 image corners are taken, each at least 1 % as strong as the best and 10 pixels from the
// others, from 4 x 4 blocks with 3 x 3 gradients.
constexpr int kMaxCorners = 50;
constexpr double kCornerQuality = 0.01;
constexpr double kCornerMinDistance = 10;
constexpr int kCornerBlockSize = 4;
constexpr int kCornerGradientSize = 3;
constexpr double kHarrisK = 0.04;
} // namespace

bool DocumentDetector::BuildPolygons()
{
    BuildCandidatePolygons(m_Intersections, CandidateFrame(m_WorkSize, m_WorkImage.size()), m_Polygons, m_PolygonSupports);
    return !m_Polygons.empty();
}

bool DocumentDetector::ConsistsOfFourEdges(cv::Point topLeft, cv::Point topRight, cv::Point bottomRight,
                                           cv::Point bottomLeft) const
{
    return ::ConsistsOfFourEdges(m_Intersections, topLeft, topRight, bottomRight, bottomLeft);
}

bool DocumentDetector::FilterFalsePolygons()
{
    // Accepted polygons are moved forward in their order and their supports with them at the same
    // index, so both vectors stay parallel and must be equally long on entry.
    size_t nKept = 0;
    for (size_t i = 0; i < m_Polygons.size(); ++i)
    {
        if (!m_Polygons[i].IsAcceptedForm())
            continue;
        m_Polygons[nKept] = std::move(m_Polygons[i]);
        m_PolygonSupports[nKept] = m_PolygonSupports[i];
        ++nKept;
    }
    m_Polygons.resize(nKept);
    m_PolygonSupports.resize(nKept);
    return !m_Polygons.empty();
}

void DocumentDetector::GetDinA4Polygons()
{
    // Appends to m_DinA4Polygons without clearing it first.
    std::copy_if(m_Polygons.begin(), m_Polygons.end(), std::back_inserter(m_DinA4Polygons),
                 [](const PolygonData& polygon) { return polygon.isDinA4; });
}

void DocumentDetector::GetVisitenkartenPolys()
{
    std::copy_if(m_Polygons.begin(), m_Polygons.end(), std::back_inserter(m_VisitenkartenPolygons),
                 [](const PolygonData& polygon) { return polygon.isVisitenkarte; });
}

bool DocumentDetector::InnerPolygon(const cv::Mat& image, PolygonData& polygon)
{
    if (image.type() != CV_8UC1 || polygon.points.size() != 4)
        return false;
    std::vector<cv::Point2f> corners;
    cv::goodFeaturesToTrack(image, corners, kMaxCorners, kCornerQuality, kCornerMinDistance, cv::noArray(),
                            kCornerBlockSize, kCornerGradientSize, false, kHarrisK);
    PolygonData refined;
    for (cv::Point corner : polygon.points)
    {
        cv::Point moved;
        // If any corner has no image corner within reach, polygon stays as it was and false is
        // returned.
        if (!closest(corners, corner, moved))
            return false;
        refined.points.push_back(moved);
    }
    // The refined polygon gets its frame size from CandidateFrame before FillPolygonData runs.
    const cv::Size frame = CandidateFrame(m_WorkSize, image.size());
    refined.width = frame.width;
    refined.height = frame.height;
    refined.FillPolygonData();
    polygon = refined;
    return true;
}

void DocumentDetector::sortPoints(std::vector<cv::Point>& points)
{
    const auto distance = [](cv::Point p) { return PointExtensions::DistanceBetweenPoints(p, centerPoint); };
    // Nearest the static centerPoint first; the sort is stable, so points at equal distance keep
    // their input order.
    std::stable_sort(points.begin(), points.end(), [&](cv::Point a, cv::Point b) { return distance(a) < distance(b); });
}

bool DocumentDetector::closest(const std::vector<cv::Point2f>& candidates, cv::Point p, cv::Point& out)
{
    bool bFound = false;
    int nBestDistance = 0;
    cv::Point best;
    for (const cv::Point2f& candidate : candidates)
    {
        // Candidates are rounded to whole pixels and distances truncated; a candidate must be
        // under kCornerReach away, and on a tie the later one wins.
        const cv::Point rounded(static_cast<int>(std::nearbyint(candidate.x)), static_cast<int>(std::nearbyint(candidate.y)));
        const int nDistance = static_cast<int>(PointExtensions::DistanceBetweenPoints(rounded, p));
        if (nDistance < kCornerReach && (!bFound || nDistance <= nBestDistance))
        {
            bFound = true;
            nBestDistance = nDistance;
            best = rounded;
        }
    }
    if (bFound)
        out = cv::Point((p.x + best.x) / 2, (p.y + best.y) / 2);
    return bFound;
}
