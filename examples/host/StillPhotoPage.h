// Finds the page on a still photo handed in after it was taken. Hand-held photos lean more than the
// live camera's guided frames, so the edge detector's narrow shape window misses many of them: the
// edge detector searches the photo with its window widened to the region detector's, and when it
// finds no page, the region detector is asked on the same photo. Both run through the engine's own
// still detection; the engine's detector choice and the edge detector's window are restored afterwards.
//
// Runs on the thread that owns the engine's current image (no lock of its own). The edge detector's
// window is shared by every detector of the process, so no live detection may run meanwhile.
#pragma once

#include <array>

#include <opencv2/core.hpp>

class CImageManager;

enum class enPageFinder {
  eNone = 0,            // no detector found a page
  eEdgeDetector = 1,
  eRegionDetector = 2,
};

struct SStillPhotoPage {
  enPageFinder finder = enPageFinder::eNone;
  // Top-left, top-right, bottom-right, bottom-left in pixels of the photo; unset for eNone.
  std::array<cv::Point2d, 4> corners{};
};

// The page on engine.m_Image (empty image: eNone).
SStillPhotoPage FindPageOnStillPhoto(CImageManager& engine);

// "edge detector", "region detector" or "no detector".
const char* sPageFinderName(enPageFinder finder);

// The corners as CImageManager::Cut takes them (x1, y1 .. x4, y4: top-right, bottom-right,
// bottom-left, top-left), rounded; all 0 (the whole photo) for eNone.
std::array<int, 8> CutCorners(const SStillPhotoPage& page);
