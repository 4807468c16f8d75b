// A page quadrilateral of DocumentDetector: its corners, measured edges and angles and whether it
// passed the shape tests. Also the result type of DocumentDetector::DetectDocument. A plain value.
#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

struct PolygonData
{
    // Corners top-left, top-right, bottom-right, bottom-left (p0 to p3).
    std::vector<cv::Point> points;
    // Signed shoelace area; positive for the corner order above on a y-down image.
    double area = 0;
    // Angle between the top (p0 - p1) resp. bottom (p3 - p2) edge and the vertical, 0 to 90.
    double angleTop = 100;
    double angleBottom = 100;
    // |angleTop - angleBottom|, set only for an accepted candidate.
    double angleDiffTopBottom = 0;
    // Angle between the left (p0 - p3) resp. right (p1 - p2) edge and the horizontal, 0 to 90.
    double angleLeft = 100;
    double angleRight = 100;
    bool isDinA4 = false;
    bool isVisitenkarte = false;
    double dinA4Likeness = 100;
    double visitenkarteLikeness = 100;
    // Size of the frame the tests refer to.
    int32_t width = 0;
    int32_t height = 0;
    double lenBottom = 0;
    double lenTop = 0;
    double lenLeft = 0;
    double lenRight = 0;
    bool accepted = false;

    // Measures the four corners in points against width and height and runs the shape tests with
    // DocumentDetector's static parameters; sets accepted and angleDiffTopBottom when all pass.
    void FillPolygonData();
    // The shape tests on the stored values; folds stored angles above 90; leaves accepted alone.
    bool IsAcceptedForm();
    // Computes the four edge lengths only.
    void GetDistances();

    // Ratio tests of the edge lengths against a portrait DIN A4 sheet (70/99) and a business card
    // (85/55) within DocumentDetector::varianz; the likeness values are 0 for a perfect match.
    bool CheckIfDinA4() const;
    bool CheckIfVisitenkarte() const;
    double CheckDinA4Likeness() const;
    double CheckVisitenkarteLikeness() const;
};

// Euclidean distance of two points.
double DistanceBetweenPoints(cv::Point a, cv::Point b);
