/*
 * Checks that FastHoughAccumulator gives exactly the accumulator of OpenCV's ximgproc
 * FastHoughTransform, with 32-bit sums, addition and deskewed output, in all three angle ranges.
 * The maps are random, drawn page outlines, and work images made by the shipped model. A last test
 * checks that an accumulator already of the right size is filled in place.
 */
#include "core/detection/FastHough.h"

#include "core/detection/DocumentDetector.h"
#include "core/detection/tests/DrawnMaps.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/fast_hough_transform.hpp>

#include <random>

namespace
{
// OpenCV's transform, the reference ours must equal.
cv::Mat Reference(const cv::Mat& edgeMap, enHoughAngleRange eRange)
{
    cv::Mat accumulator;
    // eRange is passed unchanged as OpenCV's angle-range argument, so each enum value selects the
    // OpenCV range with the same number.
    cv::ximgproc::FastHoughTransform(edgeMap, accumulator, CV_32S, eRange, cv::ximgproc::FHT_ADD,
                                     cv::ximgproc::HDO_DESKEW);
    return accumulator;
}

void ExpectEqualToReference(const cv::Mat& edgeMap)
{
    for (enHoughAngleRange eRange : {eMostlyVertical, eMostlyHorizontal, eAllDirections})
    {
        SCOPED_TRACE(testing::Message() << "range " << eRange << ", map " << edgeMap.size());
        const cv::Mat expected = Reference(edgeMap, eRange);
        const cv::Mat actual = FastHoughAccumulator(edgeMap, eRange);
        ASSERT_EQ(actual.type(), CV_32SC1);
        ASSERT_EQ(actual.size(), expected.size());
        // != gives a mask that is nonzero wherever the two differ, so every element must agree
        // exactly.
        EXPECT_EQ(cv::countNonZero(actual != expected), 0);
    }
}

cv::Mat RandomMap(cv::Size size, std::mt19937& random)
{
    cv::Mat map(size, CV_8U);
    std::uniform_int_distribution<int> value(0, 255);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x)
            map.at<uint8_t>(y, x) = static_cast<uint8_t>(value(random));
    return map;
}
} // namespace

TEST(FastHoughTest, EqualsOpenCVOnRandomMaps)
{
    // A fresh seed each run tests new maps, and the trace prints it so a failing run can be
    // repeated.
    const unsigned nSeed = std::random_device{}();
    SCOPED_TRACE(testing::Message() << "seed " << nSeed);
    std::mt19937 random(nSeed);
    // Both work frames, odd and power-of-two band heights, bands whose halves are summed in 32 bits
    // (more than 514 rows or columns), a single row and column.
    for (cv::Size size : {drawn::kPortraitFrame, drawn::kLandscapeFrame, cv::Size(37, 64), cv::Size(64, 37),
                          cv::Size(600, 23), cv::Size(23, 600), cv::Size(1, 5), cv::Size(5, 1), cv::Size(1, 1),
                          cv::Size(3, 2)})
        ExpectEqualToReference(RandomMap(size, random));
}

TEST(FastHoughTest, EqualsOpenCVOnDrawnPages)
{
    // Edge maps like the model's: a turned page outline with text-like clutter, saturated at 255
    // along the lines, in both work frames.
    for (cv::Size size : {drawn::kPortraitFrame, drawn::kLandscapeFrame})
    {
        cv::Mat map = cv::Mat::zeros(size, CV_8U);
        const cv::RotatedRect page(cv::Point2f(size.width / 2.0f, size.height / 2.0f),
                                   cv::Size2f(size.width * 0.7f, size.height * 0.8f), 3.0f);
        cv::Point2f corners[4];
        page.points(corners);
        for (int i = 0; i < 4; ++i)
            cv::line(map, corners[i], corners[(i + 1) % 4], cv::Scalar(255), 2);
        for (int y = 60; y < size.height - 60; y += 17)
            cv::line(map, cv::Point(70, y), cv::Point(size.width - 90, y + 3), cv::Scalar(90), 1);
        // Blurring spreads the 255 lines into lower neighbouring values, so the maps hold many
        // levels and not just two.
        cv::GaussianBlur(map, map, cv::Size(3, 3), 0);
        ExpectEqualToReference(map);
    }
}

TEST(FastHoughTest, EqualsOpenCVOnModelEdgeMaps)
{
    // The work maps the shipped model makes of a photographed sheet on a striped cloth, in both
    // orientations.
    for (cv::Size size : {cv::Size(720, 960), cv::Size(1280, 720)})
    {
        cv::Mat photo(size, CV_8UC3, cv::Scalar(60, 90, 120));
        for (int x = 0; x < size.width; x += 40)
            cv::rectangle(photo, cv::Rect(x, 0, 16, size.height), cv::Scalar(200, 170, 150), cv::FILLED);
        const cv::Rect sheet(size.width / 5, size.height / 8, size.width * 3 / 5, size.height * 3 / 4);
        cv::rectangle(photo, sheet, cv::Scalar(240, 242, 244), cv::FILLED);
        for (int y = sheet.y + 30; y < sheet.br().y - 30; y += 24)
            cv::line(photo, cv::Point(sheet.x + 30, y), cv::Point(sheet.br().x - 60, y), cv::Scalar(40, 40, 40), 5);
        DocumentDetector detector;
        detector.m_sModelPath = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";
        // The result is ignored; only the work image left by the model is compared. Unlike
        // ShippedModelFindsPageOnDesk, this test has no skip for a missing model file.
        detector.DetectDocument(photo, true);
        ASSERT_FALSE(detector.WorkImage().empty());
        ASSERT_GT(cv::countNonZero(detector.WorkImage()), 1000);
        ExpectEqualToReference(detector.WorkImage());
    }
}

TEST(FastHoughTest, ReusesAnAccumulatorOfTheRightSize)
{
    const cv::Mat map = cv::Mat(drawn::kPortraitFrame, CV_8U, cv::Scalar(7));
    cv::Mat accumulator;
    FastHoughAccumulator(map, eMostlyVertical, accumulator);
    const uchar* buffer = accumulator.data;
    FastHoughAccumulator(cv::Mat(drawn::kPortraitFrame, CV_8U, cv::Scalar(255)), eMostlyVertical, accumulator);
    // An unchanged data pointer shows that the second call, with the same size and range, wrote
    // into the existing buffer. The contents must still match OpenCV for the new map.
    EXPECT_EQ(accumulator.data, buffer);
    EXPECT_EQ(cv::countNonZero(accumulator != Reference(cv::Mat(drawn::kPortraitFrame, CV_8U, cv::Scalar(255)),
                                                       eMostlyVertical)),
              0);
}
