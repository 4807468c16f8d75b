/*
 * Tests DocumentDetectorBinarySegmentation with drawn probability maps set in place of the model
 * output. The cases cover region corners under portrait and landscape cameras, the 0.5 threshold
 * and a region with one side missing. They also cover the choice of a corner near the centre, two
 * detectors on two threads and the damping of live frames.
 */
#include "core/detection/DocumentDetectorBinarySegmentation.h"

#include "core/detection/tests/DrawnMaps.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <thread>

namespace
{
const std::vector<cv::Point> kPage{{50, 40}, {200, 40}, {200, 220}, {50, 220}};

// Uses a fresh detector per call, so no state from an earlier detection reaches the next; defaults
// to still-image mode and a portrait 1080 x 1920 camera.
PolygonDataBinarySegmentation DetectRegion(const cv::Mat& map, cv::Size imageSize = cv::Size(1080, 1920),
                                           bool bStillImage = true)
{
    DocumentDetectorBinarySegmentation detector;
    detector.TEST_SetModelOutput(map);
    return detector.DetectDocument(drawn::Camera(imageSize), bStillImage);
}
} // namespace

TEST(BinarySegmentationTest, FindsCornersOfPageRegion)
{
    const PolygonDataBinarySegmentation result = DetectRegion(drawn::Region(kPage));
    ASSERT_TRUE(result.accepted);
    drawn::ExpectCornersNear(result.points, drawn::ToFrame(kPage, drawn::kPortraitFrame), 5);
    // The four turning angles of the found rectangle sum to about 360.
    EXPECT_NEAR(result.angleSum, 360, 1);

    // The same map under a landscape camera must land in the landscape frame.
    const PolygonDataBinarySegmentation landscape = DetectRegion(drawn::Region(kPage), cv::Size(1920, 1080));
    ASSERT_TRUE(landscape.accepted);
    drawn::ExpectCornersNear(landscape.points, drawn::ToFrame(kPage, drawn::kLandscapeFrame), 5);
}

TEST(BinarySegmentationTest, FindsRegionsAwayFromPortraitCentreInLandscapeFrame)
{
    // Right of x = 156, above y = 208, and both, around the landscape frame's centre (208, 156).
    for (const std::vector<cv::Point>& page : {std::vector<cv::Point>{{100, 30}, {240, 30}, {240, 225}, {100, 225}},
                                               std::vector<cv::Point>{{30, 20}, {226, 20}, {226, 160}, {30, 160}},
                                               std::vector<cv::Point>{{100, 20}, {240, 20}, {240, 165}, {100, 165}}})
    {
        SCOPED_TRACE(testing::Message() << "page from " << page[0] << " to " << page[2]);
        // Every page contains the landscape centre (208, 156), so each quadrant around it holds
        // one corner.
        const PolygonDataBinarySegmentation result = DetectRegion(drawn::Region(page), cv::Size(1920, 1080));
        ASSERT_TRUE(result.accepted);
        // The candidate frame is transposed for the landscape camera.
        EXPECT_EQ(result.width, drawn::kLandscapeFrame.width);
        drawn::ExpectCornersNear(result.points, drawn::ToFrame(page, drawn::kLandscapeFrame), 5);
    }
}

TEST(BinarySegmentationTest, RegionAtExactlyHalfProbabilityIsBackground)
{
    // A probability of exactly 0.5 counts as background, and 0.51 as page.
    EXPECT_TRUE(DetectRegion(drawn::Region(kPage, 0.5f)).points.empty());
    EXPECT_TRUE(DetectRegion(drawn::Region(kPage, 0.51f)).accepted);
}

TEST(BinarySegmentationTest, RegionWithoutLinesOnOneSideGivesEmptyResult)
{
    // The region lies right of the centre: no vertical line meets the others on the left.
    const PolygonDataBinarySegmentation result = DetectRegion(drawn::Region({{140, 40}, {240, 40}, {240, 220}, {140, 220}}));
    EXPECT_TRUE(result.points.empty());
    EXPECT_FALSE(result.accepted);
    // An empty result keeps the default angleSum.
    EXPECT_EQ(result.angleSum, 0);
}

