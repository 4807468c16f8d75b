// Illustration and segmentation filters: find the paper by colour regions, estimate its shading and
// divide it out.
#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include "core/image/ColorFilter.h"
#include "core/image/ToneCurve.h"

namespace
{

// Unit-length colour direction; the zero colour has no direction and gives the zero vector.
cv::Vec3f UnitVector(const cv::Vec3f& color)
{
    const double length =
        std::sqrt(double(color[0]) * color[0] + double(color[1]) * color[1] + double(color[2]) * color[2]);
    if (length <= 0)
        return cv::Vec3f(0, 0, 0);
    const double scale = 1.0 / length;
    return cv::Vec3f(float(color[0] * scale), float(color[1] * scale), float(color[2] * scale));
}

float Cosine(const cv::Vec3f& a, const cv::Vec3f& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Divides the page in place by a picture of its paper, element by element:
// saturate(page / (paper / 255)), 0 where the paper is 0. page is 8-bit, paper 8-bit or float of the
// same size and channel count. No float copy of the page is made: on large pages the time goes
// mostly into fresh full-page temporaries.
template <typename PaperSample>
void DivideByPaper(cv::Mat& page, const cv::Mat& paper)
{
    CV_Assert(page.depth() == CV_8U && paper.size() == page.size() && paper.channels() == page.channels());
    const int nPerRow = page.cols * page.channels();
    cv::parallel_for_(cv::Range(0, page.rows),
                      [&](const cv::Range& rows)
                      {
                          for (int r = rows.start; r < rows.end; ++r)
                          {
                              uchar* pPage = page.ptr<uchar>(r);
                              const PaperSample* pPaper = paper.ptr<PaperSample>(r);
                              for (int i = 0; i < nPerRow; ++i)
                              {
                                  const float divisor = static_cast<float>(pPaper[i]) / 255.0f;
                                  pPage[i] = divisor == 0 ? 0 : cv::saturate_cast<uchar>(pPage[i] / divisor);
                              }
                          }
                      });
}

// Table of 256 entries: i limited to nLow..nHigh.
cv::Mat ClampTable(int nLow, int nHigh)
{
    cv::Mat table(1, 256, CV_8U);
    for (int i = 0; i < 256; ++i)
        table.at<uchar>(i) = static_cast<uchar>(std::clamp(i, nLow, nHigh));
    return table;
}

// Limits a plane by the table and stretches it to 0..255. A plane left without range keeps its
// values and false is returned: stretching nothing would turn a blank page black.
bool ClampAndStretch(cv::Mat& plane, const cv::Mat& table)
{
    // The table rises monotonically, so the clamped range follows from the plane's own.
    double lowest = 0;
    double highest = 0;
    cv::minMaxLoc(plane, &lowest, &highest);
    if (table.at<uchar>(static_cast<int>(highest)) <= table.at<uchar>(static_cast<int>(lowest)))
        return false;
    cv::LUT(plane, table, plane);
    cv::normalize(plane, plane, 0, 255, cv::NORM_MINMAX);
    return true;
}

// One pass of the water filling over the interior cells (the frame keeps no water): each cell
// gives water towards lower neighbours and receives inflow * (heightMax - its height). Each cell
// writes only its own water and reads heights, which the pass does not write, so rows run in
// parallel.
void FlowWater(const cv::Mat& height, cv::Mat& water, double inflow, double heightMax)
{
    const int w = height.cols;
    cv::parallel_for_(cv::Range(1, std::max(height.rows - 1, 1)),
                      [&](const cv::Range& rows)
                      {
                          for (int r = rows.start; r < rows.end; ++r)
                          {
                              const float* pAbove = height.ptr<float>(r - 1);
                              const float* pHere = height.ptr<float>(r);
                              const float* pBelow = height.ptr<float>(r + 1);
                              float* pWater = water.ptr<float>(r);
                              for (int c = 1; c <= w - 2; ++c)
                              {
                                  const float h0 = pHere[c];
                                  const float sum = std::min(0.0f, pHere[c - 1] - h0) + std::min(0.0f, pHere[c + 1] - h0) +
                                                    std::min(0.0f, pBelow[c] - h0) + std::min(0.0f, pAbove[c] - h0);
                                  const float f = static_cast<float>(inflow * (heightMax - h0));
                                  pWater[c] = std::max(0.0f, 0.25f * sum + f + pWater[c]);
                              }
                          }
                      });
}

// Water filling: the plane is seen as a landscape over the page, walled where the frame touches
// non-paper, and flooded until the water levels out (or 2000 passes). The water surface, smoothed,
// is the paper's shading, which is divided out of the plane.
void DivideOutShading(cv::Mat& plane, const cv::Mat& mask)
{
    const double scale = std::min(200.0 / std::max(plane.rows, plane.cols), 1.0);
    cv::Mat terrain;
    cv::resize(plane, terrain, cv::Size(), scale, scale, cv::INTER_LINEAR);
    cv::copyMakeBorder(terrain, terrain, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    cv::Mat paper;
    cv::resize(mask, paper, cv::Size(), scale, scale, cv::INTER_NEAREST);
    cv::copyMakeBorder(paper, paper, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
    const int h = terrain.rows;
    const int w = terrain.cols;

    // Frame cells next to paper stay 0 and drain the water; the rest become walls.
    if (w >= 3)
        for (int x = 1; x <= w - 2; ++x)
        {
            if (paper.at<uchar>(1, x) == 0)
                terrain.at<uchar>(0, x) = 255;
            if (paper.at<uchar>(h - 2, x) == 0)
                terrain.at<uchar>(h - 1, x) = 255;
        }
    if (h >= 3)
        for (int y = 1; y <= h - 2; ++y)
        {
            if (paper.at<uchar>(y, 1) == 0)
                terrain.at<uchar>(y, 0) = 255;
            if (paper.at<uchar>(y, w - 2) == 0)
                terrain.at<uchar>(y, w - 1) = 255;
        }

    terrain.convertTo(terrain, CV_32F);
    cv::Mat water = cv::Mat::zeros(h, w, CV_32F);
    cv::Mat height = terrain.clone();
    cv::Mat nextHeight;
    cv::Mat difference;
    for (int t = 0; t < 2000; ++t)
    {
        double heightMax = 0;
        cv::minMaxLoc(height, nullptr, &heightMax);
        FlowWater(height, water, std::exp(-double(t)), heightMax);
        cv::add(terrain, water, nextHeight);
        cv::absdiff(height, nextHeight, difference);
        const float change = static_cast<float>(cv::sum(difference)[0]);
        std::swap(height, nextHeight);
        if (change < 50)
            break;
    }

    cv::Mat shading;
    height(cv::Rect(1, 1, w - 2, h - 2)).convertTo(shading, CV_8U);
    cv::Mat smoothed;
    cv::bilateralFilter(shading, smoothed, 15, 5.0, 5.0, cv::BORDER_REFLECT_101);
    smoothed.convertTo(shading, CV_32F);
    cv::resize(shading, shading, plane.size(), 0, 0, cv::INTER_LINEAR);
    DivideByPaper<float>(plane, shading);
}

void CheckMask(const cv::Mat& image, const cv::Mat& mask)
{
    if (mask.type() != CV_8UC1 || mask.size() != image.size())
        cv::error(cv::Error::StsBadArg, "mask must be CV_8UC1 of the page's size", "waterFilling", __FILE__, __LINE__);
}

// Planes of an HSV image.
enum enHsvPlane
{
    eSaturationPlane = 1,
    eValuePlane = 2,
};

void DivideOutPlaneShading(cv::Mat& image, const cv::Mat& mask, enHsvPlane nPlane)
{
    CheckMask(image, mask);
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    cv::Mat plane;
    cv::extractChannel(hsv, plane, nPlane);
    // Paper has a low saturation: inverted, it looks like brightness to the water filling.
    const bool bInvert = nPlane == eSaturationPlane;
    if (bInvert)
        cv::bitwise_not(plane, plane);
    DivideOutShading(plane, mask);
    if (bInvert)
        cv::bitwise_not(plane, plane);
    cv::insertChannel(plane, hsv, nPlane);
    cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);
}

// Value plane limited to 30..240 and stretched to 0..255, in place on an HSV image.
void StretchValue(cv::Mat& hsv)
{
    cv::Mat value;
    cv::extractChannel(hsv, value, eValuePlane);
    if (ClampAndStretch(value, ClampTable(30, 240)))
        cv::insertChannel(value, hsv, eValuePlane);
}

// 255 where a label is selected, else 0; CV_8UC1 of the labels' size.
cv::Mat PaintSelected(const cv::Mat& labels, const std::vector<ColorRegion>& regions, const std::vector<int>& selected)
{
    std::vector<uchar> isSelected(regions.size(), 0);
    for (int nLabel : selected)
        isSelected[nLabel] = 255;
    cv::Mat painted(labels.size(), CV_8UC1);
    painted.forEach<uchar>([&labels, &isSelected](uchar& pixel, const int* position)
                           { pixel = isSelected[static_cast<size_t>(labels.at<float>(position[0], position[1]))]; });
    return painted;
}

// A hard shadow cast over the page splits the paper into two regions of one colour a step apart in
// brightness; the choice of paper keeps the larger one and leaves out the other, whose brightness lies
// too far from it, and the inpainted paper would leave that part grey (or, where the shadow covers most
// of the page, wash out the lit part). Such a region reaches the page's border (the shadow is cast from
// outside the page) and the darker of the two keeps a good share of the other's brightness; boxes and
// rules inside the page, and dark letterhead bands, do not pass.
constexpr float kShadowedPaperShare = 0.45f;

void AddShadowedPaper(const cv::Mat& labels, const std::vector<ColorRegion>& regions, int minSize, float minCosine,
                      std::vector<int>& selected)
{
    if (selected.empty() || labels.empty())
        return;
    std::vector<uchar> isCandidate(regions.size(), 0);
    const auto mark = [&](int r, int c) { isCandidate[static_cast<size_t>(labels.at<float>(r, c))] = 1; };
    for (int c = 0; c < labels.cols; ++c)
    {
        mark(0, c);
        mark(labels.rows - 1, c);
    }
    for (int r = 0; r < labels.rows; ++r)
    {
        mark(r, 0);
        mark(r, labels.cols - 1);
    }
    for (int nLabel : selected)
        isCandidate[nLabel] = 0;
    const cv::Vec3f paper = regions[selected.front()].color;
    const float paperBrightness = static_cast<float>(cv::norm(paper));
    for (size_t i = 1; i < regions.size(); ++i)
    {
        if (!isCandidate[i] || regions[i].count < minSize || paperBrightness <= 0)
            continue;
        const float brightness = static_cast<float>(cv::norm(regions[i].color)) / paperBrightness;
        if (brightness > 0 && std::min(brightness, 1.0f / brightness) >= kShadowedPaperShare &&
            Cosine(UnitVector(regions[i].color), UnitVector(paper)) > minCosine)
            selected.push_back(static_cast<int>(i));
    }
}

}  // namespace

void ColorFilter::labelColorRegions(const cv::Mat& small, double maxDistance, cv::Mat& labels,
                                    std::vector<ColorRegion>& regions) const
{
    CV_Assert(small.type() == CV_8UC3);
    labels = cv::Mat::zeros(small.size(), CV_32F);
    regions.assign(1, ColorRegion{cv::Vec3f(-1, -1, -1), -1});

    cv::Mat directions(small.size(), CV_32FC3);
    for (int r = 0; r < small.rows; ++r)
        for (int c = 0; c < small.cols; ++c)
            directions.at<cv::Vec3f>(r, c) = UnitVector(cv::Vec3f(small.at<cv::Vec3b>(r, c)));

    const double maxDistanceSquared = maxDistance * maxDistance;
    std::vector<cv::Point> queue;
    std::vector<cv::Point> candidates;
    int nLabel = 0;
    for (int sy = 0; sy < small.rows; ++sy)
        for (int sx = 0; sx < small.cols; ++sx)
        {
            if (labels.at<float>(sy, sx) != 0)
                continue;
            ++nLabel;
            labels.at<float>(sy, sx) = static_cast<float>(nLabel);
            ColorRegion region{cv::Vec3f(small.at<cv::Vec3b>(sy, sx)), 1};
            queue.assign(1, cv::Point(sx, sy));
            // Each pixel is compared with its neighbour, not with the region's mean, so a slow
            // colour gradient stays in one region.
            for (size_t nHead = 0; nHead < queue.size(); ++nHead)
            {
                const cv::Point p = queue[nHead];
                candidates.clear();
                for (int qy = std::max(p.y - 1, 0); qy <= std::min(p.y + 1, small.rows - 1); ++qy)
                    for (int qx = std::max(p.x - 1, 0); qx <= std::min(p.x + 1, small.cols - 1); ++qx)
                        if (labels.at<float>(qy, qx) == 0)
                            candidates.emplace_back(qx, qy);

                const cv::Vec3b colorP = small.at<cv::Vec3b>(p);
                const cv::Vec3f& directionP = directions.at<cv::Vec3f>(p);
                for (const cv::Point& q : candidates)
                {
                    const cv::Vec3b colorQ = small.at<cv::Vec3b>(q);
                    double distanceSquared = 0;
                    for (int c = 0; c < 3; ++c)
                        distanceSquared += double(int(colorP[c]) - int(colorQ[c])) * (int(colorP[c]) - int(colorQ[c]));
                    if (!(Cosine(directionP, directions.at<cv::Vec3f>(q)) > 0.99995f) ||
                        !(distanceSquared < maxDistanceSquared))
                        continue;
                    labels.at<float>(q) = static_cast<float>(nLabel);
                    queue.push_back(q);
                    region.color += cv::Vec3f(colorQ);
                    ++region.count;
                }
            }
            const double inverse = 1.0 / region.count;
            for (int c = 0; c < 3; ++c)
                region.color[c] = static_cast<float>(region.color[c] * inverse);
            regions.push_back(region);
        }
}

bool ColorFilter::selectBackgroundLabels(const cv::Mat& labels, const std::vector<ColorRegion>& regions, int minSize,
                                         float minCosine, std::vector<int>& selected) const
{
    selected.clear();
    const int nLabels = static_cast<int>(regions.size()) - 1;
    if (nLabels < 1)
        return false;

    const int nBins = nLabels + 1;
    const float range[] = {0, static_cast<float>(nBins)};
    const float* ranges[] = {range};
    cv::Mat counts;
    cv::calcHist(&labels, 1, nullptr, cv::Mat(), counts, 1, &nBins, ranges, true, false);
    cv::Point largest;
    cv::minMaxLoc(counts, nullptr, nullptr, nullptr, &largest);
    const int nBackground = largest.y;
    if (nBackground < 1)
        return false;

    const cv::Vec3f background = regions[nBackground].color;
    const cv::Vec3f backgroundDirection = UnitVector(background);
    const float cosWhite = Cosine(backgroundDirection, UnitVector(cv::Vec3f(255, 255, 255)));
    double distanceWhiteSquared = 0;
    for (int c = 0; c < 3; ++c)
    {
        const double difference = std::fabs(background[c] - 255.0f);
        distanceWhiteSquared += difference * difference;
    }
    if (!(cosWhite >= 0.92f && std::sqrt(distanceWhiteSquared) <= 250))
        return false;

    selected.push_back(nBackground);
    for (int i = 1; i <= nLabels; ++i)
    {
        if (i == nBackground || counts.at<float>(i) < minSize)
            continue;
        const cv::Vec3f& color = regions[i].color;
        double distanceSquared = 0;
        for (int c = 0; c < 3; ++c)
        {
            const double difference = cv::saturate_cast<uchar>(std::fabs(color[c] - background[c]));
            distanceSquared += difference * difference;
        }
        if (Cosine(UnitVector(color), backgroundDirection) > minCosine && std::sqrt(distanceSquared) < 45)
            selected.push_back(i);
    }
    return true;
}

cv::Mat ColorFilter::backgroundSegmentation(const cv::Mat& image) const
{
    const double scale = std::min(1500.0 / std::max(image.rows, image.cols), 1.0);
    cv::Mat small;
    cv::resize(image, small, cv::Size(), scale, scale, cv::INTER_LINEAR);
    cv::medianBlur(small, small, 15);
    cv::resize(small, small, cv::Size(), 0.2, 0.2, cv::INTER_LINEAR);

    cv::Mat labels;
    std::vector<ColorRegion> regions;
    std::vector<int> selected;
    labelColorRegions(small, 15, labels, regions);
    selectBackgroundLabels(labels, regions, 101, 0.995f, selected);

    cv::Mat mask = PaintSelected(labels, regions, selected);
    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5));
    cv::morphologyEx(mask, mask, cv::MORPH_DILATE, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    cv::morphologyEx(mask, mask, cv::MORPH_ERODE, element, cv::Point(-1, -1), 2, cv::BORDER_CONSTANT,
                     cv::morphologyDefaultBorderValue());
    cv::resize(mask, mask, image.size(), 0, 0, cv::INTER_NEAREST);
    return mask;
}

void ColorFilter::waterFillingLum(cv::Mat& image, const cv::Mat& mask) const
{
    DivideOutPlaneShading(image, mask, eValuePlane);
}

void ColorFilter::waterFillingSat(cv::Mat& image, const cv::Mat& mask) const
{
    DivideOutPlaneShading(image, mask, eSaturationPlane);
}

void ColorFilter::contrAndSatEnhancement(cv::Mat& image) const
{
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    StretchValue(hsv);
    cv::Mat saturation;
    cv::extractChannel(hsv, saturation, eSaturationPlane);
    if (ClampAndStretch(saturation, ClampTable(10, 255)))
    {
        saturation.convertTo(saturation, -1, 1.25, 0);
        cv::insertChannel(saturation, hsv, eSaturationPlane);
    }
    cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);
}

