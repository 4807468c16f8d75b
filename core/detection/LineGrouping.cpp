/*
 * Groups lines whose start points and end points both lie within 15 px of a line's own, then picks
 * one line index per group. getSimilarLines builds groups and their values in parallel;
 * getLinesToKeep reads them in that order.
 */
#include "core/detection/LineGrouping.h"

#include "core/detection/PointExtensions.h"

#include <algorithm>

namespace
{
constexpr double kSimilarDistance = 15;

// Linear search, so repeated choices of one line give a single entry.
void AppendOnce(std::vector<size_t>& indices, size_t nIndex)
{
    if (std::find(indices.begin(), indices.end(), nIndex) == indices.end())
        indices.push_back(nIndex);
}
} // namespace

bool markedAsSimilar(const LineGroups& groups, size_t nIndex)
{
    return std::any_of(groups.begin(), groups.end(), [nIndex](const std::vector<size_t>& group) {
        return std::find(group.begin(), group.end(), nIndex) != group.end();
    });
}

void getSimilarLines(const std::vector<LineSegment>& lines, const std::vector<int32_t>& values, LineGroups& groups,
                     LineGroupValues& groupValues)
{
    for (size_t i = 0; i < lines.size(); ++i)
    {
        // A line already grouped starts no group of its own, so groups can be fewer than lines and
        // group i need not start at line i.
        if (markedAsSimilar(groups, i))
            continue;
        const cv::Point start(lines[i][0], lines[i][1]), end(lines[i][2], lines[i][3]);
        std::vector<size_t> group;
        std::vector<int32_t> groupValue;
        // j runs over all lines including i itself, at distance 0, so every group holds at least
        // its starting line.
        for (size_t j = 0; j < lines.size(); ++j)
        {
            if (PointExtensions::DistanceBetweenPoints(start, cv::Point(lines[j][0], lines[j][1])) < kSimilarDistance &&
                PointExtensions::DistanceBetweenPoints(end, cv::Point(lines[j][2], lines[j][3])) < kSimilarDistance)
            {
                group.push_back(j);
                groupValue.push_back(values[j]);
            }
        }
        groups.push_back(std::move(group));
        groupValues.push_back(std::move(groupValue));
    }
}

std::vector<size_t> getLinesToKeep(const LineGroups& groups, const LineGroupValues& groupValues)
{
    std::vector<size_t> keep;
    for (size_t i = 0; i < groups.size(); ++i)
    {
        const std::vector<size_t>& group = groups[i];
        if (group.size() == 1)
            AppendOnce(keep, group[0]);
        int32_t nChosenValue = 0;
        size_t nChosen = 0;
        for (size_t k = 0; k < group.size(); ++k)
        {
            if (k == i || groupValues[i][k] > nChosenValue)
            {
                nChosenValue = groupValues[i][k];
                nChosen = group[k];
            }
        }
        AppendOnce(keep, nChosen);
    }
    return keep;
}
