#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/image/ColorFilter.h"
#include "core/image/testing/DrawnPages.h"
#include "core/image/testing/ImageChecks.h"

namespace
{

// A 1-row label image holding counts[i] pixels of label i + 1.
cv::Mat LabelsWithCounts(const std::vector<int>& counts)
{
    std::vector<float> values;
    for (size_t i = 0; i < counts.size(); ++i)
        values.insert(values.end(), counts[i], static_cast<float>(i + 1));
    return cv::Mat(values, true).reshape(1, 1);
}

std::vector<ColorRegion> RegionTable(const std::vector<cv::Vec3f>& colors, const std::vector<int>& counts)
{
    std::vector<ColorRegion> regions{{cv::Vec3f(-1, -1, -1), -1}};
    for (size_t i = 0; i < colors.size(); ++i)
        regions.push_back({colors[i], counts[i]});
    return regions;
}

// Paper lit from the left: grey from nDark at the right edge to nLight at the left, with strokes.
cv::Mat DrawShadedTextPage(cv::Size size, int nLight, int nDark)
{
    cv::Mat page = DrawTextPage(size);
    for (int c = 0; c < size.width; ++c)
    {
        const int value = nLight - (nLight - nDark) * c / (size.width - 1);
        for (int r = 0; r < size.height; ++r)
        {
            cv::Vec3b& pixel = page.at<cv::Vec3b>(r, c);
            if (pixel[0] > 100)  // paper, not stroke
                pixel = cv::Vec3b(uchar(value), uchar(value), uchar(value));
        }
    }
    return page;
}

// Mean brightness of the paper in a band of columns (strokes left out).
double PaperBrightness(const cv::Mat& page, int nFirstCol, int nCols)
{
    cv::Mat grey;
    cv::cvtColor(page(cv::Rect(nFirstCol, 0, nCols, page.rows)), grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey, grey > 120)[0];
}

}  // namespace

TEST(LabelColorRegionsTest, GrowsRegionsAlongGradientsAndIsolatesBlack)
{
    // Columns 0..4: grey rising by 5 per column (neighbour distance 8.7); columns 5..7: red;
    // two pure black pixels inside the grey.
    cv::Mat small(4, 8, CV_8UC3);
    for (int x = 0; x < 8; ++x)
        small.col(x).setTo(x < 5 ? cv::Scalar::all(100 + 5 * x) : cv::Scalar(20, 20, 200));
    small.at<cv::Vec3b>(1, 2) = cv::Vec3b(0, 0, 0);
    small.at<cv::Vec3b>(2, 3) = cv::Vec3b(0, 0, 0);

    cv::Mat labels;
    std::vector<ColorRegion> regions;
    ColorFilter().labelColorRegions(small, 15, labels, regions);

    ASSERT_EQ(labels.type(), CV_32FC1);
    ASSERT_EQ(regions.size(), 5u);
    EXPECT_EQ(regions[0].count, -1);
    EXPECT_EQ(regions[0].color, cv::Vec3f(-1, -1, -1));
    // Scan order: grey from (0, 0), red from (5, 0), then each black pixel.
    EXPECT_EQ(regions[1].count, 18);
    EXPECT_EQ(regions[2].count, 12);
    EXPECT_EQ(regions[3].count, 1);
    EXPECT_EQ(regions[4].count, 1);
    EXPECT_EQ(labels.at<float>(3, 4), 1);
    EXPECT_EQ(labels.at<float>(1, 2), 3);
    EXPECT_EQ(labels.at<float>(2, 3), 4);
    EXPECT_EQ(regions[2].color, cv::Vec3f(20, 20, 200));
    // Grey sum: 4 rows of 100..120 minus the two black pixels' column values (110, 115).
    const float greyMean = (4 * (100 + 105 + 110 + 115 + 120) - 110 - 115) / 18.0f;
    EXPECT_NEAR(regions[1].color[0], greyMean, 1e-4);

    // A tighter distance splits the gradient into its columns.
    ColorFilter().labelColorRegions(small, 8, labels, regions);
    EXPECT_NE(labels.at<float>(0, 0), labels.at<float>(0, 1));
}

