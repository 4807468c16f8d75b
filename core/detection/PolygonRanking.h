// Page candidates built from the quadrant points of an intersection set, and the choice of the best
// one by area and line support. Stateless; safe from any thread.
#pragma once

#include "core/detection/Intersections.h"
#include "core/detection/PolygonData.h"

#include <cstdint>
#include <vector>

// True when the four corners' sides lie on exactly two found horizontal and two found vertical lines.
bool ConsistsOfFourEdges(const SIntersectionSet& set, cv::Point topLeft, cv::Point topRight, cv::Point bottomRight,
                         cv::Point bottomLeft);

// Appends every accepted quadrilateral with one point of each quadrant whose sides lie on two
// horizontal and two vertical lines, in the order of nested loops over top-left, top-right,
// bottom-right and bottom-left points, to polygons, and the line support of its four corners to
// supports. Each is tested against frameSize.
void BuildCandidatePolygons(const SIntersectionSet& set, cv::Size frameSize, std::vector<PolygonData>& polygons,
                            std::vector<int32_t>& supports);

// Q beats P when it is larger and its lines are less than 10 % weaker than P's. Starting with the
// first candidate, moves to the first candidate that beats the current one while there is one.
// areas and supports are parallel and not empty.
size_t IndexOfBestCandidate(const std::vector<double>& areas, const std::vector<int32_t>& supports);
