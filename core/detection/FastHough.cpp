#include "core/detection/FastHough.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
// One quarter of the angle range: lines that cross the rows of a band (the image, or its transpose
// for the horizontal quarters) and drift by at most one column per row, to the left or right.
struct SQuarter
{
    bool bTransposed; // sum along the columns of the image instead of its rows
    bool bDriftLeft;  // a line moves left from one row to the next
    bool bFlipped;    // the quarter's rows are stored bottom up
    // The deskew turns row y of the stored quarter right by (int)(dSkewStart + dSkewStep * y).
    double dSkewStart;
    double dSkewStep;
};

// The four quarters -45..0, 0..45, 45..90 and 90..135 degrees for a band of nBandRows rows of
// nBandCols columns (before padding).
SQuarter Quarter(int nIndex, int nBandRows, int nBandCols)
{
    switch (nIndex)
    {
    case 0:
        return {false, false, true, nBandRows - 0.5, -0.5};
    case 1:
        return {false, true, false, nBandRows * 0.5, -0.5};
    case 2:
        return {true, true, true, 0.0, 0.5};
    default:
        return {true, false, false, nBandCols * 0.5 - 0.5, 0.5};
    }
}

// The transform of one band: nRows rows of nWidth int32 values each, cyclic in x. Rows of the band
// [y0, y0 + h) are summed by splitting it into an upper half of h / 2 rows and a lower rest; the
// line of slope s through the band adds the upper line of slope su and the lower line of slope sd,
// the lower one shifted by the drift the upper half took.
class CDyadicSums
{
public:
    CDyadicSums(int nRows, int nWidth) : m_nRows(nRows), m_nWidth(nWidth)
    {
        m_Buffers[0].resize(static_cast<size_t>(nRows) * nWidth);
        m_Buffers[1].resize(static_cast<size_t>(nRows) * nWidth);
    }

    // source(y, row) writes row y of the band as nWidth int32 values. Returns the result rows.
    template <class RowSource>
    const int32_t* Compute(const RowSource& source, bool bDriftLeft)
    {
        m_bDriftLeft = bDriftLeft;
        Band(source, 0, m_nRows, 0);
        return m_Buffers[0].data();
    }

private:
    int32_t* Row(int nBuffer, int y) { return m_Buffers[nBuffer].data() + static_cast<size_t>(y) * m_nWidth; }

    // Writes the sums of rows [y0, y0 + h) into rows [y0, y0 + h) of buffer nOut; the halves go to
    // the other buffer first.
    template <class RowSource>
    void Band(const RowSource& source, int y0, int h, int nOut)
    {
        if (h == 1)
        {
            source(y0, Row(nOut, y0));
            return;
        }
        const int k = h / 2;
        const int nIn = 1 - nOut;
        Band(source, y0, k, nIn);
        Band(source, y0 + k, h - k, nIn);
        const int nUpperSlopes = 2 * k - 2;
        const int nLowerSlopes = 2 * (h - k) - 2;
        const int nDivisor = 2 * h - 2;
        const int w = m_nWidth;
        for (int s = 0; s < h; ++s)
        {
            const int su = (s * nUpperSlopes + h - 1) / nDivisor;
            const int sd = (s * nLowerSlopes + h - 1) / nDivisor;
            // The lower half of the line starts |s - sd| columns aside of the upper half's start.
            int nShift = m_bDriftLeft ? sd - s : s - sd;
            nShift = ((nShift % w) + w) % w;
            int32_t* out = Row(nOut, y0 + s);
            const int32_t* upper = Row(nIn, y0 + su);
            const int32_t* lower = Row(nIn, y0 + k + sd);
            const int nFirst = w - nShift;
            for (int x = 0; x < nFirst; ++x)
                out[x] = upper[x] + lower[x + nShift];
            for (int x = nFirst; x < w; ++x)
                out[x] = upper[x] + lower[x - nFirst];
        }
    }

