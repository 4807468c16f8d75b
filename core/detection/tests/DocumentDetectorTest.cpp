/*
 * Tests of DocumentDetector that feed hand-drawn model maps in place of a model run.
 * TEST_SetModelOutput installs a 256 x 256 float map, and DetectDocument is then called on a plain
 * camera image whose size only picks the portrait or landscape work frame. The returned corners
 * are compared with the drawn corners scaled into that frame. The live-frame tests skip the map
 * and call TEST_DetectOnWorkImage on 8-bit work images, running two frames on one detector so the
 * second is judged against the first. Each case builds a fresh detector because corner smoothing
 * carries state from call to call.
 */
#include "core/detection/DocumentDetector.h"

#include "core/detection/tests/DrawnMaps.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace
{
// Page corners in map pixels, top-left then clockwise, as drawn::Outline expects; in the portrait
// frame (x times 312/256, y times 416/256) the top-left (50, 40) becomes (61, 65).
const std::vector<cv::Point> kDrawnPageCorners{{50, 40}, {200, 40}, {200, 220}, {50, 220}};

// The map replaces the model's output, so the camera image's pixels are never read and imageSize
// only sets the work frame's orientation. bStillImage defaults to true, which the live-frame tests
// below show turns off corner smoothing.
PolygonData DetectOnMap(DocumentDetector& detector, const cv::Mat& map, cv::Size imageSize, bool bStillImage = true)
{
    detector.TEST_SetModelOutput(map);
    return detector.DetectDocument(drawn::Camera(imageSize), bStillImage);
}

// The result every no-page case must give: no corners, not accepted, zero area, and angleTop at
// 100.
void ExpectEmpty(const PolygonData& result)
{
    EXPECT_TRUE(result.points.empty());
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.area, 0);
    EXPECT_EQ(result.angleTop, 100);
}
} // namespace

TEST(DocumentDetectorTest, FindsCleanOutlineInPortraitFrame)
{
    DocumentDetector detector;
    const PolygonData result = DetectOnMap(detector, drawn::Outline(kDrawnPageCorners), cv::Size(1080, 1920));
    EXPECT_TRUE(result.accepted);
    // A 1080 x 1920 image is taller than wide, so the work image is the 312 x 416 portrait frame.
    // ExpectCornersNear then allows up to 4 px per coordinate for each corner.
    EXPECT_EQ(detector.WorkImage().size(), drawn::kPortraitFrame);
    drawn::ExpectCornersNear(result.points, drawn::ToFrame(kDrawnPageCorners, drawn::kPortraitFrame), 4);
}

TEST(DocumentDetectorTest, WorkFrameFollowsImageOrientation)
{
    struct SCase
    {
        cv::Size image;
        cv::Size frame;
    };
    // A square image counts as portrait; one more column than rows makes it landscape.
    for (const SCase& c : {SCase{{500, 500}, drawn::kPortraitFrame}, SCase{{501, 500}, drawn::kLandscapeFrame},
                           SCase{{480, 640}, drawn::kPortraitFrame}})
    {
        SCOPED_TRACE(testing::Message() << c.image);
        DocumentDetector detector;
        const PolygonData result = DetectOnMap(detector, drawn::Outline(kDrawnPageCorners), c.image);
        // (480, 640) is 480 wide and 640 high, so it stays portrait like the square case, and the
        // corners scale by that frame.
        EXPECT_EQ(detector.WorkImage().size(), c.frame);
        drawn::ExpectCornersNear(result.points, drawn::ToFrame(kDrawnPageCorners, c.frame), 4);
    }
}

TEST(DocumentDetectorTest, FindsPageCentredInLandscapeFrame)
{
    // A portrait sheet photographed in a landscape frame, and a sheet lying sideways.
    for (const std::vector<cv::Point>& page :
         {std::vector<cv::Point>{{78, 25}, {178, 25}, {178, 231}, {78, 231}},
          std::vector<cv::Point>{{40, 60}, {216, 60}, {216, 196}, {40, 196}}})
    {
        DocumentDetector detector;
        // 1920 x 1080 gives the landscape frame, so x scales by 416/256 and y by 312/256; the
        // first page's top-left (78, 25) becomes (127, 30).
        const PolygonData result = DetectOnMap(detector, drawn::Outline(page), cv::Size(1920, 1080));
        EXPECT_TRUE(result.accepted);
        drawn::ExpectCornersNear(result.points, drawn::ToFrame(page, drawn::kLandscapeFrame), 4);
    }
}

