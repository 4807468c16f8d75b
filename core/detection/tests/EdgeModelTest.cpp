/*
 * Tests both detectors against ONNX model files. Missing or broken models must give empty results
 * and trace each failure once per detector. Small test models turn the camera image's colour
 * channels into the detectors' maps, so a page drawn in red and green comes back as edge and
 * region maps. A last test runs the shipped model on a synthetic desk photo and is skipped when
 * that file is absent. Trace lines are counted in sTracedText before and after a block of calls.
 */
#include "core/detection/DocumentDetector.h"
#include "core/detection/DocumentDetectorBinarySegmentation.h"

#include "core/detection/tests/DrawnMaps.h"
#include "core/detection/tests/TraceInMemory.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <filesystem>

namespace
{
const std::string kTestData = std::string(VELUNORA_TEST_SOURCE_DIR) + "/testdata/";
const cv::Scalar kRed(0, 0, 255);
const cv::Scalar kGreen(0, 255, 0);

size_t Count(const std::string& sText, const std::string& sPart)
{
    // The search restarts one past each hit, so overlapping matches count: "aa" occurs twice in
    // "aaa".
    size_t nCount = 0;
    for (size_t nPos = sText.find(sPart); nPos != std::string::npos; nPos = sText.find(sPart, nPos + 1))
        ++nCount;
    return nCount;
}

// Counts the lines a block of calls adds to the trace.
template <class Calls>
size_t TracedLines(const std::string& sText, Calls calls)
{
    // Counting before and after keeps lines traced earlier in the same process out of the result.
    const size_t nBefore = Count(sTracedText(), sText);
    calls();
    return Count(sTracedText(), sText) - nBefore;
}

std::vector<cv::Point> MapToImage(const std::vector<cv::Point>& mapPoints, cv::Size image)
{
    std::vector<cv::Point> points;
    for (cv::Point p : mapPoints)
        points.push_back(cv::Point(p.x * image.width / drawn::kMapSize, p.y * image.height / drawn::kMapSize));
    return points;
}

// A camera image whose pixels the pass-through model turns into its maps: red is the edge map,
// green the region map. Corners are given in map pixels.
cv::Mat CameraWithPage(cv::Size size, const std::vector<cv::Point>& edges, const std::vector<cv::Point>& region,
                       bool bRedRegion = false)
{
    cv::Mat image(size, CV_8UC3, cv::Scalar(0, 0, 0));
    if (!region.empty())
        cv::fillConvexPoly(image, MapToImage(region, size), bRedRegion ? kRed : kGreen);
    if (!edges.empty())
    {
        // The outline goes on a separate image that is then added, so where it crosses a green
        // region both channels are set instead of the outline overwriting the region.
        cv::Mat red(size, CV_8UC3, cv::Scalar(0, 0, 0));
        cv::polylines(red, MapToImage(edges, size), true, kRed, 5);
        image += red;
    }
    return image;
}

const std::vector<cv::Point> kEdgePage{{50, 40}, {200, 40}, {200, 220}, {50, 220}};
// The region page lies inside the edge page, so each detector's corners show which map it read.
const std::vector<cv::Point> kRegionPage{{70, 60}, {190, 60}, {190, 200}, {70, 200}};
} // namespace

TEST(EdgeModelTest, UnusableModelGivesEmptyResultAndOneTracePerDetector)
{
    struct SCase
    {
        const char* sName;
        std::string sPath;
        const char* sTrace;
    };
    const SCase cases[] = {
        {"missing file", kTestData + "no_such_model.onnx", "DocumentDetector model null"},
        {"empty path", "", "DocumentDetector model null"},
        {"not a model", kTestData + "not_a_model.onnx", "DocumentDetector model null"},
        {"wrong input layout", kTestData + "channels_first.onnx", "DocumentDetector AllocateTensors failed"},
        {"output too small", kTestData + "small_output.onnx", "DocumentDetector output_tensor nullptr"},
    };
    const cv::Mat image = drawn::Camera(cv::Size(640, 480));
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.sName);
        DocumentDetector detector;
        DocumentDetectorBinarySegmentation binary;
        detector.m_sModelPath = c.sPath;
        binary.m_sModelPath = c.sPath;
        const size_t nLines = TracedLines(c.sTrace, [&] {
            for (int nCall = 0; nCall < 3; ++nCall)
            {
                // nCall % 2 alternates still and live calls, so both paths must give the empty
                // result.
                const PolygonData result = detector.DetectDocument(image, nCall % 2 == 0);
                EXPECT_TRUE(result.points.empty());
                EXPECT_FALSE(result.accepted);
                EXPECT_TRUE(binary.DetectDocument(image, false).points.empty());
            }
        });
        // Three calls on each of two detectors add only two lines, so each detector traces its
        // failure once however often it is called.
        EXPECT_EQ(nLines, 2u);
        // A model failure leaves sLastError empty.
        EXPECT_EQ(detector.sLastError()[0], '\0');
    }
}

