// Finds the four corners of a paper page in a camera frame or a still image. An edge model turns
// the image into an edge-probability map; a fast Hough search finds straight edges on it, every
// quadrilateral those edges allow is tested for a plausible page shape, the largest well-supported
// one wins, and live frames are smoothed against the previous frame.
//
// One instance per use (live frames, still image): calls on one instance must not overlap, except
// ResetCountSkipDocument, which any thread may call. The static parameters are shared by every
// instance, assigned by every constructor and read at each use.
#pragma once

#include "core/detection/EdgeModel.h"
#include "core/detection/HoughLineSearch.h"
#include "core/detection/Intersections.h"
#include "core/detection/PolygonData.h"
#include "core/foundation/ErrorHandler.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cv::ximgproc
{
class StructuredEdgeDetection;
}

class DocumentDetector : public CErrorHandler
{
public:
    DocumentDetector();
    ~DocumentDetector();
    DocumentDetector(const DocumentDetector&) = delete;
    DocumentDetector& operator=(const DocumentDetector&) = delete;

    // Corners of the page in image (8-bit, 3 or 4 channels, BGR(A), any size), in the order
    // top-left, top-right, bottom-right, bottom-left, in pixels of the work frame: 416 x 312 when
    // the image has more columns than rows, else 312 x 416. Mapping them to the image is the
    // caller's task. Candidates are tested in the work frame's own orientation (size and
    // centerPoint transposed for a landscape frame). Returns the empty result (no points, accepted false) when no page was found or
    // the model failed; a model failure is traced once per instance and sets no last error.
    // A live frame (bStillImage false) is smoothed against the previous result; the result of
    // either kind of call, an empty one too, becomes the reference for the next live frame (a
    // model failure leaves the reference as it was).
    // Throws cv::Exception for an empty image or another channel count once the model is loaded.
    PolygonData DetectDocument(const cv::Mat& image, bool bStillImage);

    // Searches the current work image (an 8-bit edge map) and returns the best candidate or the
    // empty result.
    PolygonData ProcessDocument();

    // Empties the per-call lists; the horizontal lines stay when bKeepHorizontalLines is true.
    void Clear(bool bKeepHorizontalLines);

    // Puts back the corners of the current result that jumped more than a third of the work height
    // since the last result; after five such frames one frame passes unchanged.
    void SkipDocument();
    // Restarts the smoothing count. Safe from any thread.
    void ResetCountSkipDocument();

