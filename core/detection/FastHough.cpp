#include "core/detection/FastHough.h"

#include <opencv2/core/hal/intrin.hpp>

#include <algorithm>
#include <cassert>
#include <cstring>

namespace
{
// out = a + b over n values, several at a time where the CPU has 128-bit vectors. The 16-bit sums
// never wrap: they hold bands of at most kMaxNarrowRows rows of 8-bit values.
void AddRows(uint16_t* out, const uint16_t* a, const uint16_t* b, int n)
{
    int x = 0;
#if CV_SIMD128
    for (; x + 8 <= n; x += 8)
        cv::v_store(out + x, cv::v_add_wrap(cv::v_load(a + x), cv::v_load(b + x)));
#endif
    for (; x < n; ++x)
        out[x] = static_cast<uint16_t>(a[x] + b[x]);
}

void AddRows(int32_t* out, const int32_t* a, const int32_t* b, int n)
{
    int x = 0;
#if CV_SIMD128
    for (; x + 4 <= n; x += 4)
        cv::v_store(out + x, cv::v_load(a + x) + cv::v_load(b + x));
#endif
    for (; x < n; ++x)
        out[x] = a[x] + b[x];
}

void AddRows(int32_t* out, const uint16_t* a, const uint16_t* b, int n)
{
    int x = 0;
#if CV_SIMD128
    for (; x + 8 <= n; x += 8)
    {
        cv::v_uint32x4 aLow, aHigh, bLow, bHigh;
        cv::v_expand(cv::v_load(a + x), aLow, aHigh);
        cv::v_expand(cv::v_load(b + x), bLow, bHigh);
        cv::v_store(out + x, cv::v_reinterpret_as_s32(aLow + bLow));
        cv::v_store(out + x + 4, cv::v_reinterpret_as_s32(aHigh + bHigh));
    }
#endif
    for (; x < n; ++x)
        out[x] = a[x] + b[x];
}

// A band of up to this many rows of 8-bit values sums to at most 65535.
constexpr int kMaxNarrowRows = 257;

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

// The four quarters -45..0, 0..45, 45..90 and 90..135 degrees of an image of nRows x nCols.
SQuarter Quarter(int nIndex, int nRows, int nCols)
{
    switch (nIndex)
    {
    case 0:
        return {false, false, true, nRows - 0.5, -0.5};
    case 1:
        return {false, true, false, nRows * 0.5, -0.5};
    case 2:
        return {true, true, true, 0.0, 0.5};
    default:
        return {true, false, false, nCols * 0.5 - 0.5, 0.5};
    }
}

// Sums of a band of rows along its dyadic lines, cyclic in x over nWidth columns. Rows [y0, y0 + h)
// are summed by splitting them into an upper half of h / 2 rows and a lower rest; the line of slope
// s through the band adds the upper half's line of slope su and the lower half's line of slope sd,
// the lower one shifted by the drift the upper half took. Bands of up to kMaxNarrowRows rows are
// summed in 16 bits, larger ones in 32 bits; each kind in two buffers that alternate by level.
class CDyadicSums
{
public:
    CDyadicSums(const cv::Mat& band, int nWidth, bool bDriftLeft, SFastHoughBuffers& buffers)
        : m_Band(band), m_nWidth(nWidth), m_bDriftLeft(bDriftLeft), m_Buffers(buffers)
    {
        const size_t nSize = static_cast<size_t>(band.rows) * nWidth;
        for (std::vector<uint16_t>& buffer : m_Buffers.narrow)
            buffer.resize(std::max(buffer.size(), nSize));
        for (std::vector<int32_t>& buffer : m_Buffers.wide)
            buffer.resize(std::max(buffer.size(), nSize));
    }

    // The result rows, nWidth values each.
    const int32_t* Compute()
    {
        const int h = m_Band.rows;
        if (h > kMaxNarrowRows)
        {
            WideBand(0, h, 0);
            return m_Buffers.wide[0].data();
        }
        NarrowBand(0, h, 0);
        const uint16_t* narrow = m_Buffers.narrow[0].data();
        int32_t* wide = m_Buffers.wide[0].data();
        std::copy(narrow, narrow + static_cast<size_t>(h) * m_nWidth, wide);
        return wide;
    }

private:
    template <class T>
    static T* Row(std::vector<T>& buffer, int nWidth, int y)
    {
        return buffer.data() + static_cast<size_t>(y) * nWidth;
    }

