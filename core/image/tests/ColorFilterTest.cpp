/*
 * Tests ColorFilter's page filters, FilterSizes and BrightnessAndContrastAuto on pages drawn in
 * code. AllPageFilters wraps each filter in a named lambda that uses a fresh ColorFilter, so
 * table-driven tests can pick a filter by name through FilterNamed or run them all. The checks
 * cover result type and size, pass-through of one-channel and empty images, blank pages, stroke
 * and paper values, exact values for the gray and automatic curves, and kernel sizes by the longer
 * page side. They also cover the stretch, clipping, alpha handling and assertion errors of
 * BrightnessAndContrastAuto.
 */
#include "core/image/ColorFilter.h"

#include <cmath>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/image/FilterSizes.h"
#include "core/image/testing/DrawnPages.h"
#include "core/image/testing/ImageChecks.h"

namespace
{

// Pairs a lookup name with a call that filters the page in place.
struct PageFilter
{
    std::string name;
    std::function<void(cv::Mat&)> apply;
};

// Every page filter a colour mode can pick.
std::vector<PageFilter> AllPageFilters()
{
    return {
        {"Auto", [](cv::Mat& m) { ColorFilter().filterDocumentAuto(m, true); }},
        {"Gray", [](cv::Mat& m) { ColorFilter().filterDocumentGray(m); }},
        {"SW", [](cv::Mat& m) { ColorFilter().filterDocumentSW(m); }},
        {"Text", [](cv::Mat& m) { ColorFilter().filterDocumentText(m); }},
        {"Photo", [](cv::Mat& m) { ColorFilter().filterDocumentPhoto(m); }},
        {"Original", [](cv::Mat& m) { ColorFilter().filterDocumentOriginal(m); }},
        {"CCITTFaxDecode", [](cv::Mat& m) { ColorFilter().filterDocumentCCITTFaxDecode(m); }},
        {"Auto2", [](cv::Mat& m) { ColorFilter().filterDocumentAuto2(m); }},
        {"Illustrated", [](cv::Mat& m) { ColorFilter().filterDocumentIllustrated(m); }},
        {"Segmentation", [](cv::Mat& m) { ColorFilter().filterDocumentSegmentation(m); }},
    };
}

// Linear search by name. An unknown name records a non-fatal failure and returns a PageFilter
// whose apply is an empty std::function, so calling it would throw std::bad_function_call.
PageFilter FilterNamed(const std::string& name)
{
    for (const PageFilter& filter : AllPageFilters())
        if (filter.name == name)
            return filter;
    ADD_FAILURE() << "no filter " << name;
    return {};
}

}  // namespace

TEST(ColorFilterTest, FiltersGiveTheirTypeSizeAndValues)
{
    // eAny checks nothing beyond type and size. eBlackAndWhite requires exactly the samples 0 and
    // 255. eEqualChannels requires grey pixels in three channels.
    enum enValues { eAny, eBlackAndWhite, eEqualChannels };
    struct Case
    {
        const char* filter;
        int resultType;
        enValues values;
    };
    // SW and CCITTFaxDecode turn the page into one channel; every other filter keeps three.
    const Case cases[] = {
        {"Auto", CV_8UC3, eAny},           {"Gray", CV_8UC3, eEqualChannels},
        {"SW", CV_8UC1, eBlackAndWhite},   {"Text", CV_8UC3, eAny},
        {"Photo", CV_8UC3, eAny},          {"Original", CV_8UC3, eAny},
        {"CCITTFaxDecode", CV_8UC1, eBlackAndWhite}, {"Auto2", CV_8UC3, eAny},
        {"Illustrated", CV_8UC3, eAny},    {"Segmentation", CV_8UC3, eAny},
    };
    // The automatic filter needs a longer side of 80 pixels, so the smallest page is 96 x 72.
    for (const cv::Size size : {cv::Size(64, 48), cv::Size(96, 72), cv::Size(360, 480)})
        for (const Case& c : cases)
        {
            // Only the width is tested, which for these landscape sizes is the longer side, so
            // Auto is skipped just at 64 x 48.
            if (std::string(c.filter) == "Auto" && size.width < 80)
                continue;
            SCOPED_TRACE(std::string(c.filter) + " at " + std::to_string(size.width) + "x" + std::to_string(size.height));
            cv::Mat page = DrawTextPage(size);
            FilterNamed(c.filter).apply(page);
            EXPECT_EQ(page.type(), c.resultType);
            EXPECT_EQ(page.size(), size);
            if (c.values == eBlackAndWhite)
            {
                // Both 0 and 255 must occur, and no grey level in between.
                EXPECT_EQ(SampleValues(page), (std::set<int>{0, 255}));
            }
            if (c.values == eEqualChannels)
            {
                EXPECT_TRUE(HasEqualChannels(page));
            }
        }
}

