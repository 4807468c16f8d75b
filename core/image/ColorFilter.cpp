// Document colour filters and the shared histogram stretch.
#include "core/image/ColorFilter.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

#include "core/image/FilterSizes.h"
#include "core/image/ToneCurve.h"

namespace
{

// Local background subtracted: 255 - max(0, boxMean - pixel) per channel.
void SubtractLocalBackground(cv::Mat& image, int nBox)
{
    // Example: a pixel of 60 under a box mean of 200 becomes 255 - 140 = 115. A pixel at or above
    // the mean becomes 255, because subtract saturates at 0 for 8-bit images.
    cv::Mat background;
    cv::boxFilter(image, background, -1, cv::Size(nBox, nBox), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
    cv::subtract(background, image, background);
    cv::bitwise_not(background, image);
}

}  // namespace

bool ColorFilter::PassesUnchanged(const cv::Mat& image)
{
    return image.empty() || image.channels() == 1;
}

void ColorFilter::BrightnessAndContrastAuto(const cv::Mat& source, cv::Mat& destination,
                                            double clipHistPercent) const
{
    // The test is written negated so that NaN fails as well.
    if (!(clipHistPercent >= 0))
        cv::error(cv::Error::StsAssert, "clipHistPercent >= 0", "BrightnessAndContrastAuto", __FILE__, __LINE__);
    const int nType = source.type();
    if (nType != CV_8UC1 && nType != CV_8UC3 && nType != CV_8UC4)
        cv::error(cv::Error::StsAssert, "(src.type() == CV_8UC1) || (src.type() == CV_8UC3) || (src.type() == CV_8UC4)",
                  "BrightnessAndContrastAuto", __FILE__, __LINE__);

    cv::Mat grey;
    // The grey image only sets the range; the same scale and shift then apply to every channel of
    // the source.
    if (nType == CV_8UC3)
        cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    else if (nType == CV_8UC4)
        cv::cvtColor(source, grey, cv::COLOR_BGRA2GRAY);
    else
        grey = source;

    double minGray = 0;
    double maxGray = 0;
    if (clipHistPercent == 0)
    {
        cv::minMaxLoc(grey, &minGray, &maxGray);
    }
    else
    {
        const int nHistSize = 256;
        const float range[] = {0, 256};
        const float* ranges[] = {range};
        cv::Mat hist;
        cv::calcHist(&grey, 1, nullptr, cv::Mat(), hist, 1, &nHistSize, ranges, true, false);

        std::vector<float> accumulator(nHistSize);
        accumulator[0] = hist.at<float>(0);
        for (int i = 1; i < nHistSize; ++i)
            accumulator[i] = accumulator[i - 1] + hist.at<float>(i);
        const double total = accumulator[nHistSize - 1];
        // Half the percentage is cut at each end: with 10,000 pixels and 2 %, 100 pixels are
        // dropped below and 100 above.
        const double clip = clipHistPercent * (total / 100.0) * 0.5;

        int nMin = 0;
        while (nMin < nHistSize && accumulator[nMin] < clip)
            ++nMin;
        int nMax = nHistSize - 1;
        // nMin ends as the first bin whose running count reaches clip, and nMax as the last bin
        // whose running count stays below total - clip.
        while (nMax >= 0 && accumulator[nMax] >= total - clip)
            --nMax;
        minGray = nMin;
        maxGray = nMax;
    }

    // A blank page has no range to stretch (and a positive clip can even cross the cut points):
    // dividing by it would blow every pixel up, so such a page stays as it is.
    if (maxGray <= minGray)
    {
        if (destination.data != source.data)
            source.copyTo(destination);
        return;
    }

    // Example: a grey range of 50..200 gives alpha = 1.7 and beta = -85, so 50 maps to 0 and 200
    // to 255. Values outside the range saturate.
    const float alpha = 255.0f / static_cast<float>(maxGray - minGray);
    const float beta = static_cast<float>(-minGray * alpha);

    // Taken before the conversion, which overwrites it when the destination is the source.
    cv::Mat sourceAlpha;
    if (nType == CV_8UC4)
        cv::extractChannel(source, sourceAlpha, 3);

    source.convertTo(destination, -1, alpha, beta);

    if (nType == CV_8UC4)
        cv::insertChannel(sourceAlpha, destination, 3);
}

void ColorFilter::filterDocumentAuto(cv::Mat& image, bool strong) const
{
    if (PassesUnchanged(image))
        return;
    const double backgroundExponent = strong ? 1.6 : 1.3;
    const double finalExponent = strong ? 1.6 : 2.0;
    const FilterSizes sizes = FilterSizes::ForPage(image.rows, image.cols);

    const cv::Mat element = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(sizes.nAutoElement, sizes.nAutoElement));
    const cv::Scalar borderValue = cv::morphologyDefaultBorderValue();