// Pages of a landscape frame that lie wholly on one side of the portrait centre (156, 208) but
// around the landscape frame's own centre (208, 156): right of x = 156, above y = 208, and both.
// In map pixels (x 1.625 and y 1.219 to the landscape work frame) the frame's centre is (128, 128).
const std::vector<std::vector<cv::Point>> kOffCentreLandscapePages{
    {{100, 30}, {240, 30}, {240, 225}, {100, 225}},
    {{30, 20}, {226, 20}, {226, 160}, {30, 160}},
    {{100, 20}, {240, 20}, {240, 165}, {100, 165}},
};

TEST(DocumentDetectorTest, FindsPagesAwayFromPortraitCentreInLandscapeFrame)
{
    for (const std::vector<cv::Point>& page : kOffCentreLandscapePages)
    {
        SCOPED_TRACE(testing::Message() << "page from " << page[0] << " to " << page[2]);
        DocumentDetector detector;
        const PolygonData result = DetectOnMap(detector, drawn::Outline(page), cv::Size(1920, 1080));
        EXPECT_TRUE(result.accepted);
        // The result's width and height are expected to be the 416 x 312 work frame the corners
        // are given in, not the 1920 x 1080 camera size.
        EXPECT_EQ(result.width, drawn::kLandscapeFrame.width);
        EXPECT_EQ(result.height, drawn::kLandscapeFrame.height);
        drawn::ExpectCornersNear(result.points, drawn::ToFrame(page, drawn::kLandscapeFrame), 4);
    }
}

TEST(DocumentDetectorTest, PortraitFrameKeepsItsCentre)
{
    struct SCase
    {
        std::vector<cv::Point> page;
        bool bFound;
    };
    // The portrait centre (156, 208) lies at map (128, 128): a page around it is found, a page
    // wholly right of it is not, as before.
    for (const SCase& c : {SCase{{{60, 30}, {200, 30}, {200, 225}, {60, 225}}, true},
                           SCase{{{140, 30}, {240, 30}, {240, 225}, {140, 225}}, false}})
    {
        SCOPED_TRACE(testing::Message() << "page from " << c.page[0] << " to " << c.page[2]);
        DocumentDetector detector;
        const PolygonData result = DetectOnMap(detector, drawn::Outline(c.page), cv::Size(1080, 1920));
        // The second page starts at map x 140, which is frame x 171 (140 x 1.21875 = 170.6), right
        // of the centre's 156, so it is expected to be rejected.
        EXPECT_EQ(result.accepted, c.bFound);
        // Corners are only compared when a page is expected; a rejected result is checked only
        // through accepted.
        if (c.bFound)
        {
            EXPECT_EQ(result.height, drawn::kPortraitFrame.height);
            drawn::ExpectCornersNear(result.points, drawn::ToFrame(c.page, drawn::kPortraitFrame), 4);
        }
    }
}

TEST(DocumentDetectorTest, LandscapeLiveFramesKeepSmoothingLimit)
{
    // A corner of a landscape frame that moves 138 px stays; one that moves 139 px is put back.
    cv::Mat page = cv::Mat::zeros(drawn::kLandscapeFrame, CV_8U);
    // Drawn straight into an 8-bit landscape work image at 255, so corners are in work-frame
    // pixels and need no map scaling.
    cv::polylines(page, std::vector<cv::Point>{{60, 40}, {250, 40}, {250, 250}, {60, 250}}, true, cv::Scalar(255), 2);
    for (int nMove : {138, 139})
    {
        SCOPED_TRACE(nMove);
        cv::Mat moved = cv::Mat::zeros(drawn::kLandscapeFrame, CV_8U);
        cv::polylines(moved, std::vector<cv::Point>{{60, 40}, {250 + nMove, 40}, {250 + nMove, 250}, {60, 250}}, true,
                      cv::Scalar(255), 2);
        DocumentDetector detector;
        // false marks a live frame, so this detector keeps the first result to smooth the second
        // against.
        const PolygonData first = detector.TEST_DetectOnWorkImage(page, false);
        ASSERT_TRUE(first.accepted);
        const PolygonData second = detector.TEST_DetectOnWorkImage(moved, false);
        ASSERT_TRUE(second.accepted);
        // Corner 1 is top-right. The split between 138 and 139 matches a third of 416 (138.67), so
        // the landscape frame keeps the portrait limit and not a third of its own 312-px height
        // (104). Below the limit the corner follows the move exactly, and above it the first
        // frame's corner is kept.
        const cv::Point expected = nMove > 138 ? first.points[1] : first.points[1] + cv::Point(nMove, 0);
        EXPECT_EQ(second.points[1], expected);
    }
}

