// Second automatic filter and the square finder that keeps dark pictures out of its background
// division.
#include <algorithm>
#include <climits>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "core/image/ColorFilter.h"
#include "core/image/FilterSizes.h"
#include "core/image/ToneCurve.h"

// Pages where more than half the pixels are clearly coloured are only brightened and
// auto-levelled. Other pages are divided by their local mean. Dark pictures found by FindSquares
// then get their darker pixels back from the brightened page.
void ColorFilter::filterDocumentAuto2(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;

    cv::Mat unsaturated;
    cv::cvtColor(image, unsaturated, cv::COLOR_BGR2HSV);
    // In OpenCV's 8-bit HSV, hue runs 0..180 and saturation 0..255, so saturation up to 110 counts
    // as unsaturated.
    cv::inRange(unsaturated, cv::Scalar(0, 0, 0), cv::Scalar(180, 110, 255), unsaturated);
    const double nPixels = double(image.rows) * image.cols;
    // For example, 600 saturated pixels out of 1000 give colorShare 0.6, which takes the colour
    // path.
    const double colorShare = (nPixels - cv::countNonZero(unsaturated)) / nPixels;
    unsaturated.release();
    if (colorShare > 0.5)
    {
        image.convertTo(image, -1, 1.4, 0);
        BrightnessAndContrastAuto(image, image, 0);
        return;
    }

    const FilterSizes sizes = FilterSizes::ForPage(image.rows, image.cols);
    cv::Mat divided;
    cv::boxFilter(image, divided, -1, cv::Size(sizes.nAuto2Box, sizes.nAuto2Box), cv::Point(-1, -1), true,
                  cv::BORDER_REFLECT_101);
    // Saturating subtraction followed by inversion gives 255 - max(0, mean - pixel), so pixels no
    // darker than their surroundings come out 255.
    cv::subtract(divided, image, divided);
    cv::bitwise_not(divided, divided);
    cv::Mat pictures;
    cv::cvtColor(divided, pictures, cv::COLOR_BGR2GRAY);
    // Gray above 242 means almost no local darkness; such pixels are forced to pure white below.
    cv::threshold(pictures, pictures, 242, 255, cv::THRESH_BINARY);
    divided.setTo(cv::Scalar(255, 255, 255), pictures);
    BrightnessAndContrastAuto(divided, divided, 0.1);
    // For example, 200 becomes 1.25*200-55 = 195, and 255 stays at 255 after saturation.
    divided.convertTo(divided, -1, 1.25, -55);
    image.convertTo(image, -1, 1.5, 0);

    // Dark pictures keep the tones of the brightened page, except their light pixels, which the
    // background division handles better.
    std::vector<std::vector<cv::Point>> squares;
    FindSquares(divided, squares);
    // The threshold mask is reused as the fill mask for the quads; it already has the page's size
    // and type.
    pictures.setTo(0);
    for (size_t i = 0; i < squares.size(); ++i)
        cv::drawContours(pictures, squares, static_cast<int>(i), cv::Scalar(255), cv::FILLED, cv::LINE_8,
                         cv::noArray(), INT_MAX, cv::Point(0, 0));
    if (!squares.empty())
    {
        cv::Mat light;
        // A pixel counts as light only if all three channels are at least 160, so any pixel with a
        // channel below 160 is copied from the brightened page.
        cv::inRange(image, cv::Scalar(160, 160, 160), cv::Scalar(255, 255, 255), light);
        pictures.setTo(0, light);
        image.copyTo(divided, pictures);
    }
    pictures.release();

    divided.copyTo(image);
    cv::Mat blurred;
    cv::blur(image, blurred, cv::Size(10, 10), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    // Unsharp mask: 1.5*image - 0.5*blur.
    cv::addWeighted(image, 1.5, blurred, -0.5, 0, image);
}

// Reduces the image to at most 1500 rows, binarises it and keeps convex quadrilaterals covering
// 0.5% to 50% of its area. Their contours come back in full-image coordinates.
void ColorFilter::FindSquares(cv::Mat image, std::vector<std::vector<cv::Point>>& squares) const
{
    squares.clear();
    cv::Mat edges;
    cv::cvtColor(image, edges, cv::COLOR_BGR2GRAY);
    // The reduction depends on the row count only.
    const bool bReduced = edges.rows > 1500;
    if (bReduced)
    {
        const double factor = 1500.0 / edges.rows;
        cv::resize(edges, edges, cv::Size(), factor, factor, cv::INTER_LINEAR);
    }

    cv::LUT(edges, PowerCurve(3.0), edges);
    // With THRESH_OTSU the threshold argument is ignored and chosen from the histogram.
    cv::threshold(edges, edges, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    cv::erode(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(10, 10)), cv::Point(-1, -1), 1,
              cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    cv::morphologyEx(edges, edges, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(25, 25)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());

    // A white frame closes dark regions that touch the border, so that they get a contour of their own.
    const int w = edges.cols;
    const int h = edges.rows;
    const cv::Scalar white(255);
    cv::line(edges, cv::Point(0, 0), cv::Point(w, 0), white, 8, cv::LINE_8, 0);
    cv::line(edges, cv::Point(0, 0), cv::Point(0, h), white, 8, cv::LINE_8, 0);
    cv::line(edges, cv::Point(w, 0), cv::Point(w, h), white, 8, cv::LINE_8, 0);
    cv::line(edges, cv::Point(w, h), cv::Point(0, h), white, 8, cv::LINE_8, 0);

    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE, cv::Point(0, 0));

    const double area = double(h) * w;
    std::vector<cv::Point> approx;
    for (const std::vector<cv::Point>& contour : contours)
    {
        // Epsilon is 6% of the perimeter, so small bumps vanish and a rough rectangle reduces to 4
        // points.
        cv::approxPolyDP(contour, approx, 0.06 * cv::arcLength(contour, true), true);
        if (approx.size() != 4)
            continue;
        const double quadArea = std::fabs(cv::contourArea(approx));
        // The negated comparisons also reject a NaN area.
        if (!(quadArea < 0.5 * area) || !(quadArea > 0.005 * area) || !cv::isContourConvex(approx))
            continue;
        // The corner at approx[0] is not tested.
        double maxCosine = 0;
        for (int j = 2; j < 5; ++j)
            maxCosine = std::max(maxCosine, std::fabs(angle(approx[j % 4], approx[j - 2], approx[j - 1])));
        // A cosine below 0.5 keeps each tested corner between 60 and 120 degrees.
        if (maxCosine < 0.5)
            squares.push_back(contour);
    }

    if (bReduced)
    {
        // For example, 3000 rows give inverse 2.0; clamping keeps rounded points inside the image.
        const double inverse = double(image.rows) / 1500.0;
        for (std::vector<cv::Point>& square : squares)
            for (cv::Point& point : square)
                point = cv::Point(std::clamp(cvRound(point.x * inverse), 0, image.cols - 1),
                                  std::clamp(cvRound(point.y * inverse), 0, image.rows - 1));
    }
}

// Returns the cosine of the angle at p0 between p1 and p2; the 1e-10 term avoids dividing by zero
// when points coincide.
double ColorFilter::angle(cv::Point p1, cv::Point p2, cv::Point p0) const
{
    const double dx1 = p1.x - p0.x;
    const double dy1 = p1.y - p0.y;
    const double dx2 = p2.x - p0.x;
    const double dy2 = p2.y - p0.y;
    return (dx1 * dx2 + dy1 * dy2) / std::sqrt((dx1 * dx1 + dy1 * dy1) * (dx2 * dx2 + dy2 * dy2) + 1e-10);
}

void findSquares(cv::Mat image, std::vector<std::vector<cv::Point>>& squares) { ColorFilter().FindSquares(image, squares); }