    // The background estimate is built beside the page, which is written only in the last pass.
    cv::Mat background;
    // Large pages are reduced as FilterSizes decides; the estimate is made small and brought back
    // to the page size at the end.
    if (sizes.bAutoReduce)
        cv::resize(image, background, cv::Size(), sizes.dAutoReduction, sizes.dAutoReduction, cv::INTER_AREA);
    // Two closing passes (dilate, then erode) fill dark strokes narrower than the element with the
    // surrounding paper.
    cv::morphologyEx(sizes.bAutoReduce ? background : image, background, cv::MORPH_CLOSE, element, cv::Point(-1, -1),
                     2, cv::BORDER_REFLECT_101, borderValue);

    cv::Mat hsv;
    cv::cvtColor(background, hsv, cv::COLOR_BGR2HSV);
    cv::Mat saturation;
    cv::extractChannel(hsv, saturation, 1);
    hsv.release();

    cv::Scalar mean;
    cv::Scalar deviation;
    cv::meanStdDev(background, mean, deviation);
    cv::Vec3b paper;
    for (int c = 0; c < 3; ++c)
        paper[c] = static_cast<uchar>(std::clamp(std::trunc(mean[c] + 0.5 * deviation[c]), 0.0, 255.0));

    // Strongly coloured areas take the paper colour, so that they are not divided away.
    const cv::Mat backgroundCurve = PowerCurve(backgroundExponent);
    background.forEach<cv::Vec3b>(
        [&saturation, &backgroundCurve, paper](cv::Vec3b& pixel, const int* position)
        {
            // Saturation runs from 0 to 255 for 8-bit HSV.
            if (saturation.at<uchar>(position[0], position[1]) > 90)
            {
                pixel = paper;
                return;
            }
            for (int c = 0; c < 3; ++c)
                pixel[c] = backgroundCurve.at<uchar>(pixel[c]);
        });
    saturation.release();

    // The blur and a second closing smooth the estimate so that it follows only slow changes of
    // the paper.
    cv::blur(background, background, cv::Size(sizes.nAutoBlur, sizes.nAutoBlur), cv::Point(-1, -1),
             cv::BORDER_REFLECT_101);
    cv::morphologyEx(background, background, cv::MORPH_CLOSE, element, cv::Point(-1, -1), 2, cv::BORDER_REFLECT_101,
                     borderValue);
    if (sizes.bAutoReduce)
        cv::resize(background, background, image.size(), 0, 0, cv::INTER_LINEAR);

    const cv::Mat finalCurve = PowerCurve(finalExponent);
    image.forEach<cv::Vec3b>(
        [&background, &finalCurve](cv::Vec3b& pixel, const int* position)
        {
            const cv::Vec3b paperPixel = background.at<cv::Vec3b>(position[0], position[1]);
            for (int c = 0; c < 3; ++c)
            {
                // A black paper value would divide by zero, so the channel is set to 0 instead.
                if (paperPixel[c] == 0)
                {
                    pixel[c] = 0;
                    continue;
                }
                // Example: 100 on paper of 200 gives 127. Anything brighter than its paper
                // saturates at 255 before the curve.
                const uchar divided = cv::saturate_cast<uchar>(pixel[c] * (255.0 / paperPixel[c]));
                pixel[c] = finalCurve.at<uchar>(divided);
            }
        });
}

