// Erase steps: inpainting, the step files, undo and redo.
#include "core/image/ImageAnnotator.h"

#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/photo.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/ReturnTextGenerator.h"
#include "core/image/ImageDecoder.h"

namespace {

// Neighbourhood radius in pixels that cv::inpaint uses to fill each masked pixel.
constexpr double kInpaintRadius = 5.0;
// Highest JPEG quality, so the step files shown to the host lose as little as possible.
constexpr int kStepQuality = 100;

// Gives the caller its own copy of a step's file name, which the caller then owns.
char* CopyText(const std::string& sText) { return CReturnTextGenerator(false).sTextOnly(sText.c_str()); }

}  // namespace

// A null environment falls back to the default one.
CImageAnnotator::CImageAnnotator(CEnv* pEnv) : m_pEnv(pEnv ? pEnv : CEnv::Default()) { SetClassName(""); }

// Example: folder "/c" at position 2 gives "/c/2_erased_image.jpg"; a null folder gives
// "/2_erased_image.jpg".
std::string CImageAnnotator::GetCurrentCacheImagePath(const char* szCacheFolder) const {
  return std::string(szCacheFolder ? szCacheFolder : "") + "/" + std::to_string(m_nCachePosition) +
         "_erased_image.jpg";
}

// False when either the encoding or the write fails.
bool CImageAnnotator::WriteStep(const std::string& sPath) {
  std::vector<uint8_t> jpeg;
  return cv::imencode(".jpg", annotatedImage, jpeg, {cv::IMWRITE_JPEG_QUALITY, kStepQuality}) &&
         m_pEnv->WriteBytesToFile(sPath, jpeg) == kEnvOk;
}

char* CImageAnnotator::ErasePixels(const cv::Mat& source, const uint8_t* pMask, int nMaskSize,
                                   const char* szCacheFolder) {
  if (source.empty()) {
    SetLastError(eInvalidData, "ImageAnnotator ErasePixels sourceImage.data == NULL");
    return nullptr;
  }
  try {
    // Only the first erase of a run copies source; later calls work on annotatedImage and use
    // source only for the emptiness check above.
    if (m_bFirstErase) {
      annotatedImage = source.clone();
      m_CacheImagePaths.clear();
      m_CacheImages.clear();
      m_nCachePosition = 0;
      m_bFirstErase = false;
    }
    cv::Mat mask;
    SDecodeStatus status;
    if (pMask != nullptr && nMaskSize > 0)
      mask = CImageDecoder::Decode({pMask, static_cast<size_t>(nMaskSize)}, cv::IMREAD_GRAYSCALE, status);
    // A decode failure with a reason other than undecodable data is reported with that reason.
    if (mask.empty() && !status.IsUndecodable()) {
      ReportDecodeFailure(*this, status, "ImageAnnotator ErasePixels imdecode");
      return nullptr;
    }
    if (mask.empty()) {
      SetLastError(eInvalidData, "ImageAnnotator ErasePixels maskImage.data == NULL");
      return nullptr;
    }
    // The mask must match the image being erased, which after the first erase is annotatedImage
    // rather than source.
    if (mask.cols != annotatedImage.cols) {
      SetLastError(eInvalidData, "ImageAnnotator ErasePixels maskImage.cols != annotatedImage.cols");
      return nullptr;
    }
    if (mask.rows != annotatedImage.rows) {
      SetLastError(eInvalidData, "ImageAnnotator ErasePixels maskImage.rows != annotatedImage.rows");
      return nullptr;
    }
    maskImage = mask;
    // The current image is written under the current position's number, overwriting any file an
    // undone step left there.
    const std::string sBefore = GetCurrentCacheImagePath(szCacheFolder);
    if (!WriteStep(sBefore)) {
      SetLastError(eInvalidData, "ImageAnnotator ErasePixels first imwrite failed");
      return nullptr;
    }
    // Steps that were undone are dropped: the new result takes the next number.
    m_CacheImagePaths.resize(static_cast<size_t>(m_nCachePosition));
    m_CacheImages.resize(static_cast<size_t>(m_nCachePosition));
    m_CacheImagePaths.push_back(sBefore);
    m_CacheImages.push_back(annotatedImage.clone());
    // Fills, in place, every pixel where the mask is not 0 from its surroundings using the Telea
    // method.
    cv::inpaint(annotatedImage, maskImage, annotatedImage, kInpaintRadius, cv::INPAINT_TELEA);
    ++m_nCachePosition;
    const std::string sAfter = GetCurrentCacheImagePath(szCacheFolder);
    if (!WriteStep(sAfter)) {
      SetLastError(eInvalidData, "ImageAnnotator ErasePixels second imwrite failed");
      return nullptr;
    }
    m_CacheImagePaths.push_back(sAfter);
    m_CacheImages.push_back(annotatedImage.clone());
    return CopyText(sAfter);
  } catch (const std::bad_alloc& e) {
    SetLastError(eFailed, "ImageAnnotator ErasePixels bad_alloc Exception  %s", e.what());
  } catch (const cv::Exception& e) {
    SetLastError(eFailed, "ImageAnnotator ErasePixels cv Exception %s", e.what());
  }
  return nullptr;
}

char* CImageAnnotator::StepTo(int nDelta, const char* szOperation) {
  const int nSteps = static_cast<int>(m_CacheImagePaths.size());
  // Fewer steps than the position means the lists and the position disagree.
  if (nSteps < m_nCachePosition) {
    SetLastError(eFailed, "ImageAnnotator %s invalid position", szOperation);
    return nullptr;
  }
  const int nTarget = m_nCachePosition + nDelta;
  // Example: 3 steps at position 2 reject a redo (target 3); position 0 rejects an undo (target
  // -1).
  if (nTarget < 0 || nTarget >= nSteps) {
    SetLastError(eFailed, "ImageAnnotator %s Unknown Exception", szOperation);
    return nullptr;
  }
  try {
    if (m_CacheImages[nTarget].empty()) {
      SetLastError(eFailed, "ImageAnnotator %s annotatedImage.data == NULL", szOperation);
      return nullptr;
    }
    // Cloned so that a later inpaint cannot change the stored step.
    annotatedImage = m_CacheImages[nTarget].clone();
    m_nCachePosition = nTarget;
    return CopyText(m_CacheImagePaths[nTarget]);
  } catch (const std::bad_alloc& e) {
    SetLastError(eFailed, "ImageAnnotator %s bad_alloc Exception  %s", szOperation, e.what());
  } catch (const cv::Exception& e) {
    SetLastError(eFailed, "ImageAnnotator %s cv Exception %s", szOperation, e.what());
  }
  return nullptr;
}

bool CImageAnnotator::CopyAnnotatedImage(cv::Mat& destination) {
  if (annotatedImage.empty())
    return SetLastError(eInvalidData, "ImageAnnotator CopyAnnotatedImage annotatedImage.data == NULL");
  annotatedImage.copyTo(destination);
  return true;
}

// Ends the run and drops every step kept in memory; the step files stay, and the next ErasePixels
// starts again from its source.
void CImageAnnotator::Release() {
  maskImage.release();
  annotatedImage.release();
  m_CacheImagePaths.clear();
  m_CacheImages.clear();
  m_nCachePosition = 0;
  m_bFirstErase = true;
}