    int m_nRows;
    int m_nWidth;
    bool m_bDriftLeft = false;
    std::vector<int32_t> m_Buffers[2];
};

// Truncation towards zero, as a C cast of the skew start plus step times row.
int SkewShift(const SQuarter& quarter, int y)
{
    return static_cast<int>(quarter.dSkewStart + quarter.dSkewStep * y);
}

// Transforms one quarter of edgeMap and writes its rows, flipped and deskewed, to the accumulator
// from row nFirstRow on.
void TransformQuarter(const cv::Mat& edgeMap, int nQuarter, cv::Mat& accumulator, int nFirstRow)
{
    const int nWidth = edgeMap.rows + edgeMap.cols;
    const int nBandRows = edgeMap.rows;
    const int nBandCols = edgeMap.cols;
    const SQuarter quarter = Quarter(nQuarter, nBandRows, nBandCols);
    // The band is the image (or its transpose) padded with zeros to the accumulator's width.
    const int nRows = quarter.bTransposed ? nBandCols : nBandRows;
    const int nLength = quarter.bTransposed ? nBandRows : nBandCols;
    CDyadicSums sums(nRows, nWidth);
    const int32_t* result;
    if (quarter.bTransposed)
    {
        result = sums.Compute(
            [&](int y, int32_t* row) {
                for (int x = 0; x < nLength; ++x)
                    row[x] = edgeMap.at<uint8_t>(x, y);
                std::fill(row + nLength, row + nWidth, 0);
            },
            quarter.bDriftLeft);
    }
    else
    {
        result = sums.Compute(
            [&](int y, int32_t* row) {
                const uint8_t* pixels = edgeMap.ptr<uint8_t>(y);
                for (int x = 0; x < nLength; ++x)
                    row[x] = pixels[x];
                std::fill(row + nLength, row + nWidth, 0);
            },
            quarter.bDriftLeft);
    }
    for (int y = 0; y < nRows; ++y)
    {
        const int32_t* from = result + static_cast<size_t>(quarter.bFlipped ? nRows - 1 - y : y) * nWidth;
        int32_t* to = accumulator.ptr<int32_t>(nFirstRow + y);
        // Turned right cyclically: value x lands at x + shift.
        const int nShift = ((SkewShift(quarter, y) % nWidth) + nWidth) % nWidth;
        std::memcpy(to + nShift, from, sizeof(int32_t) * (nWidth - nShift));
        std::memcpy(to, from + nWidth - nShift, sizeof(int32_t) * nShift);
    }
}
} // namespace

void FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator)
{
    assert(edgeMap.type() == CV_8UC1 && !edgeMap.empty());
    const int rows = edgeMap.rows;
    const int cols = edgeMap.cols;
    // Consecutive quarters share one row of the accumulator: the later one writes it.
    switch (eRange)
    {
    case eMostlyVertical:
        accumulator.create(2 * rows - 1, rows + cols, CV_32SC1);
        TransformQuarter(edgeMap, 0, accumulator, 0);
        TransformQuarter(edgeMap, 1, accumulator, rows - 1);
        break;
    case eMostlyHorizontal:
        accumulator.create(2 * cols - 1, rows + cols, CV_32SC1);
        TransformQuarter(edgeMap, 2, accumulator, 0);
        TransformQuarter(edgeMap, 3, accumulator, cols - 1);
        break;
    case eAllDirections:
        accumulator.create(2 * (rows + cols) - 3, rows + cols, CV_32SC1);
        TransformQuarter(edgeMap, 0, accumulator, 0);
        TransformQuarter(edgeMap, 1, accumulator, rows - 1);
        TransformQuarter(edgeMap, 2, accumulator, 2 * rows - 2);
        TransformQuarter(edgeMap, 3, accumulator, 2 * rows - 2 + cols - 1);
        break;
    }
}

cv::Mat FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    cv::Mat accumulator;
    FastHoughAccumulator(edgeMap, eRange, accumulator);
    return accumulator;
}
