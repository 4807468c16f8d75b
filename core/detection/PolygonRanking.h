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

// Every accepted quadrilateral with one point of each quadrant, in the order of nested loops over
// top-left, top-right, bottom-right and bottom-left points. Each is tested against frameSize.
std::vector<PolygonData> BuildCandidatePolygons(const SIntersectionSet& set, cv::Size frameSize);

// Sum of the line support of the four corners.
int32_t CornerSupport(const PolygonData& polygon, const SIntersectionSet& set);

// Q beats P when it is larger and its lines are less than 10 % weaker than P's. Starting with the
// first candidate, moves to the first candidate that beats the current one while there is one.
// areas and supports are parallel and not empty.
size_t IndexOfBestCandidate(const std::vector<double>& areas, const std::vector<int32_t>& supports);