TEST(BinarySegmentationTest, LaterCornerReplacesOnlyWhenUpToFivePixelsCloser)
{
    const cv::Point centre(156, 208);
    const std::vector<SValuedLine> left{{{60, 0, 60, 400}, 7}};
    const auto horizontal = [](int y, int32_t value) { return SValuedLine{{0, y, 300, y}, value}; };
    struct SCase
    {
        int nLaterY;
        int nChosenY;
    };
    // From (60, 60): y 65 lies 4.2 px closer to the centre, y 66 5.0007 px, y 55 farther away,
    // y 60 at no distance.
    for (const SCase& c : {SCase{65, 65}, SCase{66, 60}, SCase{55, 60}, SCase{60, 60}})
    {
        SCOPED_TRACE(c.nLaterY);
        std::optional<SValuedPoint> corner;
        // (60, 60) on the first horizontal line is the earlier corner. The test expects the later
        // line's corner at (60, nLaterY) to replace it only when it is closer to the centre by at
        // most 5 px.
        ChooseCornerNearCentre(left, {horizontal(60, 1), horizontal(c.nLaterY, 2)}, cv::Size(312, 416), centre, 5,
                               corner);
        ASSERT_TRUE(corner);
        EXPECT_EQ(corner->point, cv::Point(60, c.nChosenY));
        // The value follows the line of the chosen point. At y 60 both lines give the same point,
        // and the earlier one with value 1 stays.
        EXPECT_EQ(corner->value, c.nChosenY == c.nLaterY && c.nLaterY != 60 ? 2 : 1);
    }
}

TEST(BinarySegmentationTest, LiveAndStillInstancesRunOnTwoThreads)
{
    const std::vector<cv::Point> other{{70, 30}, {230, 30}, {230, 240}, {70, 240}};
    // Each thread builds its own detector and writes only its own flag.
    const auto run = [](const std::vector<cv::Point>& page, bool bStillImage, bool& bAllRight) {
        DocumentDetectorBinarySegmentation detector;
        detector.TEST_SetModelOutput(drawn::Region(page));
        const std::vector<cv::Point> expected = drawn::ToFrame(page, drawn::kPortraitFrame);
        for (int i = 0; i < 20; ++i)
        {
            const PolygonDataBinarySegmentation result = detector.DetectDocument(drawn::Camera(cv::Size(480, 640)), bStillImage);
            // Corners are compared only when four were found, but accepted must hold in every
            // round.
            for (size_t c = 0; c < 4 && result.points.size() == 4; ++c)
                bAllRight = bAllRight && cv::norm(result.points[c] - expected[c]) <= 7;
            bAllRight = bAllRight && result.accepted;
        }
    };
    bool bLiveRight = true, bStillRight = true;
    // std::ref lets the thread write the caller's flag; both joins come before the flags are read.
    std::thread live(run, kPage, false, std::ref(bLiveRight));
    std::thread still(run, other, true, std::ref(bStillRight));
    live.join();
    still.join();
    EXPECT_TRUE(bLiveRight);
    EXPECT_TRUE(bStillRight);
}

TEST(BinarySegmentationTest, LiveFramesAreSmoothed)
{
    DocumentDetectorBinarySegmentation detector;
    cv::Mat first = cv::Mat::zeros(drawn::kPortraitFrame, CV_8U);
    cv::polylines(first, std::vector<cv::Point>{{40, 40}, {260, 40}, {260, 250}, {40, 250}}, true, cv::Scalar(255), 1);
    cv::Mat jumped = cv::Mat::zeros(drawn::kPortraitFrame, CV_8U);
    cv::polylines(jumped, std::vector<cv::Point>{{40, 40}, {260, 40}, {260, 400}, {40, 400}}, true, cv::Scalar(255), 1);
    // Detection runs straight on the work images in live mode, so the second call is damped
    // against the first.
    const PolygonDataBinarySegmentation a = detector.TEST_DetectOnWorkImage(first, false);
    ASSERT_TRUE(a.accepted);
    const PolygonDataBinarySegmentation b = detector.TEST_DetectOnWorkImage(jumped, false);
    ASSERT_EQ(b.points.size(), 4u);
    // The bottom edge jumped from y 250 to 400, yet the bottom-right corner must stand where the
    // first frame had it; the unmoved top-left stays as well.
    EXPECT_EQ(b.points[2], a.points[2]);
    EXPECT_EQ(b.points[0], a.points[0]);
}
