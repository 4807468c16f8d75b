#include "core/detection/HoughLineSearch.h"

#include <opencv2/ximgproc/fast_hough_transform.hpp>

#include <algorithm>
#include <cassert>
#include <cstddef>

bool rel(const LineCandidate& a, const LineCandidate& b)
{
    return a.value > b.value;
}

namespace
{
// Scan order of two accumulator positions: row by row from the top, then column by column.
bool ScannedEarlier(const LineCandidate& a, const LineCandidate& b)
{
    return a.position.y != b.position.y ? a.position.y < b.position.y : a.position.x < b.position.x;
}

// Strongest first, equal values in scan order: the order a stable sort by value gives a list
// collected in scan order, as a strict total order that a partial sort can use.
bool RankedBefore(const LineCandidate& a, const LineCandidate& b)
{
    return a.value != b.value ? a.value > b.value : ScannedEarlier(a, b);
}

// No position of the 3 x 3 window (rows above, at and below; columns cLeft, c and cRight) exceeds
// nValue and one is lower. At the borders the clamped neighbours repeat a row or column, which
// changes neither test.
bool IsLocalMaximum(const int32_t* above, const int32_t* row, const int32_t* below, int cLeft, int c, int cRight,
                    int32_t nValue)
{
    bool bSomeLower = false;
    for (const int32_t* line : {above, row, below})
    {
        for (int x : {cLeft, c, cRight})
        {
            if (line[x] > nValue)
                return false;
            bSomeLower = bSomeLower || line[x] < nValue;
        }
    }
    return bSomeLower;
}

// Most of an accumulator lies below the threshold: runs of this many positions are skipped after
// one branch-free test, a loop the compiler turns into vector instructions.
constexpr int kSkipRun = 16;

bool RunReaches(const int32_t* values, int32_t nThreshold)
{
    int nReaching = 0;
    for (int i = 0; i < kSkipRun; ++i)
        nReaching |= values[i] >= nThreshold ? 1 : 0;
    return nReaching != 0;
}

// Appends the local maxima of at least nThreshold in scan order; stops once there are more than
// kMaxLineCandidates. Only the count grows, so stopping right after an append equals testing the
// count before every position.
void CollectLocalMaxima(const cv::Mat& accumulator, int32_t nThreshold, std::vector<LineCandidate>& candidates)
{
    const int nLastRow = accumulator.rows - 1;
    const int nLastColumn = accumulator.cols - 1;
    for (int r = 0; r <= nLastRow; ++r)
    {
        const int32_t* above = accumulator.ptr<int32_t>(r > 0 ? r - 1 : 0);
        const int32_t* row = accumulator.ptr<int32_t>(r);
        const int32_t* below = accumulator.ptr<int32_t>(r < nLastRow ? r + 1 : nLastRow);
        for (int nRunStart = 0; nRunStart <= nLastColumn; nRunStart += kSkipRun)
        {
            const int nRunEnd = std::min(nRunStart + kSkipRun, nLastColumn + 1);
            if (nRunEnd - nRunStart == kSkipRun && !RunReaches(row + nRunStart, nThreshold))
                continue;
            for (int c = nRunStart; c < nRunEnd; ++c)
            {
                if (row[c] < nThreshold)
                    continue;
                const int cLeft = c > 0 ? c - 1 : 0;
                const int cRight = c < nLastColumn ? c + 1 : nLastColumn;
                if (!IsLocalMaximum(above, row, below, cLeft, c, cRight, row[c]))
                    continue;
                candidates.push_back({row[c], cv::Point(c, r)});
                if (candidates.size() > kMaxLineCandidates)
                    return;
            }
        }
    }
}
} // namespace

std::vector<LineCandidate> FindLineCandidates(const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep)
{
    assert(accumulator.type() == CV_32SC1);
    std::vector<LineCandidate> candidates;
    CollectLocalMaxima(accumulator, nThreshold, candidates);
    const size_t nKept = std::min(nKeep, candidates.size());
    std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(nKept), candidates.end(),
                      RankedBefore);
    candidates.resize(nKept);
    return candidates;
}

LineSegment CandidateToSegment(const LineCandidate& candidate, const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    return cv::ximgproc::HoughPoint2Line(candidate.position, edgeMap, eRange, cv::ximgproc::HDO_DESKEW,
                                         cv::ximgproc::RO_IGNORE_BORDERS);
}