TEST(ColorFilterTest, OneChannelAndEmptyImagesPassUnchanged)
{
    cv::Mat grey;
    cv::cvtColor(DrawTextPage(cv::Size(120, 90)), grey, cv::COLOR_BGR2GRAY);
    for (const PageFilter& filter : AllPageFilters())
    {
        SCOPED_TRACE(filter.name);
        cv::Mat page = grey.clone();
        filter.apply(page);
        // One-channel input must come back identical, not just alike.
        EXPECT_EQ(cv::norm(page, grey, cv::NORM_INF), 0);
        cv::Mat empty;
        filter.apply(empty);
        EXPECT_TRUE(empty.empty());
    }
}

TEST(ColorFilterTest, BlankPageStaysBlank)
{
    struct Case
    {
        const char* filter;
        cv::Scalar page;
        int expected;  // every sample of the result
    };
    // Text turns any flat page white, even a black one, while Photo keeps mid grey. An expected
    // value of -1 means the result must equal the input, as for the coloured Photo case.
    const Case cases[] = {
        {"Text", cv::Scalar::all(255), 255},  {"Text", cv::Scalar::all(128), 255},
        {"Text", cv::Scalar::all(0), 255},    {"SW", cv::Scalar::all(255), 255},
        {"SW", cv::Scalar::all(128), 255},    {"Photo", cv::Scalar::all(255), 255},
        {"Photo", cv::Scalar::all(128), 128}, {"Photo", cv::Scalar(30, 80, 200), -1},
        {"CCITTFaxDecode", cv::Scalar::all(255), 255}, {"Auto", cv::Scalar::all(255), 255},
        // A background channel of 0 gives 0.
        {"Auto", cv::Scalar::all(0), 0},      {"Auto2", cv::Scalar::all(255), 255},
        {"Illustrated", cv::Scalar::all(255), 255}, {"Segmentation", cv::Scalar::all(255), 255},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.filter) + " on " + std::to_string(c.page[0]) + "," + std::to_string(c.page[2]));
        const cv::Mat blank = DrawBlankPage(cv::Size(120, 160), c.page);
        cv::Mat page = blank.clone();
        FilterNamed(c.filter).apply(page);
        // Uniformity is asserted first, because IsUniform compares everything with the first pixel
        // and a single sample value alone would not show a mixed result.
        ASSERT_TRUE(IsUniform(page));
        if (c.expected >= 0)
            EXPECT_EQ(SampleValues(page), std::set<int>{c.expected});
        else
            EXPECT_EQ(cv::norm(page, blank, cv::NORM_INF), 0);
    }
}

TEST(ColorFilterTest, TextFiltersMakeStrokesDarkAndPaperWhite)
{
    const cv::Size size(480, 360);
    const cv::Mat original = DrawTextPage(size);
    // Matches DrawTextPage's unit, min(480, 360) / 24 = 15. Strokes start at x = 30, y = 45 and
    // are 30 wide and 7 high, so the stroke point (37, 45) lies on the first stroke's top row and
    // the paper point (37, 30) lies 15 pixels above it.
    const int unit = 360 / 24;
    const cv::Point stroke(2 * unit + unit / 2, 3 * unit);   // inside the first stroke
    const cv::Point paper(2 * unit + unit / 2, 3 * unit - unit);  // between two stroke rows

    cv::Mat text = original.clone();
    ColorFilter().filterDocumentText(text);
    // Only the green sample is bounded, because Text gives three channels that need not be equal.
    EXPECT_LT(text.at<cv::Vec3b>(stroke)[1], 40);
    EXPECT_EQ(text.at<cv::Vec3b>(paper), cv::Vec3b(255, 255, 255));

    for (const char* name : {"SW", "CCITTFaxDecode"})
    {
        SCOPED_TRACE(name);
        cv::Mat bw = original.clone();
        FilterNamed(name).apply(bw);
        EXPECT_EQ(bw.at<uchar>(stroke), 0);
        EXPECT_EQ(bw.at<uchar>(paper), 255);
    }
}

