/*
 * Detects a page with the edge model. The model's probability map becomes an 8-bit edge map, its
 * border is erased, and the map is resized into the work frame. ProcessDocument finds lines and
 * candidate polygons there and picks the best one; live frames are then smoothed against the
 * previous result. The static parameters are defined here and assigned again by the constructor,
 * so creating any detector resets values that were changed at run time for every instance.
 */
#include "core/detection/DocumentDetector.h"

#include "core/detection/PolygonRanking.h"
#include "core/detection/Smoothing.h"
#include "core/detection/WorkFrame.h"

#include <opencv2/imgproc.hpp>

double DocumentDetector::varianz = 0.06;
int32_t DocumentDetector::angleSmallerAsVertical = 100;
int32_t DocumentDetector::angleGreaterAsVertical = 80;
int32_t DocumentDetector::angleSmallerAsHorizontal = 95;
int32_t DocumentDetector::angleGreaterAsHorizontal = 85;
int32_t DocumentDetector::parallelV = 5;
int32_t DocumentDetector::parallelH = 5;
double DocumentDetector::areaFactor = 0.15;
double DocumentDetector::maxDiffBottomTop = 0.5;
double DocumentDetector::minLineWidthPercent = 0.1;
double DocumentDetector::minLineHeightPercent = 0.1;
double DocumentDetector::minAreaDiffDinA4 = 0.3;
cv::Point DocumentDetector::centerPoint(156, 208);

namespace
{
// Edge responses along the border of the model's map are erased: a frame edge is never a page edge.
constexpr int kBorderEraseThickness = 5;

// Draws black lines centred on the outermost rows and columns, so a band a few pixels wide along
// each edge of the map is zeroed.
void EraseBorder(cv::Mat& map)
{
    const cv::Point topLeft(0, 0), topRight(map.cols - 1, 0);
    const cv::Point bottomRight(map.cols - 1, map.rows - 1), bottomLeft(0, map.rows - 1);
    cv::line(map, topLeft, topRight, cv::Scalar(0), kBorderEraseThickness, cv::LINE_8);
    cv::line(map, topRight, bottomRight, cv::Scalar(0), kBorderEraseThickness, cv::LINE_8);
    cv::line(map, bottomRight, bottomLeft, cv::Scalar(0), kBorderEraseThickness, cv::LINE_8);
    cv::line(map, bottomLeft, topLeft, cv::Scalar(0), kBorderEraseThickness, cv::LINE_8);
}
} // namespace

// Assigns the shared parameters again so that each new detector begins with the same values,
// whatever another instance changed.
DocumentDetector::DocumentDetector()
{
    varianz = 0.06;
    angleSmallerAsVertical = 100;
    angleGreaterAsVertical = 80;
    angleSmallerAsHorizontal = 95;
    angleGreaterAsHorizontal = 85;
    parallelV = 5;
    parallelH = 5;
    areaFactor = 0.15;
    maxDiffBottomTop = 0.5;
    minLineWidthPercent = 0.1;
    minLineHeightPercent = 0.1;
    minAreaDiffDinA4 = 0.3;
    centerPoint = cv::Point(156, 208);
}

DocumentDetector::~DocumentDetector() = default;

PolygonData DocumentDetector::DetectDocument(const cv::Mat& image, bool bStillImage)
{
    // On a model failure FinishDetection is skipped, so m_LastResult keeps its earlier value and
    // the next live frame is smoothed against it.
    if (!m_Model.ComputeMap(m_sModelPath, image, 0, m_ModelMap))
    {
        m_Result = PolygonData();
        return m_Result;
    }
    // Scaling by 255 maps probabilities from 0 to 1 onto 0 to 255; values outside that range
    // saturate.
    m_ModelMap.convertTo(m_ModelEdges, CV_8U, 255);
    EraseBorder(m_ModelEdges);
    // The work frame's orientation follows the image: landscape images get the transposed work
    // size.
    cv::resize(m_ModelEdges, m_WorkImage, CandidateFrame(m_WorkSize, image.size()), 0, 0, cv::INTER_LINEAR);
    return FinishDetection(bStillImage);
}

PolygonData DocumentDetector::TEST_DetectOnWorkImage(const cv::Mat& work, bool bStillImage)
{
    m_WorkImage = work.clone();
    return FinishDetection(bStillImage);
}

PolygonData DocumentDetector::FinishDetection(bool bStillImage)
{
    // Smoothing needs the previous result, so m_LastResult is overwritten only after SkipDocument.
    m_Result = ProcessDocument();
    if (!bStillImage)
        SkipDocument();
    m_LastResult = m_Result;
    return m_Result;
}

PolygonData DocumentDetector::ProcessDocument()
{
    Clear(false);
    if (!GetHoughlines() || !BuildPolygons())
        return PolygonData();
    // The areas are gathered in the order of m_Polygons, so the chosen index matches the supports
    // and the polygons alike. BuildPolygons returned true, so the list is not empty.
    std::vector<double> areas;
    areas.reserve(m_Polygons.size());
    for (const PolygonData& polygon : m_Polygons)
        areas.push_back(polygon.area);
    return m_Polygons[IndexOfBestCandidate(areas, m_PolygonSupports)];
}

void DocumentDetector::Clear(bool bKeepHorizontalLines)
{
    m_Polygons.clear();
    m_PolygonSupports.clear();
    m_DinA4Polygons.clear();
    m_VisitenkartenPolygons.clear();
    m_Intersections.Clear();
    m_VerticalLines.clear();
    if (!bKeepHorizontalLines)
        m_HorizontalLines.clear();
}

void DocumentDetector::SkipDocument()
{
    // The jump limit is 416 / 3 = 138 px, whatever the frame's orientation.
    SmoothCorners(m_LastResult.points, m_Result.points, m_WorkSize.height / 3, m_nSkipCount);
}

void DocumentDetector::ResetCountSkipDocument()
{
    m_nSkipCount = 0;
}
