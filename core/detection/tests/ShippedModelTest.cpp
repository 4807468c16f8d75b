// The trained model file the library ships, run through the whole detector on drawn camera photos:
// its two outputs have the promised shape and meaning, and the detector finds the page with it.
#include "core/detection/DocumentDetector.h"
#include "core/detection/EdgeModel.h"

#include "core/detection/tests/DrawnMaps.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::string kShippedModel = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";

struct SScene
{
    const char* sName;
    cv::Size size;
    std::vector<cv::Point2f> corners; // top-left, top-right, bottom-right, bottom-left, in image pixels
    cv::Scalar desk;
    cv::Scalar paper;
};

// A sheet with lines of "text" under a perspective warp on a plain desk with a little noise.
cv::Mat Photo(const SScene& scene)
{
    cv::Mat sheet(700, 500, CV_8UC3, scene.paper);
    for (int y = 80; y < 620; y += 22)
        cv::line(sheet, cv::Point(50, y), cv::Point(50 + (y * 37) % 380 + 20, y), cv::Scalar(40, 40, 40), 6);
    cv::rectangle(sheet, cv::Rect(320, 40, 120, 60), cv::Scalar(160, 60, 20), cv::FILLED);

    const std::vector<cv::Point2f> sheetCorners{{0, 0}, {500, 0}, {500, 700}, {0, 700}};
    const cv::Mat warp = cv::getPerspectiveTransform(sheetCorners, scene.corners);
    cv::Mat photo(scene.size, CV_8UC3, scene.desk);
    cv::warpPerspective(sheet, photo, warp, scene.size, cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    cv::Mat noise(scene.size, CV_8UC3);
    cv::randn(noise, cv::Scalar::all(0), cv::Scalar::all(6));
    photo += noise;
    cv::GaussianBlur(photo, photo, cv::Size(3, 3), 0);
    return photo;
}

std::vector<cv::Point> InWorkFrame(const std::vector<cv::Point2f>& corners, cv::Size image)
{
    const cv::Size work = image.width > image.height ? drawn::kLandscapeFrame : drawn::kPortraitFrame;
    std::vector<cv::Point> points;
    for (cv::Point2f p : corners)
        points.emplace_back(cvRound(p.x * work.width / image.width), cvRound(p.y * work.height / image.height));
    return points;
}

// The sheets stay well inside the candidate limits of the detector (edges near upright, each corner
// in its own quadrant), so a miss here is the model's.
const SScene kScenes[] = {
    {"portrait frame, white sheet on a dark desk", cv::Size(480, 640),
     {{92, 70}, {398, 88}, {384, 560}, {70, 548}}, cv::Scalar(40, 55, 70), cv::Scalar(242, 244, 245)},
    {"full-HD landscape frame, tilted sheet on grey cloth", cv::Size(1920, 1080),
     {{640, 120}, {1270, 140}, {1320, 980}, {580, 950}}, cv::Scalar(120, 115, 110), cv::Scalar(235, 240, 245)},
    {"small sheet on a wooden desk", cv::Size(600, 800),
     {{190, 240}, {420, 232}, {430, 560}, {180, 570}}, cv::Scalar(60, 110, 160), cv::Scalar(250, 250, 250)},
};

class ShippedModelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kShippedModel))
            GTEST_SKIP() << "no model file at " << kShippedModel;
    }
};
} // namespace

TEST_F(ShippedModelTest, MapsMarkThePageOutlineAndRegion)
{
    const SScene& scene = kScenes[0];
    const cv::Mat photo = Photo(scene);
    CEdgeModel model;
    cv::Mat edge, region;
    ASSERT_TRUE(model.ComputeMap(kShippedModel, photo, 0, edge));
    ASSERT_TRUE(model.ComputeMap(kShippedModel, photo, 1, region));
    ASSERT_EQ(edge.size(), cv::Size(256, 256));
    ASSERT_EQ(region.size(), cv::Size(256, 256));

    // Map pixels: the page centre, a point of the desk, a point on the left side of the sheet and
    // one on its text.
    const cv::Point centre(128, 128), desk(10, 250), leftSide(43, 128), text(90, 100);
    EXPECT_GT(region.at<float>(centre), 0.9f);
    EXPECT_LT(region.at<float>(desk), 0.1f);
    double dMax = 0;
    cv::minMaxLoc(edge(cv::Rect(leftSide.x - 3, leftSide.y - 2, 7, 5)), nullptr, &dMax);
    EXPECT_GT(dMax, 0.5);
    EXPECT_LT(edge.at<float>(text), 0.2f);
    EXPECT_LT(edge.at<float>(desk), 0.2f);
}

TEST_F(ShippedModelTest, DetectorFindsTheSheet)
{
    for (const SScene& scene : kScenes)
    {
        SCOPED_TRACE(scene.sName);
        DocumentDetector detector;
        detector.m_sModelPath = kShippedModel;
        const PolygonData result = detector.DetectDocument(Photo(scene), true);
        ASSERT_TRUE(result.accepted);
        drawn::ExpectCornersNear(result.points, InWorkFrame(scene.corners, scene.size), 8);
    }
}
