// Edge maps of DocumentDetector made without the edge model.
#include "core/detection/DocumentDetector.h"

#include "core/detection/GradientColor.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/ximgproc/structured_edge_detection.hpp>

namespace
{
// Closed shapes up to a tenth of the work frame, mostly text and texture, are wiped from the forest's map.
constexpr double kSmallShapeShare = 0.1;
// Pixels of the 8-bit forest map at or below this value form the mask of weak areas; every masked
// pixel ends up zero in the work image.
constexpr double kWeakEdge = 40;
} // namespace

void DocumentDetector::PreprocessGradientColor(cv::Mat image)
{
    m_WorkImage = GradientColorMap(image);
}

// The blur and dilation write into image's own pixels, which a cv::Mat passed by value shares with
// the caller's matrix, so the caller's image changes too; the low Canny thresholds of 5 and 20
// then keep even faint steps of the widened bright areas.
void DocumentDetector::PreprocessCanny(cv::Mat image)
{
    cv::blur(image, image, cv::Size(3, 3), cv::Point(-1, -1), cv::BORDER_REFLECT_101);
    cv::dilate(image, image, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 9)));
    cv::Canny(image, m_WorkImage, 5, 20, 3, false);
}

// Only the value channel of HSV is equalised, with clip limit 2 on 4 x 4 tiles; hue and saturation
// are left as they are.
void DocumentDetector::EnhanceContrast(cv::Mat& image)
{
    cv::medianBlur(image, image, 3);
    cv::Mat hsv;
    cv::cvtColor(image, hsv, cv::COLOR_BGR2HSV);
    std::vector<cv::Mat> channels;
    cv::split(hsv, channels);
    cv::createCLAHE(2.0, cv::Size(4, 4))->apply(channels[2], channels[2]);
    cv::merge(channels, hsv);
    cv::cvtColor(hsv, image, cv::COLOR_HSV2BGR);
}

bool DocumentDetector::RandomForest(cv::Mat image)
{
    // The forest needs three-channel floats from 0 to 1; on the false return m_WorkImage is left
    // holding this float copy.
    image.convertTo(m_WorkImage, CV_MAKETYPE(CV_32F, image.channels()), 1.0 / 255);
    if (m_WorkImage.channels() != 3 || !m_StructuredEdge)
        return false;
    cv::Mat edges;
    m_StructuredEdge->detectEdges(m_WorkImage, edges);
    edges.convertTo(m_WorkImage, CV_8U, 255);
    cv::createCLAHE(1.0, cv::Size(4, 4))->apply(m_WorkImage, m_WorkImage);

    cv::Mat mask;
    cv::threshold(m_WorkImage, mask, kWeakEdge, 255, cv::THRESH_BINARY_INV);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(mask, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
    // The limit follows m_WorkSize, not the size of image.
    const double dMaxArea = static_cast<double>(m_WorkSize.width) * m_WorkSize.height * kSmallShapeShare;
    for (size_t i = 0; i < contours.size(); ++i)
    {
        if (cv::isContourConvex(contours[i]) && cv::contourArea(contours[i]) <= dMaxArea)
            cv::drawContours(mask, contours, static_cast<int>(i), cv::Scalar(255), cv::FILLED);
    }
    // Growing the mask by two pixels each way also removes the edge rims around the weak areas and
    // the wiped shapes.
    cv::dilate(mask, mask, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));
    m_WorkImage.setTo(0, mask);
    return true;
}

bool DocumentDetector::InitStructuredEdgeDetectionPointer()
{
    // Set before the path check, so it is set whether or not the forest loads.
    m_bStructuredEdgeInit = true;
    if (m_sStructuredEdgeModelPath.empty())
        return SetLastError(eNotFound, "InitStructuredEdgeDetectionPointer no forest file set");
    try
    {
        m_StructuredEdge = cv::ximgproc::createStructuredEdgeDetection(m_sStructuredEdgeModelPath);
    }
    catch (const std::exception& e)
    {
        return SetLastError(eException, "InitStructuredEdgeDetectionPointer %s: %s",
                            m_sStructuredEdgeModelPath.c_str(), e.what());
    }
    return true;
}