    // The line search on the work image: horizontal lines once, vertical lines at up to three
    // thresholds until all four quadrants hold an intersection. True when they do.
    bool GetHoughlines();
    bool GetHorizontalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);
    bool GetVerticalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);
    bool GetIntersectionPointsAndLUT(const cv::Mat& edgeImage);
    LUTLines getIpOriginData(cv::Point point) const;
    // One pass over an accumulator of all directions: its strongest lines, split into vertical and
    // horizontal ones, near-identical lines merged, intersections added to the quadrant lists.
    bool GetLocalExtr(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);

    // Fills the candidate list from the quadrant points; true when a candidate was accepted.
    bool BuildPolygons();
    bool ConsistsOfFourEdges(cv::Point topLeft, cv::Point topRight, cv::Point bottomRight, cv::Point bottomLeft) const;
    // Keeps the candidates that pass the shape tests on their stored values; true when any remain.
    bool FilterFalsePolygons();
    void GetDinA4Polygons();
    void GetVisitenkartenPolys();
    // Moves each corner of polygon half way to the nearest strong corner of image (8-bit, one
    // channel) within 30 px; false, and polygon unchanged, unless all four corners have one.
    bool InnerPolygon(const cv::Mat& image, PolygonData& polygon);
    // Orders points by increasing distance from centerPoint (equal distances keep their order).
    static void sortPoints(std::vector<cv::Point>& points);
    // The midpoint of p and the nearest candidate within 30 px (of equal distances the later).
    static bool closest(const std::vector<cv::Point2f>& candidates, cv::Point p, cv::Point& out);

    // Edge maps made without the model, written to the work image for ProcessDocument.
    // Colour morphology and Otsu thresholds per channel (8-bit, three channels).
    void PreprocessGradientColor(cv::Mat image);
    // Blurs and dilates image in place, then Canny edges.
    void PreprocessCanny(cv::Mat image);
    // Median blur and local histogram equalisation of the brightness (8-bit, three channels).
    void EnhanceContrast(cv::Mat& image);
    // Structured-forest edges with small closed shapes removed; false when no forest is loaded or
    // image does not have three channels.
    bool RandomForest(cv::Mat image);
    // Loads the forest from m_sStructuredEdgeModelPath, replacing a loaded one; on failure (also an
    // empty path) sets the last error (4 no path, 11 unreadable file) and returns false, keeping a
    // forest loaded before. Marks the forest as initialised in every case.
    bool InitStructuredEdgeDetectionPointer();
    bool IsStructuredEdgeInitialised() const { return m_bStructuredEdgeInit; }

    // Valid until the next call: later frames reuse its buffer.
    const cv::Mat& WorkImage() const { return m_WorkImage; }
    const std::vector<PolygonData>& Polygons() const { return m_Polygons; }
    const std::vector<PolygonData>& DinA4Polygons() const { return m_DinA4Polygons; }
    const std::vector<PolygonData>& VisitenkartenPolygons() const { return m_VisitenkartenPolygons; }
    const SIntersectionSet& Intersections() const { return m_Intersections; }
    const std::vector<SValuedLine>& HorizontalLines() const { return m_HorizontalLines; }

    // Every following DetectDocument takes map (256 x 256 CV_32F) as the model's output.
    void TEST_SetModelOutput(const cv::Mat& map) { m_Model.TEST_SetModelOutput(map); }
    // Runs the search on work (8-bit edge map in the work frame) as DetectDocument would after the
    // model, smoothing included unless bStillImage.
    PolygonData TEST_DetectOnWorkImage(const cv::Mat& work, bool bStillImage);
    // Every following search computes its Hough accumulators with transform instead of the own fast
    // transform (to time the library's transform in the same detector); nullptr restores it.
    using HoughTransform = void (*)(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator);
    void TEST_SetHoughTransform(HoughTransform transform) { m_HoughTransform = transform; }

    // Path of the edge model file; read when the model is first loaded.
    std::string m_sModelPath;
    // Path of the trained structured-edge forest, kept apart from the model's path.
    std::string m_sStructuredEdgeModelPath;

    static double varianz;
    static int32_t angleSmallerAsVertical;
    static int32_t angleGreaterAsVertical;
    static int32_t angleSmallerAsHorizontal;
    static int32_t angleGreaterAsHorizontal;
    static int32_t parallelV;
    static int32_t parallelH;
    static double areaFactor;
    static double maxDiffBottomTop;
    static double minLineWidthPercent;
    static double minLineHeightPercent;
    static double minAreaDiffDinA4;
    static cv::Point centerPoint;

private:
    PolygonData FinishDetection(bool bStillImage);
    void HoughAccumulator(const cv::Mat& edgeMap, enHoughAngleRange eRange, cv::Mat& accumulator);

    CEdgeModel m_Model;
    PolygonData m_Result;
    cv::Mat m_WorkImage;
    std::vector<PolygonData> m_Polygons;
    // Line support of each candidate, parallel to m_Polygons.
    std::vector<int32_t> m_PolygonSupports;
    std::vector<PolygonData> m_DinA4Polygons;
    std::vector<PolygonData> m_VisitenkartenPolygons;
    // Intersection points by quadrant and the lines meeting at each.
    SIntersectionSet m_Intersections;
    // Size of the portrait work image and the smoothing limit's base. Candidates of a landscape
    // work image are tested in the transposed frame, around the transposed centerPoint.
    const cv::Size m_WorkSize{312, 416};
    PolygonData m_LastResult;
    std::atomic<int32_t> m_nSkipCount{0};
    // Strongest first.
    std::vector<SValuedLine> m_HorizontalLines;
    std::vector<SValuedLine> m_VerticalLines;
    // Work buffers kept between calls so that a frame allocates nothing large: the model's map,
    // as probabilities and as 8-bit edges, and both Hough accumulators.
    cv::Mat m_ModelMap;
    cv::Mat m_ModelEdges;
    cv::Mat m_HorizontalAccumulator;
    cv::Mat m_VerticalAccumulator;
    CFastHough m_FastHough;
    HoughTransform m_HoughTransform = nullptr;
    std::shared_ptr<cv::ximgproc::StructuredEdgeDetection> m_StructuredEdge;
    bool m_bStructuredEdgeInit = false;
};
