// Page images drawn in code for the filter tests and benchmarks. Sizes scale the drawing, so a page
// looks alike at 64 x 48 and at 2500 x 3500 pixels.
#pragma once

#include <algorithm>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

// Light, slightly unevenly lit paper (BGR) with rows of dark text-like strokes.
inline cv::Mat DrawTextPage(cv::Size size)
{
    cv::Mat page(size, CV_8UC3);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c)
        {
            const int shade = 30 * (r + c) / (size.height + size.width);  // lighter to the top left
            page.at<cv::Vec3b>(r, c) = cv::Vec3b(uchar(235 - shade), uchar(238 - shade), uchar(240 - shade));
        }
    const int unit = std::max(1, std::min(size.width, size.height) / 24);
    for (int y = 3 * unit; y + 2 * unit < size.height - 2 * unit; y += 3 * unit)
        for (int x = 2 * unit; x + 2 * unit < size.width - 2 * unit; x += 3 * unit)
            cv::rectangle(page, cv::Rect(x, y, 2 * unit, std::max(1, unit / 2)), cv::Scalar(40, 35, 30), cv::FILLED);
    return page;
}

// The same value everywhere.
inline cv::Mat DrawBlankPage(cv::Size size, cv::Scalar color)
{
    return cv::Mat(size, CV_8UC3, color);
}

// Photo-like smooth gradient through saturated colours.
inline cv::Mat DrawGradientPhoto(cv::Size size)
{
    cv::Mat photo(size, CV_8UC3);
    for (int r = 0; r < size.height; ++r)
        for (int c = 0; c < size.width; ++c)
            photo.at<cv::Vec3b>(r, c) = cv::Vec3b(uchar(40 + 180 * c / size.width), uchar(60 + 120 * r / size.height),
                                                  uchar(220 - 180 * c / size.width));
    return photo;
}

// Text page with a dark, straight-edged picture in the middle; picture gives its rectangle.
inline cv::Mat DrawPageWithPicture(cv::Size size, cv::Rect& picture)
{
    cv::Mat page = DrawTextPage(size);
    picture = cv::Rect(size.width / 4, size.height / 4, size.width / 2, size.height / 3);
    // Text keeps a margin from the picture, as on a printed page.
    const int margin = std::max(1, std::min(size.width, size.height) / 24);
    const cv::Rect clearing(picture.x - margin, picture.y - margin, picture.width + 2 * margin, picture.height + 2 * margin);
    cv::rectangle(page, clearing, cv::Scalar(222, 225, 227), cv::FILLED);
    cv::rectangle(page, picture, cv::Scalar(70, 60, 50), cv::FILLED);
    return page;
}

// A page covering the middle of a dark desk.
inline cv::Mat DrawPageOnDesk(cv::Size size, cv::Scalar desk)
{
    cv::Mat image(size, CV_8UC3, desk);
    const cv::Rect sheet(size.width / 3, size.height / 3, size.width / 3, size.height / 3);
    DrawTextPage(sheet.size()).copyTo(image(sheet));
    return image;
}