TEST(DocumentDetectorTest, IgnoresClutterLinesInsideAndOutsideThePage)
{
    cv::Mat map = drawn::Outline(kDrawnPageCorners);
    // Text lines inside the page and a table edge beside it.
    for (int y = 70; y < 200; y += 20)
        cv::line(map, cv::Point(70, y), cv::Point(150, y), cv::Scalar(1.0), 2);
    // A vertical stroke at map x 225, right of the page's edge at 200, reaching from y 10 past the
    // top edge at y 40.
    cv::line(map, cv::Point(225, 10), cv::Point(225, 80), cv::Scalar(1.0), 2);
    DocumentDetector detector;
    const PolygonData result = DetectOnMap(detector, map, cv::Size(1080, 1920));
    EXPECT_TRUE(result.accepted);
    drawn::ExpectCornersNear(result.points, drawn::ToFrame(kDrawnPageCorners, drawn::kPortraitFrame), 4);
}

TEST(DocumentDetectorTest, PrefersLargerPageOverInnerRectangle)
{
    cv::Mat map = drawn::Outline(kDrawnPageCorners);
    // The inner rectangle is drawn into the same map. Only the corners are checked, and they must
    // be the outer page's.
    drawn::Outline({{80, 80}, {170, 80}, {170, 180}, {80, 180}}, 2, map);
    DocumentDetector detector;
    const PolygonData result = DetectOnMap(detector, map, cv::Size(1080, 1920));
    drawn::ExpectCornersNear(result.points, drawn::ToFrame(kDrawnPageCorners, drawn::kPortraitFrame), 4);
}

TEST(DocumentDetectorTest, ReturnsEmptyResultWithoutPage)
{
    struct SCase
    {
        const char* sName;
        cv::Mat map;
    };
    // The too-small page is 30 x 40 map pixels, about 37 x 65 in the portrait frame.
    const SCase cases[] = {
        {"blank map", drawn::EmptyMap()},
        // The erased border band takes an outline drawn along the frame with it.
        {"outline on the frame border", drawn::Outline({{1, 1}, {254, 1}, {254, 254}, {1, 254}}, 3)},
        {"too small", drawn::Outline({{110, 110}, {140, 110}, {140, 150}, {110, 150}})},
        {"only two sides", [] {
             // Only the top and left edges meet at one corner, so there are no right or bottom
             // sides to close a quadrilateral.
             cv::Mat map = drawn::EmptyMap();
             cv::line(map, cv::Point(50, 40), cv::Point(200, 40), cv::Scalar(1.0), 2);
             cv::line(map, cv::Point(50, 40), cv::Point(50, 220), cv::Scalar(1.0), 2);
             return map;
         }()},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sName);
        DocumentDetector detector;
        ExpectEmpty(DetectOnMap(detector, c.map, cv::Size(1080, 1920)));
    }
}

TEST(DocumentDetectorTest, RelaxesVerticalThresholdForFaintSides)
{
    // Side edges at 60 % strength fall below the first vertical threshold but pass a relaxed one.
    cv::Mat map = drawn::EmptyMap();
    cv::line(map, kDrawnPageCorners[0], kDrawnPageCorners[1], cv::Scalar(1.0), 2);
    cv::line(map, kDrawnPageCorners[3], kDrawnPageCorners[2], cv::Scalar(1.0), 2);
    // Corners 0 to 3 and 1 to 2 are the left and right sides, drawn at 0.6; the top and bottom
    // stay at full strength 1.0.
    cv::line(map, kDrawnPageCorners[0], kDrawnPageCorners[3], cv::Scalar(0.6), 2);
    cv::line(map, kDrawnPageCorners[1], kDrawnPageCorners[2], cv::Scalar(0.6), 2);
    DocumentDetector detector;
    const PolygonData result = DetectOnMap(detector, map, cv::Size(1080, 1920));
    EXPECT_TRUE(result.accepted);
    drawn::ExpectCornersNear(result.points, drawn::ToFrame(kDrawnPageCorners, drawn::kPortraitFrame), 4);
    EXPECT_FALSE(detector.HorizontalLines().empty());
}

