/*
 * Tests SmoothCorners and the helper incIfGreater. SmoothCorners compares the four corners with
 * the last frame's and puts back those that moved further than the limit. It counts the frames it
 * rejected in a shared atomic. kLast is a 200 by 300 rectangle, and each case shifts one corner by
 * a known distance.
 */
#include "core/detection/Smoothing.h"

#include <gtest/gtest.h>

namespace
{
const std::vector<cv::Point> kLast{{50, 50}, {250, 50}, {250, 350}, {50, 350}};

std::vector<cv::Point> MovedCorner(size_t nCorner, cv::Point shift)
{
    std::vector<cv::Point> points = kLast;
    points[nCorner] += shift;
    return points;
}
} // namespace

TEST(SmoothingTest, PutsBackOnlyCornersThatJumpedBeyondTheLimit)
{
    std::atomic<int32_t> nCount{0};
    std::vector<cv::Point> current = MovedCorner(1, {138, 0});
    // A shift of exactly 138 against a limit of 138 is kept: only distances above the limit are
    // put back.
    SmoothCorners(kLast, current, 138, nCount);
    EXPECT_EQ(current[1], cv::Point(388, 50)); // exactly the limit: kept
    EXPECT_EQ(nCount, 0);

    // Corner 1 jumps 139 while corner 0 moves about 7. Only the jumping corner returns, and the
    // count grows by one.
    current = MovedCorner(1, {139, 0});
    current[0] += cv::Point(5, 5);
    SmoothCorners(kLast, current, 138, nCount);
    EXPECT_EQ(current[1], kLast[1]);
    EXPECT_EQ(current[0], cv::Point(55, 55));
    EXPECT_EQ(nCount, 1);
}

TEST(SmoothingTest, SixthJumpingFramePassesAndCountRestarts)
{
    std::atomic<int32_t> nCount{0};
    // Five jumping frames in a row are all put back. The steady frames between them neither raise
    // the count nor reset it.
    for (int nFrame = 1; nFrame <= 5; ++nFrame)
    {
        std::vector<cv::Point> current = MovedCorner(2, {0, 200});
        SmoothCorners(kLast, current, 138, nCount);
        EXPECT_EQ(current[2], kLast[2]);
        // Steady frames between jumps leave the count alone.
        std::vector<cv::Point> steady = kLast;
        if (nFrame < 5)
            SmoothCorners(kLast, steady, 138, nCount);
    }
    EXPECT_EQ(nCount, 5);
    std::vector<cv::Point> sixth = MovedCorner(2, {0, 200});
    // With the count at 5, the sixth jump is accepted and the count restarts at 0, so the seventh
    // jump is put back again.
    SmoothCorners(kLast, sixth, 138, nCount);
    EXPECT_EQ(sixth[2], cv::Point(250, 550));
    EXPECT_EQ(nCount, 0);
    std::vector<cv::Point> seventh = MovedCorner(2, {0, 200});
    SmoothCorners(kLast, seventh, 138, nCount);
    EXPECT_EQ(seventh[2], kLast[2]);
}

TEST(SmoothingTest, NothingHappensWithoutFourPointsOnBothSides)
{
    std::atomic<int32_t> nCount{0};
    std::vector<cv::Point> current = MovedCorner(0, {300, 300});
    // When either side lacks four points, the corners and the count stay untouched.
    SmoothCorners({}, current, 138, nCount);
    EXPECT_EQ(current, MovedCorner(0, {300, 300}));
    std::vector<cv::Point> empty;
    SmoothCorners(kLast, empty, 138, nCount);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(nCount, 0);
}

TEST(SmoothingTest, IncIfGreater)
{
    struct SCase
    {
        int32_t a, b;
        bool bResult;
        int32_t nCount;
    };
    // incIfGreater returns true for a >= b but raises the counter only when a > b. Called without
    // a counter, the test expects false in all three cases.
    for (const SCase& c : {SCase{5, 3, true, 1}, SCase{3, 3, true, 0}, SCase{2, 3, false, 0}})
    {
        int32_t nCounter = 0;
        EXPECT_EQ(incIfGreater(c.a, c.b, &nCounter), c.bResult);
        EXPECT_EQ(nCounter, c.nCount);
        EXPECT_FALSE(incIfGreater(c.a, c.b));
    }
}
