// Damping of corner jumps between live frames, shared by both detectors. Stateless.
#pragma once

#include <opencv2/core/types.hpp>

#include <atomic>
#include <cstdint>
#include <vector>

// After this many frames with a corner put back, the next frame passes unchanged.
constexpr int32_t kMaxSkippedFrames = 5;

// Puts each corner of current that moved more than nLimit px from the same corner of last back to
// its last place, and counts the frame in nSkipCount when any was put back. Does nothing unless both
// hold four points; when the count has reached kMaxSkippedFrames it is reset instead and current
// stands. The count may be reset from another thread meanwhile.
void SmoothCorners(const std::vector<cv::Point>& last, std::vector<cv::Point>& current, int32_t nLimit,
                   std::atomic<int32_t>& nSkipCount);

// Returns false without a counter; otherwise a >= b, counting a > b.
bool incIfGreater(const int32_t& a, const int32_t& b, int32_t* pCounter = nullptr);
