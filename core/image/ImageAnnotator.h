// The pixel eraser: fills the masked pixels of a page from their surroundings and keeps every step
// as a JPEG file in the caller's cache folder ("<folder>/<step>_erased_image.jpg", step 0 the
// untouched page), so that steps can be undone and redone before the result replaces the page.
// An erase run starts at the first ErasePixels after construction or Release. Used by one thread
// at a time; errors are recorded here, not in the image engine. Step files stay in the folder.
// The files are JPEG for the host to show; undo and redo restore the exact pixels of each step,
// which the run keeps in memory until Release.
#pragma once

#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "core/foundation/ErrorHandler.h"

class CEnv;

class CImageAnnotator : public CErrorHandler {
 public:
  explicit CImageAnnotator(CEnv* pEnv = nullptr);

  // Erases the pixels where the encoded mask (same size as the page) is not 0; returns the
  // malloc'ed name of the new step's file, or null.
  char* ErasePixels(const cv::Mat& source, const uint8_t* pMask, int nMaskSize, const char* szCacheFolder);
  std::string GetCurrentCacheImagePath(const char* szCacheFolder) const;
  // Shows the step before (after) the current one; malloc'ed name of its file, or null.
  char* UndoErase() { return StepTo(-1, "UndoErase"); }
  char* RedoErase() { return StepTo(+1, "RedoErase"); }
  bool CanUndoErase() const { return m_nCachePosition > 0; }
  bool CanRedoErase() const {
    return !m_CacheImagePaths.empty() && m_nCachePosition < static_cast<int>(m_CacheImagePaths.size()) - 1;
  }
  bool CopyAnnotatedImage(cv::Mat& destination);
  void Release();

  int nCachePosition() const { return m_nCachePosition; }
  size_t nSteps() const { return m_CacheImagePaths.size(); }

 private:
  char* StepTo(int nDelta, const char* szOperation);
  bool WriteStep(const std::string& sPath);

  CEnv* m_pEnv;
  cv::Mat maskImage;
  cv::Mat annotatedImage;
  int m_nCachePosition = 0;
  std::vector<std::string> m_CacheImagePaths;
  std::vector<cv::Mat> m_CacheImages;  // the exact image of each step, beside its file
  bool m_bFirstErase = true;
};
