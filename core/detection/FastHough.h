// The fast Hough transform of an 8-bit edge map in the form the page detectors use: sums along
// dyadic lines (operator "sum"), deskewed, into a 32-bit signed accumulator. It gives exactly the
// accumulator of OpenCV's cv::ximgproc::FastHoughTransform with FHT_ADD and HDO_DESKEW for the
// angle ranges below, in a few passes of plain additions the compiler vectorises, instead of one
// library call per row segment. Stateless; safe from any thread.
#pragma once

#include <opencv2/core.hpp>

// Angle ranges of the fast Hough transform (OpenCV's numbering).
enum enHoughAngleRange : int
{
    eMostlyVertical = 4,   // -45 to 45 degrees
    eMostlyHorizontal = 5, // 45 to 135 degrees
    eAllDirections = 6     // -45 to 135 degrees
};

// Fills accumulator with the transform of edgeMap, which must be 8-bit, one channel and not empty;
// the accumulator's buffer is reused when it has the size already (a detector keeps its
// accumulators between frames instead of allocating megabytes per frame). The accumulator has
// rows + cols columns and 2 rows - 1 (mostly vertical), 2 cols - 1 (mostly horizontal) or
// 2 (rows + cols) - 3 rows (all directions).
void FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator);
// The same into a new accumulator.
cv::Mat FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange);
