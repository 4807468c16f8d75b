/*
 * Tests the detector's model-free edge maps. PreprocessGradientColor, PreprocessCanny and
 * EnhanceContrast each write the work image or change their input, and the results are checked
 * through WorkImage or the input itself. The structured-edge path is tested for how it fails
 * without its forest file. The binary-segmentation detector is checked to give the same empty
 * gradient map for a flat image.
 */
#include "core/detection/DocumentDetector.h"
#include "core/detection/DocumentDetectorBinarySegmentation.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

TEST(EdgeMapsTest, GradientColorMapOfPlainImageIsEmpty)
{
    const cv::Mat grey(120, 90, CV_8UC3, cv::Scalar(128, 128, 128));
    DocumentDetector detector;
    detector.PreprocessGradientColor(grey);
    // The gradient map keeps the input's 90 x 120 size rather than a fixed work frame.
    EXPECT_EQ(detector.WorkImage().size(), grey.size());
    EXPECT_EQ(cv::countNonZero(detector.WorkImage()), 0);

    DocumentDetectorBinarySegmentation binary;
    binary.PreprocessGradientColor(grey);
    EXPECT_EQ(cv::countNonZero(binary.WorkImage()), 0);
}

TEST(EdgeMapsTest, GradientColorMapMarksBorderOfColouredPage)
{
    cv::Mat photo(200, 150, CV_8UC3, cv::Scalar(40, 60, 30));
    cv::rectangle(photo, cv::Rect(30, 40, 90, 120), cv::Scalar(230, 235, 240), cv::FILLED);
    DocumentDetector detector;
    detector.PreprocessGradientColor(photo);
    const cv::Mat& map = detector.WorkImage();
    // Row 100, column 30 lies on the page's left edge at x 30. Column 75 is inside the flat page
    // and (5, 5) is on the flat desk, so both stay 0.
    EXPECT_EQ(map.at<uint8_t>(100, 30), 255);
    EXPECT_EQ(map.at<uint8_t>(100, 75), 0);
    EXPECT_EQ(map.at<uint8_t>(5, 5), 0);
}

TEST(EdgeMapsTest, CannyMapFindsPageEdgesAndChangesInput)
{
    cv::Mat photo(200, 150, CV_8UC1, cv::Scalar(20));
    cv::rectangle(photo, cv::Rect(30, 40, 90, 120), cv::Scalar(220), cv::FILLED);
    const cv::Mat original = photo.clone();
    DocumentDetector detector;
    detector.PreprocessCanny(photo);
    EXPECT_GT(cv::countNonZero(detector.WorkImage()), 200);
    // PreprocessCanny is expected to alter the image passed in, so a caller that needs the
    // original must clone it first.
    EXPECT_GT(cv::norm(photo, original, cv::NORM_L1), 0);
}

TEST(EdgeMapsTest, EnhanceContrastKeepsColourImage)
{
    cv::Mat photo(64, 48, CV_8UC3, cv::Scalar(100, 110, 120));
    cv::rectangle(photo, cv::Rect(10, 10, 20, 30), cv::Scalar(110, 120, 130), cv::FILLED);
    DocumentDetector detector;
    detector.EnhanceContrast(photo);
    EXPECT_EQ(photo.type(), CV_8UC3);
    EXPECT_EQ(photo.size(), cv::Size(48, 64));
    cv::Mat grey(64, 48, CV_8UC1, cv::Scalar(0));
    // A one-channel image throws, so EnhanceContrast needs a three-channel input.
    EXPECT_THROW(detector.EnhanceContrast(grey), cv::Exception);
}

TEST(EdgeMapsTest, StructuredEdgesNeedTheirOwnForestFile)
{
    DocumentDetector detector;
    detector.m_sModelPath = "model.onnx";
    // With only the edge model path set, initialisation fails with eNotFound yet still counts as
    // initialised, so the forest is never loaded from m_sModelPath.
    EXPECT_FALSE(detector.InitStructuredEdgeDetectionPointer());
    EXPECT_TRUE(detector.IsStructuredEdgeInitialised());
    EXPECT_EQ(detector.nLastError(), eNotFound);

    detector.m_sStructuredEdgeModelPath = "/nonexistent/forest.yml.gz";
    EXPECT_FALSE(detector.InitStructuredEdgeDetectionPointer());
    EXPECT_EQ(detector.nLastError(), eException);
    // A failed forest never touches the edge model's path.
    EXPECT_EQ(detector.m_sModelPath, "model.onnx");

    const cv::Mat colour(40, 30, CV_8UC3, cv::Scalar(1, 2, 3));
    // Without a forest, RandomForest returns false for both inputs. After the grey call the work
    // image is single-channel float, with the 255 input read as 1.0.
    EXPECT_FALSE(detector.RandomForest(colour));
    const cv::Mat grey(40, 30, CV_8UC1, cv::Scalar(255));
    EXPECT_FALSE(detector.RandomForest(grey));
    EXPECT_EQ(detector.WorkImage().type(), CV_32FC1);
    EXPECT_FLOAT_EQ(detector.WorkImage().at<float>(0, 0), 1.0f);
}