TEST(SelectBackgroundLabelsTest, ChoosesPaperAndCloseRegions)
{
    struct Case
    {
        const char* name;
        std::vector<cv::Vec3f> colors;
        std::vector<int> counts;
        bool paper;
        std::vector<int> selected;
    };
    const int N = 101;
    const float cosine = 0.995f;
    const Case cases[] = {
        {"grey paper 120 is paper", {{120, 120, 120}}, {10}, true, {1}},
        {"grey paper 110 is too far from white", {{110, 110, 110}}, {10}, false, {}},
        {"dark desk is not paper", {{60, 50, 40}, {230, 230, 230}}, {500, 200}, false, {}},
        {"saturated colour is not paper", {{40, 200, 230}}, {10}, false, {}},
        {"equal largest: the lower label wins", {{200, 200, 200}, {120, 120, 120}}, {300, 300}, true, {1}},
        {"close region needs the minimum size", {{220, 220, 220}, {210, 210, 210}, {212, 212, 212}},
         {1000, N - 1, N}, true, {1, 3}},
        {"close region needs the colour direction", {{120, 120, 120}, {140, 120, 100}, {125, 120, 115}},
         {1000, 500, 500}, true, {1, 3}},
        {"close region needs the distance", {{220, 220, 220}, {190, 190, 190}, {200, 200, 200}},
         {1000, 500, 500}, true, {1, 3}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<int> selected{99};
        const bool paper = ColorFilter().selectBackgroundLabels(LabelsWithCounts(c.counts), RegionTable(c.colors, c.counts),
                                                                N, cosine, selected);
        EXPECT_EQ(paper, c.paper);
        EXPECT_EQ(selected, c.selected);
    }
}

TEST(BackgroundSegmentationTest, MarksPaperAndNothingOnADesk)
{
    const cv::Size size(600, 800);
    // Page over most of the picture, a dark desk at the edges.
    cv::Mat image(size, CV_8UC3, cv::Scalar(50, 45, 40));
    const cv::Rect sheet(60, 80, 480, 640);
    DrawTextPage(sheet.size()).copyTo(image(sheet));
    const cv::Mat original = image.clone();

    const cv::Mat mask = ColorFilter().backgroundSegmentation(image);
    ASSERT_EQ(mask.type(), CV_8UC1);
    ASSERT_EQ(mask.size(), size);
    EXPECT_EQ(SampleValues(mask), (std::set<int>{0, 255}));
    EXPECT_EQ(mask.at<uchar>(400, 300), 255);
    EXPECT_EQ(mask.at<uchar>(10, 10), 0);
    EXPECT_EQ(cv::norm(image, original, cv::NORM_INF), 0) << "the page is only read";

    // The desk is the largest region and not paper-like: nothing is paper.
    const cv::Mat deskMask = ColorFilter().backgroundSegmentation(DrawPageOnDesk(size, cv::Scalar(50, 45, 40)));
    EXPECT_EQ(cv::countNonZero(deskMask), 0);
}

TEST(WaterFillingTest, EvensOutTheBrightnessOfShadedPaper)
{
    const cv::Size size(600, 450);
    cv::Mat page = DrawShadedTextPage(size, 245, 150);
    const cv::Mat mask(size, CV_8UC1, cv::Scalar(255));
    const double before = PaperBrightness(page, 0, 60) - PaperBrightness(page, 540, 60);
    ColorFilter().waterFillingLum(page, mask);
    const double after = PaperBrightness(page, 0, 60) - PaperBrightness(page, 540, 60);
    EXPECT_GT(before, 80);
    EXPECT_LT(std::abs(after), 20);
    EXPECT_EQ(page.type(), CV_8UC3);
    EXPECT_EQ(page.size(), size);
}

TEST(WaterFillingTest, RejectsAMaskOfAnotherSizeOrType)
{
    const cv::Mat original = DrawTextPage(cv::Size(120, 90));
    const cv::Mat masks[] = {cv::Mat(90, 100, CV_8UC1, cv::Scalar(255)), cv::Mat(90, 120, CV_8UC3, cv::Scalar::all(255))};
    for (const cv::Mat& mask : masks)
    {
        cv::Mat page = original.clone();
        EXPECT_THROW(ColorFilter().waterFillingLum(page, mask), cv::Exception);
        EXPECT_THROW(ColorFilter().waterFillingSat(page, mask), cv::Exception);
        EXPECT_EQ(cv::norm(page, original, cv::NORM_INF), 0);
    }
}

TEST(IllustrationFiltersTest, EvenOutShadedPaper)
{
    for (const bool segmentation : {false, true})
    {
        SCOPED_TRACE(segmentation ? "Segmentation" : "Illustrated");
        const cv::Size size(600, 450);
        cv::Mat page = DrawShadedTextPage(size, 245, 150);
        if (segmentation)
            ColorFilter().filterDocumentSegmentation(page);
        else
            ColorFilter().filterDocumentIllustrated(page);
        EXPECT_LT(std::abs(PaperBrightness(page, 0, 60) - PaperBrightness(page, 540, 60)), 25);
        EXPECT_GT(PaperBrightness(page, 540, 60), 200);
    }
}

// A hard shadow cast over the page from its left edge: the paper left of a slanted line through
// nEdge at the top at dShare of its brightness, the strokes too.
cv::Mat DrawHardShadowPage(cv::Size size, int nEdge, double dShare)
{
    cv::Mat page = DrawTextPage(size);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < nEdge + r / 8; ++c)
            page.at<cv::Vec3b>(r, c) *= dShare;
    return page;
}

