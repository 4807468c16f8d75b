/*
 * Detects a page with the region output of the two-output model. The region probability is
 * thresholded, cleaned with morphology and reduced to its outline, which is resized into the work
 * frame as an edge map. One fast Hough pass per direction gives the lines. Each crossing inside
 * the frame sorts its lines by side of the centre, the first four on each side are kept, and one
 * corner is chosen for each pair of sides. The four corners form the only candidate, which
 * FillPolygonData accepts or rejects. Live frames are smoothed against the last result as in
 * DocumentDetector.
 */
#include "core/detection/DocumentDetectorBinarySegmentation.h"

#include "core/detection/GradientColor.h"
#include "core/detection/HoughLineSearch.h"
#include "core/detection/Smoothing.h"
#include "core/detection/WorkFrame.h"

#include <opencv2/imgproc.hpp>

// This detector has its own static parameters, defined here and assigned again by the constructor.
int32_t DocumentDetectorBinarySegmentation::angleSmallerAsVertical = 115;
int32_t DocumentDetectorBinarySegmentation::angleSmallerAsHorizontal = 115;
int32_t DocumentDetectorBinarySegmentation::angleGreaterAsVertical = 65;
int32_t DocumentDetectorBinarySegmentation::angleGreaterAsHorizontal = 65;
int32_t DocumentDetectorBinarySegmentation::parallelV = 7;
int32_t DocumentDetectorBinarySegmentation::parallelH = 7;
double DocumentDetectorBinarySegmentation::areaFactor = 0.15;
double DocumentDetectorBinarySegmentation::maxDiffBottomTop = 0.5;
double DocumentDetectorBinarySegmentation::minLineWidthPercent = 0.1;
double DocumentDetectorBinarySegmentation::minLineHeightPercent = 0.1;
cv::Point DocumentDetectorBinarySegmentation::centerPoint(156, 208);

namespace
{
// The model's region map: output 1 of the two-output model.
constexpr int kRegionOutput = 1;
constexpr float kRegionProbability = 0.5f;
// Boundary lines must be fully white over a tenth of the side they run along.
constexpr double kLineFactor = 25.5;
constexpr size_t kKeepLines = 50;
// Only the first few lines met on each side of the centre compete for its corners.
constexpr size_t kLinesPerSide = 4;

// The threshold gives 0 or 1, and the conversion turns that into a 0 or 255 mask. The 2 x 2
// morphological gradient then keeps only a thin outline of the region.
cv::Mat RegionBoundary(const cv::Mat& regionMap)
{
    cv::Mat binary;
    cv::threshold(regionMap, binary, kRegionProbability, 1, cv::THRESH_BINARY);
    cv::Mat boundary;
    binary.convertTo(boundary, CV_8U, 255);
    // Closing then opening with growing kernels fills holes and removes specks of the region.
    for (int nKernel : {3, 5, 7, 9})
    {
        const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(nKernel, nKernel));
        cv::morphologyEx(boundary, boundary, cv::MORPH_CLOSE, kernel);
        cv::morphologyEx(boundary, boundary, cv::MORPH_OPEN, kernel);
    }
    cv::morphologyEx(boundary, boundary, cv::MORPH_GRADIENT, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(2, 2)));
    return boundary;
}

// Lists are filled in the order in which crossings are met, so these are the first four lines met
// for a side, not the strongest.
void KeepFirst(std::vector<SValuedLine>& lines)
{
    if (lines.size() > kLinesPerSide)
        lines.resize(kLinesPerSide);
}
} // namespace

DocumentDetectorBinarySegmentation::DocumentDetectorBinarySegmentation()
{
    angleSmallerAsVertical = 115;
    angleSmallerAsHorizontal = 115;
    angleGreaterAsVertical = 65;
    angleGreaterAsHorizontal = 65;
    parallelV = 7;
    parallelH = 7;
    areaFactor = 0.15;
    maxDiffBottomTop = 0.5;
    minLineWidthPercent = 0.1;
    minLineHeightPercent = 0.1;
    centerPoint = cv::Point(156, 208);
}

DocumentDetectorBinarySegmentation::~DocumentDetectorBinarySegmentation() = default;

PolygonDataBinarySegmentation DocumentDetectorBinarySegmentation::DetectDocument(const cv::Mat& image, bool bStillImage)
{
    // On failure the result is emptied while m_LastResult is kept, as in DocumentDetector.
    if (!m_Model.ComputeMap(m_sModelPath, image, kRegionOutput, m_RegionMap))
    {
        m_Result = PolygonDataBinarySegmentation();
        return m_Result;
    }
    cv::resize(RegionBoundary(m_RegionMap), m_WorkImage, CandidateFrame(m_WorkSize, image.size()), 0, 0,
               cv::INTER_LINEAR);
    return FinishDetection(bStillImage);
}

PolygonDataBinarySegmentation DocumentDetectorBinarySegmentation::TEST_DetectOnWorkImage(const cv::Mat& work,
                                                                                         bool bStillImage)
{
    m_WorkImage = work.clone();
    return FinishDetection(bStillImage);
}

PolygonDataBinarySegmentation DocumentDetectorBinarySegmentation::FinishDetection(bool bStillImage)
{
    // m_LastResult is replaced only after SkipDocument has compared against it.
    m_Result = ProcessDocument();
    if (!bStillImage)
        SkipDocument();
    m_LastResult = m_Result;
    return m_Result;
}

PolygonDataBinarySegmentation DocumentDetectorBinarySegmentation::ProcessDocument()
{
    Clear(false);
    if (!GetHoughlines() || !BuildPolygons())
        return PolygonDataBinarySegmentation();
    // BuildPolygons adds at most one polygon, so front is that polygon.
    return m_Polygons.front();
}

