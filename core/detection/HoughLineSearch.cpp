#include "core/detection/HoughLineSearch.h"

#include <opencv2/ximgproc/fast_hough_transform.hpp>

#include <algorithm>
#include <cassert>

bool rel(const LineCandidate& a, const LineCandidate& b)
{
    return a.value > b.value;
}

cv::Mat FastHoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    cv::Mat accumulator;
    cv::ximgproc::FastHoughTransform(edgeMap, accumulator, CV_32S, eRange, cv::ximgproc::FHT_ADD,
                                     cv::ximgproc::HDO_DESKEW);
    return accumulator;
}

namespace
{
bool IsLocalMaximum(const cv::Mat& accumulator, int nRow, int nColumn, int32_t nValue)
{
    bool bSomeLower = false;
    for (int r = std::max(nRow - 1, 0); r <= std::min(nRow + 1, accumulator.rows - 1); ++r)
    {
        const int32_t* row = accumulator.ptr<int32_t>(r);
        for (int c = std::max(nColumn - 1, 0); c <= std::min(nColumn + 1, accumulator.cols - 1); ++c)
        {
            if (row[c] > nValue)
                return false;
            bSomeLower = bSomeLower || row[c] < nValue;
        }
    }
    return bSomeLower;
}
} // namespace

std::vector<LineCandidate> FindLineCandidates(const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep)
{
    assert(accumulator.type() == CV_32SC1);
    std::vector<LineCandidate> candidates;
    for (int r = 0; r < accumulator.rows && candidates.size() <= kMaxLineCandidates; ++r)
    {
        const int32_t* row = accumulator.ptr<int32_t>(r);
        for (int c = 0; c < accumulator.cols && candidates.size() <= kMaxLineCandidates; ++c)
        {
            if (row[c] >= nThreshold && IsLocalMaximum(accumulator, r, c, row[c]))
                candidates.push_back({row[c], cv::Point(c, r)});
        }
    }
    std::stable_sort(candidates.begin(), candidates.end(), rel);
    if (candidates.size() > nKeep)
        candidates.resize(nKeep);
    return candidates;
}

LineSegment CandidateToSegment(const LineCandidate& candidate, const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    return cv::ximgproc::HoughPoint2Line(candidate.position, edgeMap, eRange, cv::ximgproc::HDO_DESKEW,
                                         cv::ximgproc::RO_IGNORE_BORDERS);
}
