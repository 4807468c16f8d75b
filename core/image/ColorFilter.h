// The page filters behind the colour modes of a page. ColorFilter holds no state: create one on the
// stack per call; any thread may use its own object (the image engine runs them under its image
// lock). Pages are 8-bit BGR images (CV_8UC3); grey and black-and-white pages have one channel.
//
// Every filter works in place and leaves a one-channel or empty image unchanged. The filters catch
// nothing: a failure inside OpenCV, including the kernel sizes that become 0 on very small pages,
// arrives as cv::Exception and the caller reports it. A filter that fails part-way leaves the page
// as far as it got.
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

// One colour region found by labelColorRegions: its mean colour (blue, green, red) and pixel count.
struct ColorRegion
{
    cv::Vec3f color;
    int32_t count;
};

class ColorFilter
{
public:
    // --- Document filters ---

    // Background-normalising colour filter: divides the page by a closed and blurred estimate of
    // its paper. strong selects the exponents 1.6/1.6 (else 1.3/2.0); the image engine passes true.
    // Keeps size and type. Throws for pages whose longer side is under 80 pixels.
    void filterDocumentAuto(cv::Mat& image, bool strong) const;

    // Grey page kept in three equal channels. The weights 0.299/0.587/0.114 apply to the stored
    // channel order blue/green/red, as pages filtered so far were made.
    void filterDocumentGray(cv::Mat& image) const;

    // Black-and-white page (CV_8UC1, values 0 and 255) by the text filter and an adaptive threshold.
    // Throws for pages whose longer side is under 16 pixels.
    void filterDocumentSW(cv::Mat& image) const;

    // High-contrast text page: local background subtracted, stretched, cubic curve, gain 1.2.
    // Keeps size and type. Throws for pages whose longer side is under 16 pixels.
    void filterDocumentText(cv::Mat& image) const;

    // Stretched and sharpened photo. Keeps size and type.
    void filterDocumentPhoto(cv::Mat& image) const;

    // Leaves the page as it is.
    void filterDocumentOriginal(cv::Mat& image) const;

    // Black-and-white page (CV_8UC1, values 0 and 255): white where a pixel is light after the
    // background division and of low saturation, black elsewhere.
    void filterDocumentCCITTFaxDecode(cv::Mat& image) const;

    // Linear stretch of the grey histogram: the darkest grey value (after cutting clipHistPercent / 2
    // percent of the pixels at each end) becomes 0, the brightest 255; the same scale and shift on
    // every channel. Accepts CV_8UC1, CV_8UC3 and CV_8UC4 (whose fourth channel is kept);
    // destination may be the source. A histogram without range (a blank page) is copied unchanged.
    // Throws cv::Exception (StsAssert) for a negative clipHistPercent or another image type.
    void BrightnessAndContrastAuto(const cv::Mat& source, cv::Mat& destination, double clipHistPercent) const;

    // --- Illustration and segmentation filters ---

    // Evens out the lighting of a photographed page: brightness and saturation shading estimated
    // over the paper found by backgroundSegmentation, divided out, then contrast and saturation
    // raised. Keeps size and type.
    void filterDocumentIllustrated(cv::Mat& image) const;

    // Divides the page by an inpainted picture of its bare paper, then stretches the value plane,
    // applies a gamma curve and sharpens. Works at most at 2500 pixels on the longer side and
    // returns at the entry size and type.
    void filterDocumentSegmentation(cv::Mat& image) const;

    // New mask (CV_8UC1, page size): 255 on paper, 0 elsewhere. All zero when the largest colour
    // region is not paper-like. The page is not changed.
    cv::Mat backgroundSegmentation(const cv::Mat& image) const;

    // Divide the shading of the brightness (value plane), respectively of the inverted saturation,
    // out of the page. mask is a CV_8UC1 mask of the page's size (255 = paper); other masks throw.
    void waterFillingLum(cv::Mat& image, const cv::Mat& mask) const;
    void waterFillingSat(cv::Mat& image, const cv::Mat& mask) const;

    // Value plane clamped to 30..240 and stretched to 0..255; saturation raised to at least 10,
    // stretched and scaled by 1.25. A plane without range is kept as it is.
    void contrAndSatEnhancement(cv::Mat& image) const;

    // Flood fill of a small CV_8UC3 image into regions of neighbouring pixels of nearly the same
    // colour direction (cosine > 0.99995) and distance below maxDistance. labels becomes CV_32FC1
    // with labels 1, 2, ... in scan order; regions[n] describes label n, regions[0] is a placeholder
    // with colour (-1, -1, -1) and count -1.
    void labelColorRegions(const cv::Mat& small, double maxDistance, cv::Mat& labels,
                           std::vector<ColorRegion>& regions) const;

    // Chooses the paper labels: the largest region (lowest label on ties) when it is paper-like
    // (near white in direction and distance), plus every region of at least minSize pixels whose
    // colour is close to it (cosine above minCosine, distance below 45). Returns whether the largest
    // region is paper; selected is empty when it is not.
    bool selectBackgroundLabels(const cv::Mat& labels, const std::vector<ColorRegion>& regions,
                                int minSize, float minCosine, std::vector<int>& selected) const;

    // --- Second automatic filter ---

    // A mostly coloured page (more than half of the pixels with saturation above 110) is brightened
    // and stretched; any other page gets a background division with its dark square pictures kept
    // in the brightened page's tones, then sharpening. Keeps size and type. Throws for pages whose
    // longer side is under 10 pixels.
    void filterDocumentAuto2(cv::Mat& image) const;

    // Fills squares (cleared first) with the contours of dark, convex, four-cornered regions that
    // cover between 0.5 % and 50 % of the image, in image coordinates. image is CV_8UC3.
    void FindSquares(cv::Mat image, std::vector<std::vector<cv::Point>>& squares) const;

    // Cosine of the angle at p0 between p0->p1 and p0->p2 (signed).
    double angle(cv::Point p1, cv::Point p2, cv::Point p0) const;

private:
    // Grey and black-and-white pages (one channel) and empty images pass every page filter as they are.
    static bool PassesUnchanged(const cv::Mat& image);
};

// The squares of FindSquares, as a free function of the engine.
void findSquares(cv::Mat image, std::vector<std::vector<cv::Point>>& squares);
