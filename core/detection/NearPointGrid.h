// Points filed in square cells one px wider than a distance, so that the points within that
// distance of a point (in both coordinates) lie in its cell or the eight around it. Lets the
// duplicate test of intersection points look at a few neighbours instead of every point.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

class CNearPointGrid
{
public:
    // Cells cover frameSize; points outside it are filed in the border cells, which keeps the
    // neighbourhood rule true for them as well.
    CNearPointGrid(cv::Size frameSize, int nDistance);

    void Add(cv::Point point);
    // True when an added point lies within the distance of point in both x and y.
    bool HasPointNear(cv::Point point) const;

private:
    int Column(int x) const;
    int Row(int y) const;

    int m_nDistance;
    int m_nCellSize;
    int m_nColumns;
    int m_nRows;
    // Per cell the index of its latest point, and per point the index of the one filed before it
    // in the same cell; -1 ends a chain.
    std::vector<int> m_LatestInCell;
    std::vector<int> m_Previous;
    std::vector<cv::Point> m_Points;
};
