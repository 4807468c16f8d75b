#include <string>

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include "core/image/ColorFilter.h"
#include "core/image/testing/DrawnPages.h"

namespace
{

// White page with one dark filled polygon.
cv::Mat DrawShape(cv::Size size, const std::vector<cv::Point>& corners)
{
    cv::Mat page(size, CV_8UC3, cv::Scalar::all(245));
    cv::fillPoly(page, std::vector<std::vector<cv::Point>>{corners}, cv::Scalar(40, 40, 40));
    return page;
}

std::vector<cv::Point> Rectangle(int x, int y, int w, int h)
{
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

}  // namespace

TEST(Auto2FilterTest, AngleIsTheSignedCornerCosine)
{
    const ColorFilter filter;
    EXPECT_EQ(filter.angle({1, 0}, {0, 1}, {0, 0}), 0);
    const double straight = filter.angle({1, 0}, {2, 0}, {0, 0});
    EXPECT_LT(straight, 1);
    EXPECT_GT(straight, 1 - 1e-9);
    EXPECT_NEAR(filter.angle({1, 0}, {-3, 0}, {0, 0}), -1, 1e-9);
    EXPECT_NEAR(filter.angle({11, 5}, {10, 6}, {10, 5}), 0, 1e-9) << "measured at p0";
}

TEST(Auto2FilterTest, FindSquaresKeepsOnlyMidSizedConvexRightishQuads)
{
    // Page of 1200 x 900: squares must cover more than 0.5 % (5400 pixels, after the dark
    // regions grow by the erosion) and less than half of it.
    const cv::Size size(1200, 900);
    struct Case
    {
        const char* name;
        std::vector<cv::Point> shape;
        bool found;
    };
    const Case cases[] = {
        {"rectangle", Rectangle(300, 200, 400, 300), true},
        {"small square", Rectangle(300, 200, 90, 90), true},
        {"too small", Rectangle(300, 200, 60, 60), false},
        {"half the page or more", Rectangle(100, 80, 1000, 700), false},
        {"triangle", {{300, 200}, {700, 200}, {500, 600}}, false},
        {"concave dart", {{300, 200}, {800, 450}, {300, 700}, {450, 450}}, false},
        {"rhombus of 50 degrees", {{300, 450}, {557, 330}, {814, 450}, {557, 570}}, false},
        {"slightly turned rectangle", {{300, 220}, {700, 200}, {715, 500}, {315, 520}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<cv::Point>> squares{{cv::Point(1, 1)}};
        ColorFilter().FindSquares(DrawShape(size, c.shape), squares);
        ASSERT_EQ(squares.size(), c.found ? 1u : 0u);
        if (c.found)
        {
            // The dark region grows by about half the 10-pixel erosion on each side.
            const cv::Rect expected = cv::boundingRect(c.shape);
            const cv::Rect found = cv::boundingRect(squares[0]);
            EXPECT_NEAR(found.x, expected.x, 8);
            EXPECT_NEAR(found.y, expected.y, 8);
            EXPECT_NEAR(found.br().x, expected.br().x, 8);
            EXPECT_NEAR(found.br().y, expected.br().y, 8);
        }
    }
}

TEST(Auto2FilterTest, FindSquaresReturnsPointsOfTheImageItWasGiven)
{
    // 1500 rows are worked at full size, 3000 rows at half size.
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        const std::vector<cv::Point> shape = Rectangle(300 * scale, 400 * scale, 400 * scale, 500 * scale);
        std::vector<std::vector<cv::Point>> squares;
        ColorFilter().FindSquares(DrawShape(cv::Size(1200 * scale, 1500 * scale), shape), squares);
        ASSERT_EQ(squares.size(), 1u);
        const cv::Rect found = cv::boundingRect(squares[0]);
        EXPECT_NEAR(found.x, 300 * scale, 8 * scale);
        EXPECT_NEAR(found.y, 400 * scale, 8 * scale);
        EXPECT_NEAR(found.width, 400 * scale, 16 * scale);
        EXPECT_NEAR(found.height, 500 * scale, 16 * scale);
    }
}

TEST(Auto2FilterTest, MostlyColouredPageIsOnlyBrightenedAndStretched)
{
    // Left columns saturated red, the rest paper; exactly half is not "mostly".
    for (const int redColumns : {51, 50})
    {
        SCOPED_TRACE(redColumns);
        cv::Mat page(100, 100, CV_8UC3, cv::Scalar(200, 205, 210));
        page.colRange(0, redColumns).setTo(cv::Scalar(30, 30, 160));
        cv::Mat expected;
        page.convertTo(expected, -1, 1.4, 0);
        ColorFilter().BrightnessAndContrastAuto(expected, expected, 0);

        ColorFilter().filterDocumentAuto2(page);
        EXPECT_EQ(cv::norm(page, expected, cv::NORM_INF) == 0, redColumns > 50);
    }
}

TEST(Auto2FilterTest, DarkPictureKeepsItsTonesWhilePaperTurnsWhite)
{
    cv::Rect picture;
    const cv::Mat original = DrawPageWithPicture(cv::Size(600, 800), picture);
    cv::Mat page = original.clone();
    ColorFilter().filterDocumentAuto2(page);

    const cv::Point centre(picture.x + picture.width / 2, picture.y + picture.height / 2);
    // Tones of the page brightened by 1.5 (the background division alone would make it white); the
    // sharpening leaves a flat area as it is.
    const cv::Vec3b tone = original.at<cv::Vec3b>(centre);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(page.at<cv::Vec3b>(centre)[c], 1.5 * tone[c], 2) << c;
    EXPECT_EQ(page.at<cv::Vec3b>(10, 10), cv::Vec3b(255, 255, 255));

}