TEST(DocumentDetectorTest, OneChannelImageThrows)
{
    DocumentDetector detector;
    detector.TEST_SetModelOutput(drawn::Outline(kDrawnPageCorners));
    // Even with a test map in place, a one-channel or empty image throws, so the image type is
    // checked whether or not a model runs.
    EXPECT_THROW(detector.DetectDocument(cv::Mat(480, 640, CV_8UC1, cv::Scalar(0)), true), cv::Exception);
    EXPECT_THROW(detector.DetectDocument(cv::Mat(), true), cv::Exception);
}

TEST(DocumentDetectorTest, FourChannelImageIsAccepted)
{
    DocumentDetector detector;
    detector.TEST_SetModelOutput(drawn::Outline(kDrawnPageCorners));
    // cv::Mat takes rows first, so this image is 480 wide and 640 high, which is portrait; four
    // channels pass where one channel throws.
    const PolygonData result = detector.DetectDocument(cv::Mat(640, 480, CV_8UC4, cv::Scalar(1, 2, 3, 255)), true);
    EXPECT_TRUE(result.accepted);
}

cv::Mat WorkOutline(const std::vector<cv::Point>& corners)
{
    // Like the landscape case above, the outline is drawn at 255 straight into a portrait work
    // image for TEST_DetectOnWorkImage.
    cv::Mat work = cv::Mat::zeros(drawn::kPortraitFrame, CV_8U);
    cv::polylines(work, corners, true, cv::Scalar(255), 2);
    return work;
}

TEST(DocumentDetectorTest, LiveFramesPutBackJumpedCornersOnly)
{
    const cv::Mat page = WorkOutline({{40, 40}, {260, 40}, {260, 250}, {40, 250}});
    // The bottom edge moves down by 150 px, more than a third of the work height.
    const cv::Mat jumped = WorkOutline({{40, 40}, {260, 40}, {260, 400}, {40, 400}});

    DocumentDetector live;
    const PolygonData first = live.TEST_DetectOnWorkImage(page, false);
    ASSERT_TRUE(first.accepted);
    const PolygonData smoothed = live.TEST_DetectOnWorkImage(jumped, false);
    ASSERT_TRUE(smoothed.accepted);
    EXPECT_EQ(smoothed.points[0], first.points[0]);
    EXPECT_EQ(smoothed.points[2], first.points[2]);
    EXPECT_EQ(smoothed.points[3], first.points[3]);

    DocumentDetector still;
    still.TEST_DetectOnWorkImage(page, true);
    const PolygonData unsmoothed = still.TEST_DetectOnWorkImage(jumped, true);
    // Still frames stand alone, so the bottom-right corner follows the edge to near y 400 instead
    // of being put back.
    EXPECT_GT(unsmoothed.points[2].y, 350);
}

TEST(DocumentDetectorTest, FrameWithoutPageEndsSmoothing)
{
    const cv::Mat near = WorkOutline({{40, 40}, {260, 40}, {260, 250}, {40, 250}});
    const cv::Mat far = WorkOutline({{40, 40}, {290, 40}, {290, 400}, {40, 400}});

    DocumentDetector detector;
    const PolygonData first = detector.TEST_DetectOnWorkImage(near, false);
    ASSERT_TRUE(first.accepted);
    // A live frame with no page gives no corners, and the next live frame is then not smoothed
    // against the first. The far page's bottom edge, 150 px lower, is expected to be kept.
    EXPECT_TRUE(detector.TEST_DetectOnWorkImage(cv::Mat::zeros(drawn::kPortraitFrame, CV_8U), false).points.empty());
    const PolygonData after = detector.TEST_DetectOnWorkImage(far, false);
    ASSERT_TRUE(after.accepted);
    EXPECT_GT(after.points[2].y, 390);
}