TEST(EdgeModelTest, MissingModelLeavesBadImageUnchecked)
{
    // The model is loaded first: without it even an empty image gives the empty result.
    DocumentDetector detector;
    EXPECT_TRUE(detector.DetectDocument(cv::Mat(), true).points.empty());
}

TEST(EdgeModelTest, DetectorsReadTheirOutputsOfARealModel)
{
    const cv::Mat image = CameraWithPage(cv::Size(480, 640), kEdgePage, kRegionPage);
    const std::string sModel = kTestData + "pass_through.onnx";

    DocumentDetector detector;
    detector.m_sModelPath = sModel;
    const PolygonData edges = detector.DetectDocument(image, true);
    ASSERT_TRUE(edges.accepted);
    // The edge detector must find the red outline's corners, and the binary detector the inner
    // green region's corners, each within 5 px.
    drawn::ExpectCornersNear(edges.points, drawn::ToFrame(kEdgePage, drawn::kPortraitFrame), 5);

    DocumentDetectorBinarySegmentation binary;
    binary.m_sModelPath = sModel;
    const PolygonDataBinarySegmentation region = binary.DetectDocument(image, true);
    ASSERT_TRUE(region.accepted);
    drawn::ExpectCornersNear(region.points, drawn::ToFrame(kRegionPage, drawn::kPortraitFrame), 5);
}

TEST(EdgeModelTest, BinaryDetectorFallsBackToTheOnlyOutput)
{
    DocumentDetectorBinarySegmentation binary;
    binary.m_sModelPath = kTestData + "edges_only.onnx";
    const PolygonDataBinarySegmentation region =
        binary.DetectDocument(CameraWithPage(cv::Size(480, 640), {}, kRegionPage, true), true);
    ASSERT_TRUE(region.accepted);
    drawn::ExpectCornersNear(region.points, drawn::ToFrame(kRegionPage, drawn::kPortraitFrame), 5);
}

TEST(EdgeModelTest, ShippedModelFindsPageOnDesk)
{
    const std::string sModel = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";
    if (!std::filesystem::exists(sModel))
        GTEST_SKIP() << "no edge model at " << sModel;
    for (const cv::Size size : {cv::Size(1920, 1080), cv::Size(1080, 1440)})
    {
        SCOPED_TRACE(testing::Message() << size);
        // A white sheet turned by 2 degrees on a darker desk. Squeezing a 16:9 frame into the work frame
        // steepens edges by a third, so a turn of 4 degrees would lie beyond the detector's 5-degree limit.
        cv::Mat photo(size, CV_8UC3, cv::Scalar(60, 80, 95));
        const cv::RotatedRect sheet(cv::Point2f(size.width / 2.f, size.height / 2.f),
                                    cv::Size2f(size.height * 0.55f, size.height * 0.78f), 2.f);
        cv::Point2f corners[4];
        sheet.points(corners);
        cv::fillConvexPoly(photo, std::vector<cv::Point>(corners, corners + 4), cv::Scalar(235, 238, 240), cv::LINE_AA);
        // points() starts at the bottom-left corner and runs clockwise on screen.
        const cv::Size frame = size.width > size.height ? drawn::kLandscapeFrame : drawn::kPortraitFrame;
        std::vector<cv::Point> expected;
        // Taking points 1, 2, 3, 0 gives top-left, top-right, bottom-right and bottom-left, each
        // scaled into the work frame and rounded.
        for (int i : {1, 2, 3, 0})
            expected.push_back(cv::Point(cvRound(corners[i].x * frame.width / size.width),
                                         cvRound(corners[i].y * frame.height / size.height)));

        DocumentDetector detector;
        detector.m_sModelPath = sModel;
        const PolygonData edges = detector.DetectDocument(photo, true);
        ASSERT_TRUE(edges.accepted);
        // Both detectors get an 8-px tolerance against the same sheet corners.
        drawn::ExpectCornersNear(edges.points, expected, 8);

        DocumentDetectorBinarySegmentation binary;
        binary.m_sModelPath = sModel;
        const PolygonDataBinarySegmentation region = binary.DetectDocument(photo, true);
        ASSERT_TRUE(region.accepted);
        drawn::ExpectCornersNear(region.points, expected, 8);
    }
}
