// Page corners: live camera frames through the smoothed live detectors (no image lock), the still
// current image through the still detectors, and the cancel flag of a running live calculation.
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "core/foundation/HostCallbacks.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

namespace {

constexpr const char* kRectStatsEvent = "Calc Rect Preprocess Stats";

// What the engine takes from either detector's result.
struct SDetectedPage {
  bool bAccepted = false;
  std::vector<cv::Point> points;  // top-left, top-right, bottom-right, bottom-left
};

template <class Result>
SDetectedPage TakeResult(const Result& result) {
  return {result.accepted, result.points};
}

// The model path reaches the detector as a copy taken under its guard, written where the detector runs.
template <class Detector>
auto DetectWithModel(Detector& detector, const std::string& sModel, const cv::Mat& image, bool bStill) {
  detector.m_sModelPath = sModel;
  return detector.DetectDocument(image, bStill);
}

// Reports the detector's corners as corner 1 top-right, 2 bottom-right, 3 bottom-left, 4 top-left.
bool ReportCorners(const SDetectedPage& page, int* const aOutputs[8]) {
  if (!page.bAccepted || page.points.size() != 4) return false;
  const cv::Point corners[4] = {page.points[1], page.points[2], page.points[3], page.points[0]};
  for (int i = 0; i < 4; ++i) {
    if (aOutputs[2 * i] != nullptr) *aOutputs[2 * i] = corners[i].x;
    if (aOutputs[2 * i + 1] != nullptr) *aOutputs[2 * i + 1] = corners[i].y;
  }
  return true;
}

// Runs a detector; its exceptions become the last error with the texts of the live (bStill false)
// or the still detection.
template <class Detect>
bool RunDetector(CErrorHandler& handler, bool bStill, SDetectedPage& page, Detect detect) {
  try {
    page = detect();
    return true;
  } catch (const cv::Exception& e) {
    return bStill ? handler.SetLastError(eFailed, "CalcClipingAktImage %s", e.what())
                  : handler.SetLastError(eFailed, "CalcClipingImage Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return bStill ? handler.SetLastError(eFailed, "CalcClipingAktImage bad_alloc Exception  %s", e.what())
                  : handler.SetLastError(eFailed, "CalcClipingImage bad_alloc Exception  %s", e.what());
  } catch (const std::exception& e) {
    return bStill ? handler.SetLastError(eException, "CalcClipingAktImage std::Exception %s", e.what())
                  : handler.SetLastError(eException, "CalcClipingImage std::Exception %s", e.what());
  } catch (...) {
    return bStill ? handler.SetLastError(eInvalidState, "CalcClipingAktImage failed Unknown Exception")
                  : handler.SetLastError(eInvalidState, "CalcClipingImage failed Unknown Exception");
  }
}

}  // namespace

bool CImageManager::LoadAndCalcClipingColor(uchar* frame, int width, int height, int* x1, int* y1, int* x2, int* y2,
                                            int* x3, int* y3, int* x4, int* y4, bool bBGRA, int cropX, int cropY,
                                            int cropWidth, int cropHeight) {
  m_bCancelCliping = false;
  // The frame is wrapped, not copied; only the turn and the NV21 conversion make a new image.
  cv::Mat work;
  try {
    if (frame != nullptr && width > 0 && height > 0) {
      if (bBGRA) {
        cv::Mat bgra(height, width, CV_8UC4, frame);
        if (cropWidth > 0 && cropHeight > 0) bgra = bgra(cv::Rect(cropX, cropY, cropWidth, cropHeight));
        if (width > height)
          cv::rotate(bgra, work, cv::ROTATE_90_CLOCKWISE);
        else
          work = bgra;
      } else {
        const int nRows = height + height / 2;
        Tracer().Write(11, "LoadAndCalcClipingColor Memory:%X Size:%d muss manuell freigegeben werden",
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(frame)), nRows * width);
        cv::cvtColor(cv::Mat(nRows, width, CV_8UC1, frame), work, cv::COLOR_YUV2BGR_NV21);
      }
    }
  } catch (const std::exception& e) {
    return SetLastError(eFailed, "LoadAndCalcClipingColor %s", e.what());
  }
  return CalcClipingImage(work, x1, y1, x2, y2, x3, y3, x4, y4);
}

