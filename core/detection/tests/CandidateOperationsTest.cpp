/*
 * Tests DocumentDetector's candidate helpers: reaching a nearby candidate, ordering points by
 * distance from the centre, moving a quadrilateral onto a filled region, and filling the quadrants
 * in one search pass.
 */
#include "core/detection/DocumentDetector.h"

#include "core/detection/tests/DrawnMaps.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

TEST(CandidateOperationsTest, ClosestTakesNearestCandidateWithinReach)
{
    cv::Point out;
    // The two candidates lie 30 and 31 px away, beyond reach; an empty candidate list gives false
    // too.
    EXPECT_FALSE(DocumentDetector::closest({{130.f, 100.f}, {100.f, 131.f}}, {100, 100}, out));
    EXPECT_FALSE(DocumentDetector::closest({}, {100, 100}, out));

    // Candidates are rounded first (120.5 to the even 120): two at 20 px, the later one wins; 129.6
    // rounds to 130, out of reach.
    ASSERT_TRUE(DocumentDetector::closest({{120.5f, 100.f}, {100.f, 80.4f}, {129.6f, 100.f}}, {100, 100}, out));
    // Both nearest candidates lie 20 px away after rounding; out is the midpoint between the
    // reference and the winning (100, 80).
    EXPECT_EQ(out, cv::Point(100, 90));
    ASSERT_TRUE(DocumentDetector::closest({{100.f, 77.f}}, {100, 100}, out));
    EXPECT_EQ(out, cv::Point(100, 88)); // (100 + 77) / 2 truncated
}

TEST(CandidateOperationsTest, SortPointsOrdersByDistanceFromTheCentre)
{
    const cv::Point c = DocumentDetector::centerPoint;
    std::vector<cv::Point> points = {c + cv::Point(0, 90), c + cv::Point(-5, 0), c + cv::Point(30, 40),
                                     c + cv::Point(0, -50), c};
    DocumentDetector::sortPoints(points);
    const std::vector<cv::Point> expected = {c, c + cv::Point(-5, 0), c + cv::Point(30, 40), c + cv::Point(0, -50),
                                             c + cv::Point(0, 90)};
    EXPECT_EQ(points, expected); // 50 and 50: the earlier stays first
}

TEST(CandidateOperationsTest, InnerPolygonMovesCornersTowardsImageCorners)
{
    cv::Mat image = cv::Mat::zeros(drawn::kPortraitFrame, CV_8U);
    cv::rectangle(image, cv::Rect(cv::Point(60, 50), cv::Point(250, 360)), cv::Scalar(255), cv::FILLED);
    DocumentDetector detector;
    PolygonData polygon;
    // Each corner lies 10 px outside the filled rectangle; the expected corners lie halfway, 5 px
    // inside the given ones.
    polygon.points = {{50, 40}, {260, 40}, {260, 370}, {50, 370}};
    ASSERT_TRUE(detector.InnerPolygon(image, polygon));
    drawn::ExpectCornersNear(polygon.points, {{55, 45}, {255, 45}, {255, 365}, {55, 365}}, 2);
    EXPECT_TRUE(polygon.accepted);

    PolygonData far;
    far.points = {{10, 10}, {300, 10}, {300, 410}, {10, 410}};
    const PolygonData before = far;
    // A polygon far outside the region fails and keeps its corners.
    EXPECT_FALSE(detector.InnerPolygon(image, far));
    EXPECT_EQ(far.points, before.points);
    cv::Mat colour;
    cv::cvtColor(image, colour, cv::COLOR_GRAY2BGR);
    // A three-channel image is refused.
    EXPECT_FALSE(detector.InnerPolygon(colour, polygon));
}

TEST(CandidateOperationsTest, OnePassSearchFillsQuadrantsOfAnOutline)
{
    cv::Mat work = cv::Mat::zeros(drawn::kPortraitFrame, CV_8U);
    cv::polylines(work, std::vector<cv::Point>{{40, 40}, {270, 40}, {270, 380}, {40, 380}}, true, cv::Scalar(255), 2);
    DocumentDetector detector;
    ASSERT_TRUE(detector.GetLocalExtr(work, FastHoughAccumulator(work, eAllDirections), 40000, 20));
    // One pass leaves every record's support at 0, and a blank image returns false.
    for (const LUTLines& record : detector.Intersections().lut)
        EXPECT_EQ(record.support, 0);
    EXPECT_FALSE(detector.GetLocalExtr(cv::Mat::zeros(drawn::kPortraitFrame, CV_8U),
                                       FastHoughAccumulator(cv::Mat::zeros(drawn::kPortraitFrame, CV_8U), eAllDirections),
                                       1, 20));
}