TEST(ColorFilterTest, CCITTFaxDecodeBlackensLightButSaturatedAreas)
{
    cv::Mat page = DrawBlankPage(cv::Size(480, 360), cv::Scalar(235, 238, 240));
    page.at<cv::Vec3b>(0, 0) = cv::Vec3b(20, 20, 20);  // gives the planes a range to stretch
    const cv::Rect pinkPatch(200, 150, 60, 40);
    cv::rectangle(page, pinkPatch, cv::Scalar(150, 120, 250), cv::FILLED);
    ColorFilter().filterDocumentCCITTFaxDecode(page);
    // Row 170, column 230 lies inside the pink patch (columns 200 to 259, rows 150 to 189). Row
    // 50, column 50 is plain paper.
    EXPECT_EQ(page.at<uchar>(170, 230), 0);
    EXPECT_EQ(page.at<uchar>(50, 50), 255);
}

TEST(ColorFilterTest, GrayWeightsFollowTheStoredChannelOrder)
{
    // 0.299 falls on the first stored channel (blue), as on the pages filtered so far.
    cv::Mat page = DrawBlankPage(cv::Size(32, 32), cv::Scalar(100, 0, 0));
    ColorFilter().filterDocumentGray(page);
    // 0.299 × 100 = 29.9 rounds to 30, and the same value is written to all three channels.
    EXPECT_EQ(page.at<cv::Vec3b>(5, 5), cv::Vec3b(30, 30, 30));
}

TEST(ColorFilterTest, AutoExponentsFollowTheStrongFlag)
{
    // A one-pixel line vanishes from the background estimate, so the paper estimate is exactly the
    // background curve of the paper value and the line gets the final curve of its division.
    const uchar paperValue = 200;
    const uchar lineValue = 60;
    for (const bool strong : {true, false})
    {
        SCOPED_TRACE(strong);
        const double backgroundExponent = strong ? 1.6 : 1.3;
        const double finalExponent = strong ? 1.6 : 2.0;
        cv::Mat page = DrawBlankPage(cv::Size(200, 150), cv::Scalar::all(paperValue));
        cv::line(page, cv::Point(20, 75), cv::Point(180, 75), cv::Scalar::all(lineValue));
        ColorFilter().filterDocumentAuto(page, strong);

        // Worked for the strong case: background = 255 × (200/255)^1.6 ≈ 172.9, giving 173. The
        // line divides to 60 × 255 / 173 ≈ 88.4, giving 88, and ends at 255 × (88/255)^1.6 ≈ 46.5,
        // giving 46. Without the flag the steps give 186, then 82, then 26.
        const uchar background = cv::saturate_cast<uchar>(255 * std::pow(paperValue / 255.0, backgroundExponent));
        const uchar divided = cv::saturate_cast<uchar>(lineValue * (255.0 / background));
        const uchar expected = cv::saturate_cast<uchar>(255 * std::pow(divided / 255.0, finalExponent));
        EXPECT_EQ(page.at<cv::Vec3b>(75, 100), cv::Vec3b(expected, expected, expected));
        // Row 20 is far from the line, so there the paper divides by itself and ends white.
        EXPECT_EQ(page.at<cv::Vec3b>(20, 100), cv::Vec3b(255, 255, 255));
    }
}

TEST(ColorFilterTest, AutoNeedsALongerSideOf80Pixels)
{
    const cv::Mat original = DrawTextPage(cv::Size(79, 60));
    cv::Mat page = original.clone();
    EXPECT_THROW(ColorFilter().filterDocumentAuto(page, true), cv::Exception);
    EXPECT_EQ(cv::norm(page, original, cv::NORM_INF), 0) << "a failed filter leaves the page untouched";

    // 80 pixels is the first size where FilterSizes gives a structuring element larger than 0, as
    // the table below shows.
    cv::Mat larger = DrawTextPage(cv::Size(80, 60));
    EXPECT_NO_THROW(ColorFilter().filterDocumentAuto(larger, true));
}

