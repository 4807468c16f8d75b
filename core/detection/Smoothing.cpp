/*
 * Corner damping between live frames, and a comparison that counts.
 */
#include "core/detection/Smoothing.h"

#include "core/detection/PointExtensions.h"

void SmoothCorners(const std::vector<cv::Point>& last, std::vector<cv::Point>& current, int32_t nLimit,
                   std::atomic<int32_t>& nSkipCount)
{
    if (last.size() < 4 || current.size() < 4)
        return;
    int32_t nExpected = kMaxSkippedFrames;
    // Atomically resets a count that has reached kMaxSkippedFrames to 0 and returns, so after five
    // damped frames one frame passes undamped.
    if (nSkipCount.compare_exchange_strong(nExpected, 0))
        return;
    bool bReplaced = false;
    for (size_t i = 0; i < 4; ++i)
    {
        if (PointExtensions::DistanceBetweenPoints(last[i], current[i]) > nLimit)
        {
            current[i] = last[i];
            bReplaced = true;
        }
    }
    if (bReplaced)
        ++nSkipCount;
}

bool incIfGreater(const int32_t& a, const int32_t& b, int32_t* pCounter)
{
    if (pCounter == nullptr)
        return false;
    if (a > b)
        ++*pCounter;
    // Equal values return true without counting.
    return a >= b;
}
