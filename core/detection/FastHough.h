// The fast Hough transform of an 8-bit edge map in the form the page detectors use: sums along
// dyadic lines (operator "sum"), deskewed, into a 32-bit signed accumulator. It gives exactly the
// accumulator of OpenCV's cv::ximgproc::FastHoughTransform with FHT_ADD and HDO_DESKEW for the
// angle ranges below, in a few passes of plain additions the compiler vectorises, instead of one
// library call per row segment. Stateless; safe from any thread.
#pragma once

#include <opencv2/core.hpp>

#include <cstdint>
#include <vector>

// Angle ranges of the fast Hough transform (OpenCV's numbering).
enum enHoughAngleRange : int
{
    eMostlyVertical = 4,   // -45 to 45 degrees
    eMostlyHorizontal = 5, // 45 to 135 degrees
    eAllDirections = 6     // -45 to 135 degrees
};

// Partial sums of the transform, kept between calls.
struct SFastHoughBuffers
{
    std::vector<uint16_t> narrow[2];
    std::vector<int32_t> wide[2];
};

// Computes the transform with work buffers kept between calls: a detector keeps one, so that a
// frame allocates nothing. Not safe for concurrent calls on one instance.
class CFastHough
{
public:
    // Fills accumulator with the transform of edgeMap, which must be 8-bit, one channel and not
    // empty; the accumulator's buffer is reused when it has the size already. The accumulator has
    // rows + cols columns and 2 rows - 1 (mostly vertical), 2 cols - 1 (mostly horizontal) or
    // 2 (rows + cols) - 3 rows (all directions).
    void Transform(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator);

private:
    void TransformQuarter(const cv::Mat& edgeMap, int nQuarter, cv::Mat& accumulator, int nFirstRow);

    SFastHoughBuffers m_Buffers;
    cv::Mat m_Transposed;
};

// The transform with buffers of its own, into accumulator or a new accumulator.
void FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator);
cv::Mat FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange);