void ColorFilter::filterDocumentIllustrated(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    const cv::Mat mask = backgroundSegmentation(image);
    waterFillingLum(image, mask);
    waterFillingSat(image, mask);
    contrAndSatEnhancement(image);
}

void ColorFilter::filterDocumentSegmentation(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    const cv::Size entrySize = image.size();
    int nLonger = std::max(image.rows, image.cols);
    if (nLonger > 2500)
    {
        const double scale = std::min(2500.0 / nLonger, 1.0);
        cv::resize(image, image, cv::Size(), scale, scale, cv::INTER_LINEAR);
        nLonger = std::max(image.rows, image.cols);
    }

    cv::Mat small;
    if (nLonger > 1500)
    {
        const double scale = std::min(1500.0 / nLonger, 1.0);
        cv::resize(image, small, cv::Size(), scale, scale, cv::INTER_LINEAR);
    }
    else
    {
        small = image.clone();
    }
    // Dark details narrower than the element (text) disappear before the regions are labelled.
    cv::morphologyEx(small, small, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(15, 15)),
                     cv::Point(-1, -1), 1, cv::BORDER_CONSTANT, cv::morphologyDefaultBorderValue());
    if (nLonger > 1500)
        cv::resize(small, small, cv::Size(), 0.2, 0.2, cv::INTER_LINEAR);

    cv::Mat labels;
    std::vector<ColorRegion> regions;
    std::vector<int> selected;
    labelColorRegions(small, 8, labels, regions);
    const bool bPaper = selectBackgroundLabels(labels, regions, 1001, 0.9995f, selected);
    AddShadowedPaper(labels, regions, 1001, 0.9995f, selected);

    cv::Mat content = PaintSelected(labels, regions, selected);
    cv::bitwise_not(content, content);
    cv::Mat paper(small.size(), CV_8UC3, cv::Scalar(255, 255, 255));
    if (bPaper)
        cv::inpaint(small, content, paper, 5.0, cv::INPAINT_TELEA);
    cv::resize(paper, paper, image.size(), 0, 0, cv::INTER_NEAREST);
    DivideByPaper<uchar>(image, paper);
    paper.release();

    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    StretchValue(hsv);
    cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);

    cv::LUT(image, PowerCurve(1.3), image);
    cv::resize(image, image, entrySize, 0, 0, cv::INTER_LINEAR);

    cv::Mat blurred;
    cv::GaussianBlur(image, blurred, cv::Size(0, 0), 3.0, 0, cv::BORDER_REFLECT_101);
    cv::addWeighted(image, 1.5, blurred, -0.5, 0, image);
}
