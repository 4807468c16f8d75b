/*
 * Sums each corner's cross term with its predecessor in int and halves the total; an empty vector
 * gives 0.
 */
#include "core/detection/ShapeLimits.h"

double ShoelaceArea(const std::vector<cv::Point>& points)
{
    int nTwiceArea = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const cv::Point& previous = points[(i + points.size() - 1) % points.size()];
        const cv::Point& current = points[i];
        nTwiceArea += previous.x * current.y - previous.y * current.x;
    }
    return nTwiceArea / 2.0;
}
