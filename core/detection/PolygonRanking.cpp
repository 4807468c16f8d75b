#include "core/detection/PolygonRanking.h"

#include <cassert>

namespace
{
constexpr double kSupportTolerance = 0.1;

bool Beats(double dAreaQ, int32_t nSupportQ, double dAreaP, int32_t nSupportP)
{
    return dAreaQ > dAreaP && static_cast<double>(nSupportP - nSupportQ) / nSupportP < kSupportTolerance;
}
} // namespace

bool ConsistsOfFourEdges(const SIntersectionSet& set, cv::Point topLeft, cv::Point topRight, cv::Point bottomRight,
                         cv::Point bottomLeft)
{
    const LUTLines tl = set.getIpOriginData(topLeft);
    const LUTLines tr = set.getIpOriginData(topRight);
    const LUTLines br = set.getIpOriginData(bottomRight);
    const LUTLines bl = set.getIpOriginData(bottomLeft);
    return tl.horizontalLine == tr.horizontalLine && bl.horizontalLine == br.horizontalLine &&
           tl.verticalLine == bl.verticalLine && tr.verticalLine == br.verticalLine;
}

std::vector<PolygonData> BuildCandidatePolygons(const SIntersectionSet& set, cv::Size frameSize)
{
    std::vector<PolygonData> polygons;
    for (cv::Point tl : set.topLeft)
        for (cv::Point tr : set.topRight)
            for (cv::Point br : set.bottomRight)
                for (cv::Point bl : set.bottomLeft)
                {
                    if (!ConsistsOfFourEdges(set, tl, tr, br, bl))
                        continue;
                    PolygonData polygon;
                    polygon.points = {tl, tr, br, bl};
                    polygon.width = frameSize.width;
                    polygon.height = frameSize.height;
                    polygon.FillPolygonData();
                    if (polygon.accepted)
                        polygons.push_back(std::move(polygon));
                }
    return polygons;
}

int32_t CornerSupport(const PolygonData& polygon, const SIntersectionSet& set)
{
    int32_t nSupport = 0;
    for (cv::Point corner : polygon.points)
        nSupport += set.getIpOriginData(corner).support;
    return nSupport;
}

size_t IndexOfBestCandidate(const std::vector<double>& areas, const std::vector<int32_t>& supports)
{
    assert(!areas.empty() && areas.size() == supports.size());
    size_t nCurrent = 0;
    for (bool bMoved = true; bMoved;)
    {
        bMoved = false;
        for (size_t i = 0; i < areas.size(); ++i)
        {
            if (Beats(areas[i], supports[i], areas[nCurrent], supports[nCurrent]))
            {
                nCurrent = i;
                bMoved = true;
                break;
            }
        }
    }
    return nCurrent;
}
