/*
 * Tests the page-candidate checks on corner sets in a 312 by 416 frame, and the choice among
 * several candidates. Candidate fills a PolygonData from four corners and lets FillPolygonData
 * judge it. The test then reads accepted, the area, the angles and the lengths. The tables put
 * cases on both sides of each limit, so moving a threshold by one step flips an expectation.
 * IndexOfBestCandidate takes parallel lists of areas and line supports and returns the winner's
 * index in list order.
 */
#include "core/detection/PolygonData.h"

#include "core/detection/DocumentDetector.h"
#include "core/detection/PolygonRanking.h"

#include <gtest/gtest.h>

namespace
{
// Builds one candidate in the order the checks need: the corners first, then the frame size, then
// FillPolygonData.
PolygonData Candidate(std::vector<cv::Point> points)
{
    DocumentDetector detector; // assigns the static parameters
    PolygonData polygon;
    polygon.points = std::move(points);
    polygon.width = 312;
    polygon.height = 416;
    polygon.FillPolygonData();
    return polygon;
}
} // namespace

TEST(PolygonDataTest, ShapeTestsAcceptOnlyPlausiblePages)
{
    struct SCase
    {
        const char* sName;
        std::vector<cv::Point> points;
        bool bAccepted;
    };
    // Corners run top-left, top-right, bottom-right, bottom-left; the same rectangle given in
    // reverse order is refused. With a top edge of 200, a bottom edge of 99 fails and one of 100
    // passes.
    const SCase cases[] = {
        {"upright page", {{50, 40}, {260, 40}, {260, 380}, {50, 380}}, true},
        {"same corners counter-clockwise", {{50, 40}, {50, 380}, {260, 380}, {260, 40}}, false},
        {"bottom edge 99 under top edge 200", {{56, 60}, {256, 60}, {205, 360}, {106, 360}}, false},
        {"bottom edge 100 under top edge 200", {{56, 60}, {256, 60}, {206, 360}, {106, 360}}, true},
        {"bottom edge three times the top edge", {{200, 0}, {300, 0}, {400, 700}, {100, 700}}, true},
        {"tilted by 4.9 degrees", {{50, 50}, {250, 67}, {226, 349}, {26, 332}}, true},
        {"tilted by 6 degrees", {{50, 50}, {250, 71}, {220, 356}, {20, 335}}, false},
        {"left edge 80, right edge 86 degrees", {{100, 50}, {300, 50}, {321, 350}, {48, 350}}, false},
        {"left edge 80, right edge 85 degrees", {{100, 50}, {300, 50}, {326, 350}, {48, 350}}, true},
        {"area 19468.5", {{50, 50}, {180, 50}, {180, 201}, {53, 202}}, false},
        {"area 19469", {{50, 50}, {173, 50}, {175, 206}, {50, 208}}, true},
        {"two corners in one place", {{50, 40}, {50, 40}, {260, 380}, {50, 380}}, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sName);
        const PolygonData polygon = Candidate(c.points);
        EXPECT_EQ(polygon.accepted, c.bAccepted);
        if (polygon.accepted)
        {
            // For every accepted candidate, the stored top-bottom difference must equal the
            // absolute difference of the two angles, whatever their signs.
            EXPECT_EQ(polygon.angleDiffTopBottom, std::abs(polygon.angleTop - polygon.angleBottom));
        }
    }
}

// The reversed rectangle gives a negative area. The angles keep 100, the value they have when
// unmeasured, while the edge lengths are already filled. So the lengths are measured before the
// area test and the angles after it.
TEST(PolygonDataTest, FailedAreaTestLeavesAnglesUnmeasured)
{
    const PolygonData polygon = Candidate({{50, 40}, {50, 380}, {260, 380}, {260, 40}});
    EXPECT_LT(polygon.area, 0);
    EXPECT_EQ(polygon.angleTop, 100);
    EXPECT_EQ(polygon.angleLeft, 100);
    EXPECT_GT(polygon.lenTop, 0);
}

// 210 by 297 has the A4 side ratio, and 170 by 110 that of an 85 by 55 card. An exact match gives
// a likeness near 0, and each shape fails the other's test.
TEST(PolygonDataTest, RatioTestsRecogniseSheetAndCard)
{
    PolygonData sheet = Candidate({{0, 0}, {210, 0}, {210, 297}, {0, 297}});
    EXPECT_TRUE(sheet.CheckIfDinA4());
    EXPECT_FALSE(sheet.CheckIfVisitenkarte());
    EXPECT_NEAR(sheet.CheckDinA4Likeness(), 0, 0.01);

    PolygonData card = Candidate({{0, 0}, {170, 0}, {170, 110}, {0, 110}});
    EXPECT_TRUE(card.CheckIfVisitenkarte());
    EXPECT_FALSE(card.CheckIfDinA4());
    EXPECT_NEAR(card.CheckVisitenkarteLikeness(), 0, 0.01);
}

TEST(PolygonRankingTest, LargerCandidateWinsUnlessItsLinesAreMuchWeaker)
{
    // A: area 60000, support 100000; B: area 50000.
    struct SCase
    {
        int32_t nSupportB;
        bool bAFirst;
        size_t nExpected;
    };
    // At 115000 for B, A's 100000 is 13 % lower (100000 / 115000 = 0.87); at 110000 it is 9 %
    // lower (0.91). nExpected counts in list order, so A is 0 when listed first and 1 when listed
    // second.
    const SCase cases[] = {
        {115000, true, 0},  // A is 13 % weaker: neither beats the other, the first stays
        {115000, false, 0}, // the same with B first
        {110000, true, 0},  // A is 9 % weaker and larger: A wins in either order
        {110000, false, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.nSupportB << (c.bAFirst ? " A first" : " B first"));
        const std::vector<double> areas = c.bAFirst ? std::vector<double>{60000, 50000} : std::vector<double>{50000, 60000};
        const std::vector<int32_t> supports =
            c.bAFirst ? std::vector<int32_t>{100000, c.nSupportB} : std::vector<int32_t>{c.nSupportB, 100000};
        EXPECT_EQ(IndexOfBestCandidate(areas, supports), c.nExpected);
    }
}

// Candidate 1 doubles 0's area at the same support. Candidate 2 is larger again but has half of
// 1's support. Candidate 3 is larger still and only 5 % below 1000, so the answer is 3.
TEST(PolygonRankingTest, ChainMovesToLargestWellSupportedCandidate)
{
    // 0 is beaten by 1, 1 by 3; 2 is larger than 1 but much weaker.
    EXPECT_EQ(IndexOfBestCandidate({10000, 20000, 30000, 40000}, {1000, 1000, 500, 950}), 3u);
}
