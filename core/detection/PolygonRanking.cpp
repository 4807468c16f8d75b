/*
 * Builds page candidates from an intersection set, where each quadrant point has a lut record
 * naming its horizontal line, its vertical line and its support. Candidates are then ranked by
 * area and summed support. BuildCandidatePolygons fills two index-parallel vectors, and
 * IndexOfBestCandidate reads supports in the same order.
 */
#include "core/detection/PolygonRanking.h"

#include <cassert>

namespace
{
constexpr double kSupportTolerance = 0.1;

bool Beats(double dAreaQ, int32_t nSupportQ, double dAreaP, int32_t nSupportP)
{
    // Relative loss of support from P to Q. P 100 and Q 91 give 0.09, so Q may win; Q 90 gives
    // exactly 0.1 and may not. When P's support is positive, a Q with more support passes this
    // part.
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
    // Top and bottom corners must share a horizontal line, and left and right corners a vertical
    // line.
    return tl.horizontalLine == tr.horizontalLine && bl.horizontalLine == br.horizontalLine &&
           tl.verticalLine == bl.verticalLine && tr.verticalLine == br.verticalLine;
}

void BuildCandidatePolygons(const SIntersectionSet& set, cv::Size frameSize, std::vector<PolygonData>& polygons,
                            std::vector<int32_t>& supports)
{
    // Each point of a quadrant has its lut index at the same position in the matching Records
    // vector.
    assert(set.topLeftRecords.size() == set.topLeft.size() && set.topRightRecords.size() == set.topRight.size() &&
           set.bottomRightRecords.size() == set.bottomRight.size() &&
           set.bottomLeftRecords.size() == set.bottomLeft.size());
    // Each side is tested as soon as both its corners are chosen: a pair that fails excludes every
    // candidate of the inner loops, which therefore never start.
    for (size_t a = 0; a < set.topLeft.size(); ++a)
    {
        const LUTLines& tl = set.lut[set.topLeftRecords[a]];
        for (size_t b = 0; b < set.topRight.size(); ++b)
        {
            const LUTLines& tr = set.lut[set.topRightRecords[b]];
            if (tl.horizontalLine != tr.horizontalLine)
                continue;
            for (size_t c = 0; c < set.bottomRight.size(); ++c)
            {
                const LUTLines& br = set.lut[set.bottomRightRecords[c]];
                if (tr.verticalLine != br.verticalLine)
                    continue;
                for (size_t d = 0; d < set.bottomLeft.size(); ++d)
                {
                    const LUTLines& bl = set.lut[set.bottomLeftRecords[d]];
                    if (bl.horizontalLine != br.horizontalLine || tl.verticalLine != bl.verticalLine)
                        continue;
                    PolygonData polygon;
                    polygon.points = {tl.intersection, tr.intersection, br.intersection, bl.intersection};
                    // The frame is set before FillPolygonData, whose area and length tests refer
                    // to it.
                    polygon.width = frameSize.width;
                    polygon.height = frameSize.height;
                    polygon.FillPolygonData();
                    if (!polygon.accepted)
                        continue;
                    polygons.push_back(std::move(polygon));
                    // Pushed together with the polygon so that polygons and supports stay
                    // index-parallel.
                    supports.push_back(tl.support + tr.support + br.support + bl.support);
                }
            }
        }
    }
}

size_t IndexOfBestCandidate(const std::vector<double>& areas, const std::vector<int32_t>& supports)
{
    assert(!areas.empty() && areas.size() == supports.size());
    size_t nCurrent = 0;
    // Every move strictly increases the area, so the loop ends after at most areas.size() - 1
    // moves. For example, areas 10, 20, 30 with supports 100, 95, 80 move to index 1 (loss 0.05)
    // and stop there, since 80 is about 16 % below 95.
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