void ColorFilter::filterDocumentGray(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    cv::Mat grey;
    cv::cvtColor(image, grey, cv::COLOR_RGB2GRAY);
    cv::cvtColor(grey, image, cv::COLOR_GRAY2BGR);
}

void ColorFilter::filterDocumentSW(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    // The text filter runs first; its result then has its local background subtracted again, with
    // the black-and-white box size.
    filterDocumentText(image);

    const FilterSizes sizes = FilterSizes::ForPage(image.rows, image.cols);
    SubtractLocalBackground(image, sizes.nSWBox);
    // The image is converted in place to one channel, which adaptiveThreshold requires.
    cv::cvtColor(image, image, cv::COLOR_BGR2GRAY);
    cv::adaptiveThreshold(image, image, 255, cv::ADAPTIVE_THRESH_GAUSSIAN_C, cv::THRESH_BINARY, sizes.nSWBlock,
                          sizes.nSWThresholdC);
}

void ColorFilter::filterDocumentText(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    const FilterSizes sizes = FilterSizes::ForPage(image.rows, image.cols);
    SubtractLocalBackground(image, sizes.nTextBox);
    BrightnessAndContrastAuto(image, image, 0);
    cv::LUT(image, PowerCurve(3.0), image);
    // The gain of 1.2 saturates, so any value of 213 or more becomes 255.
    image.convertTo(image, -1, 1.2, 0);
}

void ColorFilter::filterDocumentPhoto(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    BrightnessAndContrastAuto(image, image, 0);
    cv::Mat blurred;
    cv::GaussianBlur(image, blurred, cv::Size(0, 0), 3.0, 0, cv::BORDER_REFLECT_101);
    // This is an unsharp mask, 1.5 · image - 0.5 · blur: a pixel of 100 over a blur of 80 becomes
    // 110.
    cv::addWeighted(image, 1.5, blurred, -0.5, 0, image);
}

void ColorFilter::filterDocumentOriginal(cv::Mat&) const {}

void ColorFilter::filterDocumentCCITTFaxDecode(cv::Mat& image) const
{
    if (PassesUnchanged(image))
        return;
    std::vector<cv::Mat> planes;
    cv::split(image, planes);
    // Each plane is stretched over its own range, unlike the single grey-based scale of a colour
    // call, so the colour balance can shift.
    for (int i = 0; i < 3; ++i)
        BrightnessAndContrastAuto(planes[i], planes[i], 0);
    cv::merge(planes, image);
    planes.clear();

    cv::Mat unsaturated;
    cv::cvtColor(image, unsaturated, cv::COLOR_BGR2HSV);
    // The mask is 255 where saturation is at most 110.
    cv::inRange(unsaturated, cv::Scalar(0, 0, 0), cv::Scalar(180, 110, 255), unsaturated);

    // The background box is fixed here, not scaled with the page.
    cv::Mat light;
    cv::boxFilter(image, light, -1, cv::Size(400, 400), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
    cv::boxFilter(image, image, -1, cv::Size(2, 2), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
    cv::subtract(light, image, light);
    cv::bitwise_not(light, light);
    // The mask is 255 where every channel is at most 35 below its 400-pixel mean, measured after
    // the 2x2 smoothing.
    cv::inRange(light, cv::Scalar(220, 220, 220), cv::Scalar(255, 255, 255), light);

    // Either mask alone gives 128, which stays below the threshold: white needs both.
    cv::addWeighted(light, 0.5, unsaturated, 0.5, 0, light);
    cv::threshold(light, image, 130, 255, cv::THRESH_BINARY);
}
