#include "core/detection/HoughLineSearch.h"
#include "core/detection/Intersections.h"
#include "core/detection/LineGrouping.h"
#include "core/detection/NearPointGrid.h"
#include "core/detection/PointExtensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

TEST(PointExtensionsTest, IntersectionInsideFrame)
{
    cv::Point out(-7, -7);
    // Parallel lines leave out alone.
    EXPECT_FALSE(PointExtensions::GetIntersectionPoint({0, 0}, {0, 10}, {5, 0}, {5, 10}, out, 100, 100));
    EXPECT_EQ(out, cv::Point(-7, -7));

    struct SCase
    {
        cv::Point p1, p2, p3, p4;
        cv::Point expected;
        bool bInside;
    };
    const SCase cases[] = {
        {{0, 0}, {0, 10}, {-5, 0}, {5, 0}, {0, 0}, true},       // the origin counts as inside
        {{100, 0}, {100, 10}, {0, 5}, {10, 5}, {100, 5}, false}, // x = width is outside
        {{3, 0}, {3, 10}, {0, 100}, {10, 100}, {3, 100}, false}, // y = height is outside
        {{0, 0}, {5, 10}, {0, 5}, {10, 5}, {2, 5}, true},        // 2.5 rounds to the even 2
        {{0, 0}, {7, 10}, {0, 5}, {10, 5}, {4, 5}, true},        // 3.5 rounds to the even 4
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.expected);
        cv::Point point;
        EXPECT_EQ(PointExtensions::GetIntersectionPoint(c.p1, c.p2, c.p3, c.p4, point, 100, 100), c.bInside);
        EXPECT_EQ(point, c.expected);
    }
}

TEST(PointExtensionsTest, VerticalTestDependsOnPointOrder)
{
    EXPECT_TRUE(PointExtensions::LineIsVertical({10, 100}, {12, 0}));
    EXPECT_FALSE(PointExtensions::LineIsVertical({12, 0}, {10, 100}));
    EXPECT_DOUBLE_EQ(PointExtensions::CalcAngle({0, 0}, {0, 10}, {0, 0}, {10, 0}), 90);
    EXPECT_TRUE(std::isnan(PointExtensions::CalcAngle({0, 0}, {0, 0}, {0, 0}, {10, 0})));
}

TEST(HoughLineSearchTest, PlateausGiveNoCandidate)
{
    cv::Mat accumulator(6, 6, CV_32S, cv::Scalar(50));
    EXPECT_TRUE(FindLineCandidates(accumulator, 10, 10).empty());
    // One lower position makes its equal neighbours maxima; the rest of the plateau stays flat.
    accumulator.at<int32_t>(5, 5) = 40;
    const std::vector<LineCandidate> candidates = FindLineCandidates(accumulator, 10, 10);
    ASSERT_EQ(candidates.size(), 3u);
    EXPECT_EQ(candidates[0].position, cv::Point(4, 4));
    EXPECT_TRUE(FindLineCandidates(accumulator, 51, 10).empty());
}

TEST(HoughLineSearchTest, EqualValuesKeepScanOrderAlsoWhenCut)
{
    // Isolated maxima, some on the border, of two values; listed in scan order.
    cv::Mat accumulator = cv::Mat::zeros(7, 7, CV_32S);
    const struct
    {
        cv::Point position;
        int32_t value;
    } peaks[] = {{{0, 0}, 20}, {{6, 0}, 30}, {{2, 2}, 30}, {{4, 2}, 20}, {{0, 4}, 20}, {{2, 6}, 20}, {{6, 6}, 30}};
    for (const auto& peak : peaks)
        accumulator.at<int32_t>(peak.position) = peak.value;
    const std::vector<cv::Point> expected{{6, 0}, {2, 2}, {6, 6}, {0, 0}, {4, 2}, {0, 4}, {2, 6}};
    for (size_t nKeep : {size_t(2), size_t(5), size_t(100)})
    {
        SCOPED_TRACE(nKeep);
        const std::vector<LineCandidate> candidates = FindLineCandidates(accumulator, 1, nKeep);
        ASSERT_EQ(candidates.size(), std::min(nKeep, expected.size()));
        for (size_t i = 0; i < candidates.size(); ++i)
            EXPECT_EQ(candidates[i].position, expected[i]) << i;
    }
}

