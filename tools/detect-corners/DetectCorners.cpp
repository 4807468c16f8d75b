// detect-corners: runs the library's page detector (still-image mode) on image files and prints, one
// JSON line per file, the four corners it found in the image's own pixels, so that any outside
// evaluation can score the detector:
//   {"file": "a.jpg", "corners": [[x, y], [x, y], [x, y], [x, y]]}   top-left, top-right,
//                                                                  bottom-right, bottom-left
//   {"file": "b.jpg", "corners": null}                             no page found
//   {"file": "c.jpg", "error": "cannot read the image"}
// With --still-photo the photo goes the way the example host takes it: the edge detector, then the
// region detector when the first finds no page; each line then also says which one found it:
//   {"file": "d.jpg", "corners": [...], "detector": "region"}   "edge", "region" or null
// Usage: detect-corners [--model model.onnx] [--still-photo] image...
// Exit status 0 when every file was read, 1 otherwise, 2 for a usage error.
#include "core/detection/DocumentDetector.h"
#include "core/image/ImageManager.h"
#include "examples/host/StillPhotoPage.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgcodecs.hpp>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string JsonString(const std::string& sText)
{
    std::string sOut = "\"";
    for (unsigned char c : sText)
    {
        if (c == '"' || c == '\\')
        {
            sOut += '\\';
            sOut += static_cast<char>(c);
        }
        else if (c < 0x20)
        {
            char sEscape[8];
            std::snprintf(sEscape, sizeof sEscape, "\\u%04x", c);
            sOut += sEscape;
        }
        else
            sOut += static_cast<char>(c);
    }
    return sOut + "\"";
}

// The detector answers in its work frame (312 x 416, or 416 x 312 for a landscape image); both it
// and the image are resized with pixel centres aligned, so map centre to centre.
std::string CornersInImage(const PolygonData& result, cv::Size image)
{
    const bool bLandscape = image.width > image.height;
    const double dWorkWidth = bLandscape ? 416.0 : 312.0;
    const double dWorkHeight = bLandscape ? 312.0 : 416.0;
    std::string sOut = "[";
    for (size_t i = 0; i < result.points.size(); ++i)
    {
        const double dX = (result.points[i].x + 0.5) * image.width / dWorkWidth - 0.5;
        const double dY = (result.points[i].y + 0.5) * image.height / dWorkHeight - 0.5;
        char sPoint[64];
        std::snprintf(sPoint, sizeof sPoint, "%s[%.1f, %.1f]", i ? ", " : "", dX, dY);
        sOut += sPoint;
    }
    return sOut + "]";
}

std::string CornersJson(const std::array<cv::Point2d, 4>& corners)
{
    std::string sOut = "[";
    for (size_t i = 0; i < corners.size(); ++i)
    {
        char sPoint[64];
        std::snprintf(sPoint, sizeof sPoint, "%s[%.1f, %.1f]", i ? ", " : "", corners[i].x, corners[i].y);
        sOut += sPoint;
    }
    return sOut + "]";
}

// The still-photo path through the engine's own detection.
std::string StillPhotoResult(CImageManager& engine, const cv::Mat& image)
{
    engine.m_Image = image;
    const SStillPhotoPage page = FindPageOnStillPhoto(engine);
    switch (page.finder)
    {
    case enPageFinder::eEdgeDetector:
        return "\"corners\": " + CornersJson(page.corners) + ", \"detector\": \"edge\"";
    case enPageFinder::eRegionDetector:
        return "\"corners\": " + CornersJson(page.corners) + ", \"detector\": \"region\"";
    case enPageFinder::eNone:
        break;
    }
    return "\"corners\": null, \"detector\": null";
}
} // namespace

int main(int argc, char** argv)
{
    std::string sModel = std::string(VELUNORA_RESOURCE_DIR) + "/model.onnx";
    std::vector<std::string> files;
    bool bStillPhoto = false;
    for (int i = 1; i < argc; ++i)
    {
        const std::string sArg = argv[i];
        if (sArg == "--model" && i + 1 < argc)
            sModel = argv[++i];
        else if (sArg == "--still-photo")
            bStillPhoto = true;
        else if (sArg.starts_with("--"))
        {
            std::fprintf(stderr, "usage: %s [--model model.onnx] [--still-photo] image...\n", argv[0]);
            return 2;
        }
        else
            files.push_back(sArg);
    }

    cv::setNumThreads(1);
    DocumentDetector detector;
    detector.m_sModelPath = sModel;
    CImageManager engine;
    engine.SetClipingModelPath(sModel.c_str());
    int nStatus = 0;
    for (const std::string& sFile : files)
    {
        const cv::Mat image = cv::imread(sFile, cv::IMREAD_COLOR);
        if (image.empty())
        {
            std::printf("{\"file\": %s, \"error\": \"cannot read the image\"}\n", JsonString(sFile).c_str());
            nStatus = 1;
            continue;
        }
        if (bStillPhoto)
        {
            std::printf("{\"file\": %s, %s}\n", JsonString(sFile).c_str(), StillPhotoResult(engine, image).c_str());
            continue;
        }
        const PolygonData result = detector.DetectDocument(image, true);
        const std::string sCorners = result.accepted ? CornersInImage(result, image.size()) : "null";
        std::printf("{\"file\": %s, \"corners\": %s}\n", JsonString(sFile).c_str(), sCorners.c_str());
    }
    return nStatus;
}