bool CImageManager::LoadAndCalcCliping(uchar* frame, int width, int height, int* x1, int* y1, int* x2, int* y2,
                                       int* x3, int* y3, int* x4, int* y4) {
  Tracer().Write(41, "LoadAndCalcCliping Image width:%d, height:%d", width, height);
  // The frame takes the place of m_Image: a changed page is written first, as every intake does.
  SaveDirtyPage();
  CImageLockGuard lock(*this, "LoadAndCalcCliping");
  try {
    m_Image.release();
    // The detectors read colour pictures; a grey frame is one with three equal channels.
    if (frame != nullptr && width > 0 && height > 0)
      cv::cvtColor(cv::Mat(height, width, CV_8UC1, frame), m_Image, cv::COLOR_GRAY2BGR);
  } catch (const std::exception& e) {
    return SetLastError(eFailed, "LoadAndCalcCliping %s", e.what());
  }
  if (m_Image.empty()) {
    Tracer().Write(41, "LoadAndCalcCliping m_Image.data==NULL");
    return false;
  }
  return CalcClipingImage(m_Image, x1, y1, x2, y2, x3, y3, x4, y4);
}

bool CImageManager::CalcClipingImage(cv::Mat& image, int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4,
                                     int* y4) {
  int* const aOutputs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  if (!CheckMat(image, "CalcClipingImage Image 1") || ShouldAbortCliping(1)) {
    image.release();
    return false;
  }
  SDetectedPage page;
  const std::string sModel = ClipingModelPath();
  const bool bRan = RunDetector(*this, false, page, [&] {
    return m_bUseBinaryDocumentDetector ? TakeResult(DetectWithModel(m_BinaryDetectorLive, sModel, image, false))
                                        : TakeResult(DetectWithModel(m_DetectorLive, sModel, image, false));
  });
  image.release();
  if (!bRan || ShouldAbortCliping(2)) return false;
  return ReportCorners(page, aOutputs);
}

bool CImageManager::CalcClipingAktImage(int* x1, int* y1, int* x2, int* y2, int* x3, int* y3, int* x4, int* y4) {
  int* const aOutputs[8] = {x1, y1, x2, y2, x3, y3, x4, y4};
  SendEventToAppCenter(kRectStatsEvent, static_cast<uint32_t>(m_nRectStatsHigh) << 16 | m_nRectStatsLow);
  m_bCancelCliping = false;
  Tracer().Write(41, "CalcClipingAktImage m_Image cols:%d, rows:%d", m_Image.cols, m_Image.rows);
  if (m_Image.empty()) {
    Tracer().Write(41, "CalcClipingAktImage m_Image.data==NULL");
    return false;
  }
  SDetectedPage page;
  const std::string sModel = ClipingModelPath();
  if (!RunDetector(*this, true, page, [&] {
        return m_bUseBinaryDocumentDetector
                   ? TakeResult(DetectWithModel(m_BinaryDetectorStill, sModel, m_Image, true))
                   : TakeResult(DetectWithModel(m_DetectorStill, sModel, m_Image, true));
      }))
    return false;
  return ReportCorners(page, aOutputs);
}

void CImageManager::CancelCalcCliping() {
  Tracer().Write(41, "CancelCalcCliping called Old:%d", m_bCancelCliping.load());
  m_bCancelCliping = true;
  // The next frame's corners must not be held back by the smoothing of the cancelled run.
  m_DetectorLive.ResetCountSkipDocument();
  m_BinaryDetectorLive.ResetCountSkipDocument();
}

bool CImageManager::ShouldAbortCliping(int nPosition) {
  const bool bAbort = m_bCancelCliping;
  if (bAbort) Tracer().Write(41, "Abort CalcCliping Pos:%d", nPosition);
  return bAbort;
}

bool CImageManager::CheckMat(const cv::Mat& image, const char* szName) {
  if (!image.empty()) return true;
  return SetLastError(eNullPointer, "%s Mat.data == NULL ", szName ? szName : "");
}

uint16_t CImageManager::SendRectStats() {
  SendEventToAppCenter(kRectStatsEvent, static_cast<uint32_t>(m_nRectStatsHigh) << 16 | m_nRectStatsLow);
  return m_nRectStatsLow;
}

bool CImageManager::comparator(const std::vector<cv::Point>& a, const std::vector<cv::Point>& b) {
  return cv::contourArea(a) > cv::contourArea(b);
}
