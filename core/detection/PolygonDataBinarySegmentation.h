// The page quadrilateral of DocumentDetectorBinarySegmentation, also its result type. Fields mean
// what they mean in PolygonData; angleSum is the sum of the four turning angles (360 for a convex
// quadrilateral). A plain value.
#pragma once

#include <opencv2/core/types.hpp>

#include <cstdint>
#include <vector>

struct PolygonDataBinarySegmentation
{
    double angleSum = 0;
    // Corners top-left, top-right, bottom-right, bottom-left.
    std::vector<cv::Point> points;
    double area = 0;
    double angleTop = 100;
    double angleBottom = 100;
    double angleLeft = 100;
    double angleRight = 100;
    int32_t width = 0;
    int32_t height = 0;
    double lenBottom = 0;
    double lenTop = 0;
    double lenLeft = 0;
    double lenRight = 0;
    bool accepted = false;

    // The shape tests of PolygonData with DocumentDetectorBinarySegmentation's static parameters;
    // sets accepted when all pass.
    void FillPolygonData();
    // Computes the four edge lengths only.
    void GetDistancesBinarySegmentation();
};

double DistanceBetweenPointsBinarySegmentation(cv::Point a, cv::Point b);