TEST(ColorFilterTest, KernelSizesScaleWithTheLongerSide)
{
    struct Case
    {
        int rows, cols;
        int textBox, swBox, swC, swBlock, auto2Box;
    };
    // The rows only hold values the filters expect. 5000 and 4000 give the same sizes, so the
    // longer side is capped. nSWBox is a tenth of the longer side, for example 3000 giving 300.
    const Case cases[] = {
        {5000, 3000, 250, 400, 11, 51, 400}, {4000, 3000, 250, 400, 11, 51, 400},
        {3000, 2000, 187, 300, 8, 39, 300},  {2000, 1500, 125, 200, 5, 25, 200},
        {1000, 750, 62, 100, 2, 13, 100},    {480, 360, 29, 48, 2, 11, 48},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rows);
        // Swapping rows and columns must not change any size, since only the longer side counts.
        for (const bool transposed : {false, true})
        {
            const FilterSizes sizes = transposed ? FilterSizes::ForPage(c.cols, c.rows) : FilterSizes::ForPage(c.rows, c.cols);
            EXPECT_EQ(sizes.nTextBox, c.textBox);
            EXPECT_EQ(sizes.nSWBox, c.swBox);
            EXPECT_EQ(sizes.nSWThresholdC, c.swC);
            EXPECT_EQ(sizes.nSWBlock, c.swBlock);
            EXPECT_EQ(sizes.nAuto2Box, c.auto2Box);
        }
    }

    struct AutoCase
    {
        int rows, cols;
        bool reduce;
        int element, blur;
    };
    // Reduction starts above 800 rows: 800 does not reduce, 801 does. Element and blur fall to 0
    // and 9 at 79 rows, and 80 rows is the first size with an element of 1.
    const AutoCase autoCases[] = {
        {800, 600, false, 10, 101}, {801, 600, true, 10, 101}, {480, 360, false, 6, 60},
        {79, 60, false, 0, 9},     {80, 60, false, 1, 10},
    };
    for (const AutoCase& c : autoCases)
    {
        SCOPED_TRACE(c.rows);
        const FilterSizes sizes = FilterSizes::ForPage(c.rows, c.cols);
        EXPECT_EQ(sizes.bAutoReduce, c.reduce);
        EXPECT_EQ(sizes.nAutoElement, c.element);
        EXPECT_EQ(sizes.nAutoBlur, c.blur);
    }
}

TEST(BrightnessAndContrastAutoTest, StretchesDarkestToZeroAndBrightestTo255)
{
    // Grey range 50..150 across the page; blue and red carry offsets that must get the same scale.
    cv::Mat page(10, 101, CV_8UC3);
    for (int c = 0; c < page.cols; ++c)
        page.col(c).setTo(cv::Scalar(50 + c, 50 + c, 50 + c));
    cv::Mat result;
    ColorFilter().BrightnessAndContrastAuto(page, result, 0);
    EXPECT_EQ(result.at<cv::Vec3b>(0, 0), cv::Vec3b(0, 0, 0));
    EXPECT_EQ(result.at<cv::Vec3b>(0, 100), cv::Vec3b(255, 255, 255));
    EXPECT_NEAR(result.at<cv::Vec3b>(0, 50)[1], 127.5, 0.5);

    // The scale comes from the grey conversion of the darkest and brightest pixels. Each colour
    // channel then gets the same shift and scale, so channels off the grey value keep their
    // offsets, within a rounding step of 1.
    cv::Mat colored(1, 2, CV_8UC3);
    colored.at<cv::Vec3b>(0, 0) = cv::Vec3b(40, 50, 60);
    colored.at<cv::Vec3b>(0, 1) = cv::Vec3b(140, 150, 170);
    cv::Mat grey;
    cv::cvtColor(colored, grey, cv::COLOR_BGR2GRAY);
    const double darkest = grey.at<uchar>(0, 0);
    const double alpha = 255.0 / (grey.at<uchar>(0, 1) - darkest);
    const cv::Mat original = colored.clone();
    ColorFilter().BrightnessAndContrastAuto(colored, colored, 0);
    for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(colored.at<cv::Vec3b>(0, x)[c],
                        cv::saturate_cast<uchar>((original.at<cv::Vec3b>(0, x)[c] - darkest) * alpha), 1)
                << x << "," << c;
}

