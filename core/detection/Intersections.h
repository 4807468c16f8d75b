// Intersections of the found vertical and horizontal lines, sorted into the four quadrants around a
// centre point, with a record of the two lines that meet at each point. Values, no shared state.
#pragma once

#include "core/detection/NearPointGrid.h"

#include "core/detection/HoughLineSearch.h"

#include <cstdint>
#include <optional>
#include <vector>

// The two lines meeting at an intersection point and their summed accumulator values.
struct LUTLines
{
    cv::Point intersection;
    LineSegment verticalLine;
    LineSegment horizontalLine;
    int32_t support = 0;
};

// A line found by the search and its accumulator value.
struct SValuedLine
{
    LineSegment segment;
    int32_t value = 0;
};

// The strongest lines of a Hough accumulator (at most nKeep above nThreshold) as segments through
// the edge image; false, with lines unchanged, when there are none.
bool ExtractLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep,
                  enHoughAngleRange eRange, std::vector<SValuedLine>& lines);

struct SIntersectionSet
{
    std::vector<cv::Point> topLeft;
    std::vector<cv::Point> topRight;
    std::vector<cv::Point> bottomLeft;
    std::vector<cv::Point> bottomRight;
    // Parallel to the quadrant lists: the index in lut of each point's record, so that candidates
    // find the lines of their corners without searching lut.
    std::vector<size_t> topLeftRecords;
    std::vector<size_t> topRightRecords;
    std::vector<size_t> bottomLeftRecords;
    std::vector<size_t> bottomRightRecords;
    // One record per accepted point; no point occurs twice.
    std::vector<LUTLines> lut;

    bool AllQuadrantsFilled() const;
    // Files the point of record nRecord of lut by its side of the centre; points on a centre line
    // count as left or top.
    void AddToQuadrant(size_t nRecord, cv::Point centre);
    // A copy of the first record at the point, or a record of zeros.
    LUTLines getIpOriginData(cv::Point point) const;
    void Clear();
};

// Intersects every vertical with every horizontal line (vertical lines outermost). A point is kept
// when it lies inside frameSize and is more than 10 px away in x or y from every point kept before;
// it goes to its quadrant around centre with a record whose support is the sum of both values.
// Returns whether all four quadrants hold a point.
bool CollectIntersections(const std::vector<SValuedLine>& vertical, const std::vector<SValuedLine>& horizontal,
                          cv::Size frameSize, cv::Point centre, SIntersectionSet& set);

// The intersection of a vertical and a horizontal line segment inside frameSize, if any.
bool IntersectInside(const LineSegment& vertical, const LineSegment& horizontal, cv::Size frameSize, cv::Point& point);

// A corner chosen from line intersections, with the value of the horizontal line through it.
struct SValuedPoint
{
    int32_t value = 0;
    cv::Point point;
};

// Goes through every vertical with every horizontal line (vertical lines outermost); of their
// intersections inside frameSize the first becomes the corner, and a later one replaces it when it
// lies closer to centre by more than 0 and at most dTolerance px.
void ChooseCornerNearCentre(const std::vector<SValuedLine>& verticals, const std::vector<SValuedLine>& horizontals,
                            cv::Size frameSize, cv::Point centre, double dTolerance, std::optional<SValuedPoint>& corner);

// The points already in set's lut, filed for the duplicate test: a new point within 10 px of one of
// them in both coordinates is a duplicate.
CNearPointGrid AcceptedPointsGrid(const SIntersectionSet& set, cv::Size frameSize);
