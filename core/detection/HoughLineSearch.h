// Straight-line search on an 8-bit edge map with the fast Hough transform: accumulators for mostly
// horizontal or mostly vertical lines, their strongest local maxima, and the segments they stand
// for. Stateless; safe from any thread.
#pragma once

#include "core/detection/FastHough.h"

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Two end points x1, y1, x2, y2 in work-image pixels.
using LineSegment = cv::Vec4i;

// An accumulator value and its position (column as x, row as y).
struct LineCandidate
{
    int32_t value = 0;
    cv::Point position;
};


// True when a's value is greater than b's: the order of the strongest line first.
bool rel(const LineCandidate& a, const LineCandidate& b);


// Local maxima of the accumulator with a value of at least nThreshold, strongest first (equal
// values keep their scan order), at most nKeep. A maximum must not be lower than any position of
// its 3 x 3 window and higher than at least one, so plateaus give none. The row-by-row scan stops
// once more than kMaxLineCandidates were collected.
std::vector<LineCandidate> FindLineCandidates(const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);
constexpr size_t kMaxLineCandidates = 5000;

// The segment of the edge map that an accumulator position stands for.
LineSegment CandidateToSegment(const LineCandidate& candidate, const cv::Mat& edgeMap, enHoughAngleRange eRange);