TEST(BrightnessAndContrastAutoTest, ClipCutsHalfThePercentageAtEachEnd)
{
    // 10000 pixels, clip 0.1 %: 5 pixels may fall off at each end; the 4 outliers do, the body
    // 60..200 then spans the full range.
    cv::Mat page(100, 100, CV_8UC1);
    cv::randu(page, 60, 201);
    // cv::randu excludes its upper bound, so the body lies in 60..200. These two pixels make sure
    // both ends of the body occur, and so map exactly to 0 and 255.
    page.at<uchar>(0, 0) = 60;
    page.at<uchar>(0, 1) = 200;
    for (int i = 0; i < 4; ++i)
    {
        page.at<uchar>(50, i) = 0;
        page.at<uchar>(51, i) = 255;
    }
    cv::Mat result;
    ColorFilter().BrightnessAndContrastAuto(page, result, 0.1);
    EXPECT_EQ(result.at<uchar>(0, 0), 0);
    EXPECT_EQ(result.at<uchar>(0, 1), 255);
    EXPECT_EQ(result.at<uchar>(50, 0), 0);
    EXPECT_EQ(result.at<uchar>(51, 0), 255);
}

TEST(BrightnessAndContrastAutoTest, KeepsTheFourthChannelAlsoInPlace)
{
    cv::Mat page(4, 4, CV_8UC4, cv::Scalar(100, 100, 100, 77));
    page.at<cv::Vec4b>(0, 0) = cv::Vec4b(50, 50, 50, 200);
    page.at<cv::Vec4b>(3, 3) = cv::Vec4b(150, 150, 150, 10);
    cv::Mat copy;
    ColorFilter().BrightnessAndContrastAuto(page, copy, 0);
    ColorFilter().BrightnessAndContrastAuto(page, page, 0);
    // The separate result and the in-place result must agree. Colour stretches from 50..150 to the
    // full range while the fourth channel keeps 200, 10 and 77.
    for (const cv::Mat& result : {copy, page})
    {
        EXPECT_EQ(result.at<cv::Vec4b>(0, 0), cv::Vec4b(0, 0, 0, 200));
        EXPECT_EQ(result.at<cv::Vec4b>(3, 3), cv::Vec4b(255, 255, 255, 10));
        EXPECT_EQ(result.at<cv::Vec4b>(1, 1)[3], 77);
    }
}

TEST(BrightnessAndContrastAutoTest, FlatImageIsCopiedUnchanged)
{
    // No range with clip 0; with a positive clip the right cut moves below the only filled bin.
    for (const double clip : {0.0, 0.1, 5.0})
    {
        SCOPED_TRACE(clip);
        const cv::Mat flat(20, 20, CV_8UC3, cv::Scalar(90, 120, 150));
        cv::Mat result;
        ColorFilter().BrightnessAndContrastAuto(flat, result, clip);
        EXPECT_EQ(cv::norm(result, flat, cv::NORM_INF), 0);
    }
}

TEST(BrightnessAndContrastAutoTest, RejectsNegativeClipAndOtherTypes)
{
    struct Case
    {
        cv::Mat image;
        double clip;
        const char* expression;
    };
    const Case cases[] = {
        {cv::Mat(4, 4, CV_8UC3, cv::Scalar::all(9)), -0.5, "clipHistPercent >= 0"},
        {cv::Mat(4, 4, CV_16UC1, cv::Scalar::all(9)), 0, "(src.type() == CV_8UC1) || (src.type() == CV_8UC3) || (src.type() == CV_8UC4)"},
        {cv::Mat(4, 4, CV_8UC2, cv::Scalar::all(9)), 0, "(src.type() == CV_8UC1) || (src.type() == CV_8UC3) || (src.type() == CV_8UC4)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expression);
        cv::Mat result;
        // The exception must be an OpenCV assertion, carry the failed condition text exactly as
        // written, and name BrightnessAndContrastAuto as its function.
        try
        {
            ColorFilter().BrightnessAndContrastAuto(c.image, result, c.clip);
            ADD_FAILURE() << "no exception";
        }
        catch (const cv::Exception& e)
        {
            EXPECT_EQ(e.code, cv::Error::StsAssert);
            EXPECT_EQ(e.err, c.expression);
            EXPECT_EQ(e.func, "BrightnessAndContrastAuto");
        }
    }
}