    void NarrowBand(int y0, int h, int nOut)
    {
        if (h == 1)
        {
            uint16_t* row = Row(m_Buffers.narrow[nOut], m_nWidth, y0);
            const uint8_t* pixels = m_Band.ptr<uint8_t>(y0);
            std::copy(pixels, pixels + m_Band.cols, row);
            std::fill(row + m_Band.cols, row + m_nWidth, 0);
            return;
        }
        const int k = h / 2;
        NarrowBand(y0, k, 1 - nOut);
        NarrowBand(y0 + k, h - k, 1 - nOut);
        Combine(m_Buffers.narrow[1 - nOut], m_Buffers.narrow[nOut], y0, h);
    }

    void WideBand(int y0, int h, int nOut)
    {
        const int k = h / 2;
        if (h - k <= kMaxNarrowRows)
        {
            NarrowBand(y0, k, 0);
            NarrowBand(y0 + k, h - k, 0);
            Combine(m_Buffers.narrow[0], m_Buffers.wide[nOut], y0, h);
            return;
        }
        WideBand(y0, k, 1 - nOut);
        WideBand(y0 + k, h - k, 1 - nOut);
        Combine(m_Buffers.wide[1 - nOut], m_Buffers.wide[nOut], y0, h);
    }

    // Rows [y0, y0 + h) of out from the sums of both halves in in.
    template <class In, class Out>
    void Combine(std::vector<In>& in, std::vector<Out>& out, int y0, int h)
    {
        const int k = h / 2;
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
            Out* sum = Row(out, w, y0 + s);
            const In* upper = Row(in, w, y0 + su);
            const In* lower = Row(in, w, y0 + k + sd);
            const int nFirst = w - nShift;
            AddRows(sum, upper, lower + nShift, nFirst);
            AddRows(sum + nFirst, upper + nFirst, lower, nShift);
        }
    }

    const cv::Mat& m_Band;
    int m_nWidth;
    bool m_bDriftLeft;
    SFastHoughBuffers& m_Buffers;
};
} // namespace

void CFastHough::TransformQuarter(const cv::Mat& edgeMap, int nQuarter, cv::Mat& accumulator, int nFirstRow)
{
    const int nWidth = edgeMap.rows + edgeMap.cols;
    const SQuarter quarter = Quarter(nQuarter, edgeMap.rows, edgeMap.cols);
    // The band is the image (or its transpose) padded with zeros to the accumulator's width.
    const cv::Mat& band = quarter.bTransposed ? m_Transposed : edgeMap;
    CDyadicSums sums(band, nWidth, quarter.bDriftLeft, m_Buffers);
    const int32_t* result = sums.Compute();
    const int nRows = band.rows;
    for (int y = 0; y < nRows; ++y)
    {
        const int32_t* from = result + static_cast<size_t>(quarter.bFlipped ? nRows - 1 - y : y) * nWidth;
        int32_t* to = accumulator.ptr<int32_t>(nFirstRow + y);
        // Turned right cyclically (value x lands at x + shift); the shift truncates towards zero.
        const int nSkew = static_cast<int>(quarter.dSkewStart + quarter.dSkewStep * y);
        const int nShift = ((nSkew % nWidth) + nWidth) % nWidth;
        std::memcpy(to + nShift, from, sizeof(int32_t) * (nWidth - nShift));
        std::memcpy(to, from + nWidth - nShift, sizeof(int32_t) * nShift);
    }
}

void CFastHough::Transform(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator)
{
    assert(edgeMap.type() == CV_8UC1 && !edgeMap.empty());
    const int rows = edgeMap.rows;
    const int cols = edgeMap.cols;
    // The horizontal quarters read the transposed map.
    if (eRange != eMostlyVertical)
        cv::transpose(edgeMap, m_Transposed);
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

void FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator)
{
    CFastHough().Transform(edgeMap, eRange, accumulator);
}

cv::Mat FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    cv::Mat accumulator;
    FastHoughAccumulator(edgeMap, eRange, accumulator);
    return accumulator;
}