bool DocumentDetectorBinarySegmentation::GetHoughlines()
{
    // The results of the line extraction are not checked here; whether the search succeeds depends
    // only on the intersections found.
    m_FastHough.Transform(m_WorkImage, eMostlyHorizontal, m_HorizontalAccumulator);
    GetHorizontalLines(m_WorkImage, m_HorizontalAccumulator, static_cast<int32_t>(m_WorkImage.cols * kLineFactor),
                       kKeepLines);
    m_FastHough.Transform(m_WorkImage, eMostlyVertical, m_VerticalAccumulator);
    GetVerticalLines(m_WorkImage, m_VerticalAccumulator, static_cast<int32_t>(m_WorkImage.rows * kLineFactor),
                     kKeepLines);
    return GetIntersectionPointsAndLUT(m_WorkImage);
}

bool DocumentDetectorBinarySegmentation::GetHorizontalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator,
                                                            int32_t nThreshold, size_t nKeep)
{
    return ExtractLines(edgeImage, accumulator, nThreshold, nKeep, eMostlyHorizontal, m_HorizontalLines);
}

bool DocumentDetectorBinarySegmentation::GetVerticalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator,
                                                          int32_t nThreshold, size_t nKeep)
{
    return ExtractLines(edgeImage, accumulator, nThreshold, nKeep, eMostlyVertical, m_VerticalLines);
}

bool DocumentDetectorBinarySegmentation::GetIntersectionPointsAndLUT(const cv::Mat& edgeImage)
{
    // Each crossing inside the frame assigns its vertical line to the left or right side and its
    // horizontal line to the top or bottom side. A line is added once per crossing, so it can
    // appear several times in a side list, and a point exactly on the centre counts as left or
    // top.
    const cv::Point centre = CandidateCentre(centerPoint, edgeImage.size());
    for (const SValuedLine& vertical : m_VerticalLines)
    {
        for (const SValuedLine& horizontal : m_HorizontalLines)
        {
            cv::Point point;
            if (!IntersectInside(vertical.segment, horizontal.segment, edgeImage.size(), point))
                continue;
            (point.x > centre.x ? m_RightLines : m_LeftLines).push_back(vertical);
            (point.y > centre.y ? m_BottomLines : m_TopLines).push_back(horizontal);
        }
    }
    for (std::vector<SValuedLine>* lines : {&m_RightLines, &m_LeftLines, &m_TopLines, &m_BottomLines})
        KeepFirst(*lines);

    const cv::Size frame = edgeImage.size();
    // Each corner is set only when ChooseCornerNearCentre finds one for that pair of side lists
    // within m_nCornerTolerance; otherwise it stays empty after Clear.
    ChooseCornerNearCentre(m_LeftLines, m_TopLines, frame, centre, m_nCornerTolerance, m_TopLeftPoint);
    ChooseCornerNearCentre(m_RightLines, m_TopLines, frame, centre, m_nCornerTolerance, m_TopRightPoint);
    ChooseCornerNearCentre(m_LeftLines, m_BottomLines, frame, centre, m_nCornerTolerance, m_BottomLeftPoint);
    ChooseCornerNearCentre(m_RightLines, m_BottomLines, frame, centre, m_nCornerTolerance, m_BottomRightPoint);
    return m_TopLeftPoint && m_TopRightPoint && m_BottomLeftPoint && m_BottomRightPoint;
}

bool DocumentDetectorBinarySegmentation::BuildPolygons()
{
    // With a corner missing no candidate is made; after Clear the list is empty, so this returns
    // false.
    if (!m_TopLeftPoint || !m_TopRightPoint || !m_BottomRightPoint || !m_BottomLeftPoint)
        return !m_Polygons.empty();
    PolygonDataBinarySegmentation polygon;
    polygon.points = {m_TopLeftPoint->point, m_TopRightPoint->point, m_BottomRightPoint->point, m_BottomLeftPoint->point};
    // The candidate carries the frame size in the work image's orientation, which FillPolygonData
    // uses for its tests.
    const cv::Size frame = CandidateFrame(m_WorkSize, m_WorkImage.size());
    polygon.width = frame.width;
    polygon.height = frame.height;
    polygon.FillPolygonData();
    // Only an accepted candidate is kept, so a rejected shape makes ProcessDocument return the
    // empty result.
    if (polygon.accepted)
        m_Polygons.push_back(std::move(polygon));
    return !m_Polygons.empty();
}

// Resets the corners and every line list of the last search, so the next search never mixes with
// the old one.
void DocumentDetectorBinarySegmentation::Clear(bool bKeepHorizontalLines)
{
    m_Polygons.clear();
    m_TopLeftPoint.reset();
    m_TopRightPoint.reset();
    m_BottomLeftPoint.reset();
    m_BottomRightPoint.reset();
    m_VerticalLines.clear();
    m_RightLines.clear();
    m_LeftLines.clear();
    m_TopLines.clear();
    m_BottomLines.clear();
    if (!bKeepHorizontalLines)
        m_HorizontalLines.clear();
}

void DocumentDetectorBinarySegmentation::SkipDocument()
{
    // Same rule as DocumentDetector: corners that jump more than 416 / 3 = 138 px are put back,
    // counted in m_nSkipCount.
    SmoothCorners(m_LastResult.points, m_Result.points, m_WorkSize.height / 3, m_nSkipCount);
}

void DocumentDetectorBinarySegmentation::ResetCountSkipDocument()
{
    m_nSkipCount = 0;
}

// The gradient colour map replaces the work image directly, so a following ProcessDocument
// searches that map instead of the model's outline.
void DocumentDetectorBinarySegmentation::PreprocessGradientColor(cv::Mat image)
{
    m_WorkImage = GradientColorMap(image);
}