// Mean brightness of the paper in a rectangle (strokes left out).
double PaperBrightnessIn(const cv::Mat& page, cv::Rect area)
{
    cv::Mat grey;
    cv::cvtColor(page(area), grey, cv::COLOR_BGR2GRAY);
    return cv::mean(grey, grey > 120)[0];
}

double DarkestIn(const cv::Mat& page, cv::Rect area)
{
    cv::Mat grey;
    cv::cvtColor(page(area), grey, cv::COLOR_BGR2GRAY);
    double dDarkest = 0;
    cv::minMaxLoc(grey, &dDarkest);
    return dDarkest;
}

TEST(IllustrationFiltersTest, SegmentationEvensAHardShadowAcrossThePage)
{
    // A shadow over a quarter of the page: the lit paper stays the page's background.
    const struct
    {
        int nEdge;
        double dShare;
        cv::Rect shadow, lit;
    } aCases[] = {
        {100, 0.5, {10, 40, 80, 700}, {300, 40, 280, 700}},
        {100, 0.7, {10, 40, 80, 700}, {300, 40, 280, 700}},
    };
    for (const auto& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << c.nEdge << " " << c.dShare);
        cv::Mat page = DrawHardShadowPage(cv::Size(600, 800), c.nEdge, c.dShare);
        ColorFilter().filterDocumentSegmentation(page);
        EXPECT_GT(PaperBrightnessIn(page, c.shadow), 200);
        EXPECT_LT(std::abs(PaperBrightnessIn(page, c.shadow) - PaperBrightnessIn(page, c.lit)), 25);
        EXPECT_LT(DarkestIn(page, c.shadow), 90);
        EXPECT_LT(DarkestIn(page, c.lit), 90);
    }
}

TEST(IllustrationFiltersTest, SegmentationKeepsADarkBandAtThePagesTop)
{
    // A grey letterhead band across the page, a third as bright as the paper, with white letters.
    const cv::Size size(600, 800);
    cv::Mat page = DrawTextPage(size);
    const cv::Rect band(0, 40, size.width, 90);
    page(band).setTo(cv::Scalar(80, 80, 80));
    cv::rectangle(page, cv::Rect(60, 70, 200, 20), cv::Scalar(250, 250, 250), cv::FILLED);
    ColorFilter().filterDocumentSegmentation(page);
    cv::Mat grey;
    cv::cvtColor(page(cv::Rect(300, 50, 280, 70)), grey, cv::COLOR_BGR2GRAY);
    EXPECT_LT(cv::mean(grey)[0], 110);
    EXPECT_GT(DarkestIn(page, cv::Rect(70, 75, 180, 10)), 200);
}

TEST(IllustrationFiltersTest, SegmentationWorksReducedAndReturnsTheEntrySize)
{
    // Longer side above 2500: worked at 2500, returned at the entry size.
    const cv::Size size(2600, 300);
    cv::Mat page = DrawShadedTextPage(size, 245, 150);
    ColorFilter().filterDocumentSegmentation(page);
    EXPECT_EQ(page.size(), size);
    EXPECT_EQ(page.type(), CV_8UC3);
    EXPECT_GT(PaperBrightness(page, 2400, 100), 200);
}
