/*
 * Files points in cells one px wider than the distance and chains the points of each cell through
 * index lists, so a near-point test reads only the chains of nine cells.
 */
#include "core/detection/NearPointGrid.h"

#include <algorithm>
#include <cstdlib>

// Ceiling division: a width of 640 with distance 10 gives cells of 11 px and 59 columns; every
// chain starts empty (-1).
CNearPointGrid::CNearPointGrid(cv::Size frameSize, int nDistance)
    : m_nDistance(nDistance),
      m_nCellSize(nDistance + 1),
      m_nColumns(std::max(1, (frameSize.width + m_nCellSize - 1) / m_nCellSize)),
      m_nRows(std::max(1, (frameSize.height + m_nCellSize - 1) / m_nCellSize)),
      m_LatestInCell(static_cast<size_t>(m_nColumns) * m_nRows, -1)
{
}

int CNearPointGrid::Column(int x) const
{
    // Clamping files points left of or beyond the frame in the border cells.
    return std::clamp(x / m_nCellSize, 0, m_nColumns - 1);
}

int CNearPointGrid::Row(int y) const
{
    return std::clamp(y / m_nCellSize, 0, m_nRows - 1);
}

void CNearPointGrid::Add(cv::Point point)
{
    // The new point becomes the cell's head and remembers the old head, so chains run newest
    // first.
    int& nLatest = m_LatestInCell[static_cast<size_t>(Row(point.y)) * m_nColumns + Column(point.x)];
    m_Previous.push_back(nLatest);
    nLatest = static_cast<int>(m_Points.size());
    m_Points.push_back(point);
}

bool CNearPointGrid::HasPointNear(cv::Point point) const
{
    const int nColumn = Column(point.x);
    const int nRow = Row(point.y);
    // Cells are one px wider than the distance, so a near point differs by at most one cell in row
    // and column.
    for (int r = std::max(nRow - 1, 0); r <= std::min(nRow + 1, m_nRows - 1); ++r)
    {
        for (int c = std::max(nColumn - 1, 0); c <= std::min(nColumn + 1, m_nColumns - 1); ++c)
        {
            for (int i = m_LatestInCell[static_cast<size_t>(r) * m_nColumns + c]; i >= 0; i = m_Previous[i])
            {
                // Inclusive in both coordinates: with distance 10, a point exactly 10 px away in x
                // and y counts as near.
                if (std::abs(m_Points[i].x - point.x) <= m_nDistance && std::abs(m_Points[i].y - point.y) <= m_nDistance)
                    return true;
            }
        }
    }
    return false;
}