TEST(HoughLineSearchTest, RanksStrongestFirstAndKeepsOnlyTheFirstMaxima)
{
    // Isolated maxima on every other position of every other row: far more than the cap.
    cv::Mat accumulator = cv::Mat::zeros(200, 200, CV_32S);
    for (int r = 0; r < 200; r += 2)
        for (int c = 0; c < 200; c += 2)
            accumulator.at<int32_t>(r, c) = 100 + r * 200 + c;
    const std::vector<LineCandidate> all = FindLineCandidates(accumulator, 1, 100000);
    ASSERT_EQ(all.size(), kMaxLineCandidates + 1);
    // Candidates after the cap in scan order are never ranked, however strong.
    EXPECT_EQ(all.front().position, cv::Point(0, 100));
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end(), rel));
    EXPECT_EQ(FindLineCandidates(accumulator, 1, 3).size(), 3u);
}

TEST(IntersectionsTest, DropsNearDuplicatesAndSplitsAroundCentre)
{
    const cv::Point centre(156, 208);
    const auto vertical = [](int x, int32_t value) { return SValuedLine{{x, 0, x, 400}, value}; };
    const auto horizontal = [](int y, int32_t value) { return SValuedLine{{0, y, 300, y}, value}; };
    SIntersectionSet set;
    // x = 156 lies left of the centre, y = 208 above it; 166/218 is 10 px away in both and dropped,
    // 167 is 11 px away in x and kept.
    const bool bAll = CollectIntersections({vertical(156, 1), vertical(166, 2), vertical(167, 3), vertical(250, 4)},
                                           {horizontal(208, 10), horizontal(218, 20), horizontal(300, 30)},
                                           cv::Size(312, 416), centre, set);
    EXPECT_TRUE(bAll);
    EXPECT_EQ(set.topLeft, std::vector<cv::Point>({{156, 208}}));
    EXPECT_EQ(set.bottomLeft, std::vector<cv::Point>({{156, 300}}));
    EXPECT_NE(std::find(set.topRight.begin(), set.topRight.end(), cv::Point(167, 208)), set.topRight.end());
    EXPECT_EQ(set.getIpOriginData({166, 218}).support, 0);
    EXPECT_EQ(set.getIpOriginData({167, 218}).support, 0); // near (167, 208): dropped
    const LUTLines record = set.getIpOriginData({250, 300});
    EXPECT_EQ(record.support, 34);
    EXPECT_EQ(record.verticalLine, LineSegment(250, 0, 250, 400));
}

namespace
{
// The duplicate rule read plainly: within 10 px of an accepted point in both coordinates.
bool NearAnyOf(cv::Point point, const std::vector<cv::Point>& accepted)
{
    return std::any_of(accepted.begin(), accepted.end(), [&](cv::Point other) {
        return std::abs(other.x - point.x) <= 10 && std::abs(other.y - point.y) <= 10;
    });
}
} // namespace

TEST(IntersectionsTest, GridFindsTheSameNearPointsAsTheFullSearch)
{
    // Points around and outside the frame, many in shared cells: the grid must agree with a
    // search through every point, at cell borders too.
    const cv::Size frame(312, 416);
    CNearPointGrid grid(frame, 10);
    std::vector<cv::Point> added;
    cv::RNG rng(7);
    for (int i = 0; i < 3000; ++i)
    {
        const cv::Point point(rng.uniform(-25, frame.width + 25), rng.uniform(-25, frame.height + 25));
        ASSERT_EQ(grid.HasPointNear(point), NearAnyOf(point, added)) << point;
        if (i % 3 == 0 || !grid.HasPointNear(point))
        {
            grid.Add(point);
            added.push_back(point);
        }
    }
}

TEST(LineGroupingTest, KeepsOneLinePerGroupOfNeighbours)
{
    const std::vector<LineSegment> lines{{0, 0, 0, 100}, {5, 0, 5, 100}, {100, 0, 100, 100}};
    const std::vector<int32_t> values{10, 30, 20};
    LineGroups groups;
    LineGroupValues groupValues;
    getSimilarLines(lines, values, groups, groupValues);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], std::vector<size_t>({0, 1}));
    EXPECT_TRUE(markedAsSimilar(groups, 2));
    // Group 0 takes its member at position 0 first, then the stronger line 1.
    EXPECT_EQ(getLinesToKeep(groups, groupValues), std::vector<size_t>({1, 2}));
}
