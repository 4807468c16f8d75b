// A second page-corner detector with the calling contract of DocumentDetector. It reads the
// model's page-region map (output 1, or output 0 of a model with one output), cleans the region
// with morphology, takes its boundary and derives exactly one corner per quadrant from the
// strongest boundary lines.
//
// One instance per use (live frames, still image); calls on one instance must not overlap, except
// ResetCountSkipDocument. Instances share nothing but the static parameters, so the live and the
// still detector may run on different threads at once.
#pragma once

#include "core/detection/EdgeModel.h"
#include "core/detection/FastHough.h"
#include "core/detection/Intersections.h"
#include "core/detection/PolygonDataBinarySegmentation.h"

#include <opencv2/core.hpp>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DocumentDetectorBinarySegmentation
{
public:
    DocumentDetectorBinarySegmentation();
    ~DocumentDetectorBinarySegmentation();
    DocumentDetectorBinarySegmentation(const DocumentDetectorBinarySegmentation&) = delete;
    DocumentDetectorBinarySegmentation& operator=(const DocumentDetectorBinarySegmentation&) = delete;

    // As DocumentDetector::DetectDocument: corners in the work frame or the empty result; a model
    // failure is traced once per instance; throws cv::Exception for an empty image or another
    // channel count once the model is loaded.
    PolygonDataBinarySegmentation DetectDocument(const cv::Mat& image, bool bStillImage);

    // Searches the current work image (an 8-bit boundary map) for the page.
    PolygonDataBinarySegmentation ProcessDocument();
    // Lines of both directions and the corner choice; true when all four corners were found.
    bool GetHoughlines();
    bool GetHorizontalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);
    bool GetVerticalLines(const cv::Mat& edgeImage, const cv::Mat& accumulator, int32_t nThreshold, size_t nKeep);
    // Sorts the lines by the side of the centre where they meet others and picks, per quadrant,
    // the corner nearest the centre among nearly equal ones.
    bool GetIntersectionPointsAndLUT(const cv::Mat& edgeImage);
    bool BuildPolygons();
    void Clear(bool bKeepHorizontalLines);
    void SkipDocument();
    // Restarts the smoothing count. Safe from any thread.
    void ResetCountSkipDocument();
    // Fills the work image with the colour-gradient map of image (8-bit, three channels).
    void PreprocessGradientColor(cv::Mat image);

    const cv::Mat& WorkImage() const { return m_WorkImage; }

    // Every following DetectDocument takes map (256 x 256 CV_32F) as the model's region map.
    void TEST_SetModelOutput(const cv::Mat& map) { m_Model.TEST_SetModelOutput(map); }
    // Runs the search on work (8-bit boundary map in the work frame) as DetectDocument would.
    PolygonDataBinarySegmentation TEST_DetectOnWorkImage(const cv::Mat& work, bool bStillImage);

    // Path of the model file; read when the model is first loaded.
    std::string m_sModelPath;

    static int32_t angleSmallerAsVertical;
    static int32_t angleSmallerAsHorizontal;
    static int32_t angleGreaterAsVertical;
    static int32_t angleGreaterAsHorizontal;
    static int32_t parallelV;
    static int32_t parallelH;
    static double areaFactor;
    static double maxDiffBottomTop;
    static double minLineWidthPercent;
    static double minLineHeightPercent;
    static cv::Point centerPoint;

private:
    PolygonDataBinarySegmentation FinishDetection(bool bStillImage);

    CEdgeModel m_Model;
    PolygonDataBinarySegmentation m_Result;
    cv::Mat m_WorkImage;
    std::vector<PolygonDataBinarySegmentation> m_Polygons;
    std::optional<SValuedPoint> m_TopLeftPoint;
    std::optional<SValuedPoint> m_TopRightPoint;
    std::optional<SValuedPoint> m_BottomLeftPoint;
    std::optional<SValuedPoint> m_BottomRightPoint;
    // Portrait work size; a landscape work image is searched in the transposed frame and centre.
    const cv::Size m_WorkSize{312, 416};
    PolygonDataBinarySegmentation m_LastResult;
    std::atomic<int32_t> m_nSkipCount{0};
    // Strongest first; the side lists may repeat a line once per intersection.
    std::vector<SValuedLine> m_VerticalLines;
    std::vector<SValuedLine> m_RightLines;
    std::vector<SValuedLine> m_LeftLines;
    std::vector<SValuedLine> m_HorizontalLines;
    std::vector<SValuedLine> m_TopLines;
    std::vector<SValuedLine> m_BottomLines;
    // Work buffers of this instance, reused from frame to frame; never shared between instances,
    // which may run on different threads.
    cv::Mat m_RegionMap;
    cv::Mat m_HorizontalAccumulator;
    cv::Mat m_VerticalAccumulator;
    CFastHough m_FastHough;
    // A later corner replaces the chosen one when it is up to this much closer to the centre.
    const int32_t m_nCornerTolerance = 5;
};
