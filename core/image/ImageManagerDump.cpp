// Diagnostic dumps of images and bytes into the data folder, for developers.
#include <exception>
#include <span>
#include <string>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/Env.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageLockGuard.h"
#include "core/image/ImageManager.h"

// The guard receives !bDontLock, so passing true asks it not to lock. An empty image or a name
// that IsNameInsideDocumentFolder rejects only sets the last error; nothing is written and the
// caller gets no result.
void CImageManager::DumpImage(const char* szName, const cv::Mat& image, bool bDontLock) {
  CImageLockGuard lock(*this, "DumpImage", !bDontLock);
  const char* szSafeName = szName ? szName : "";
  Tracer().Write(41, "NUR ZUM TESTEN DumpImage %s cols:%d, rows:%d, channels:%d", szSafeName, image.cols, image.rows,
                 image.channels());
  if (image.empty()) {
    SetLastError(eInvalidData, "DumpImage %s Image NULL. cols:%d, rows:%d, channels:%d", szSafeName, image.cols,
                 image.rows, image.channels());
    return;
  }
  if (!IsNameInsideDocumentFolder(szName)) {
    SetLastError(eInvalidData, "DumpImage %s kein Dateiname", szSafeName);
    return;
  }
  // The file lands directly under sAppPath, so the name's checked relative form decides the
  // folder.
  const std::string sPath = sAppPath + "/" + szName;
  try {
    // OpenCV picks the format from the name's extension, and the quality option only matters for
    // JPEG. A false return is only traced, while an encoder exception becomes eFailed.
    if (!cv::imwrite(sPath, image, {cv::IMWRITE_JPEG_QUALITY, 100}))
      Tracer().Write(3, "CImageManager::DumpImage imwrite %s failed", sPath.c_str());
  } catch (const std::exception& e) {
    SetLastError(eFailed, "DumpImage %d %s", image.channels(), e.what());
  }
}

void CImageManager::DumpImage(const char* szName, const uint8_t* pData, int nSize) {
  Tracer().Write(41, "NUR ZUM TESTEN DumpImageMem %s", szName ? szName : "");
  // This overload takes no lock and returns silently on a rejected name, null data or a negative
  // size; a size of zero still passes.
  if (!IsNameInsideDocumentFolder(szName) || pData == nullptr || nSize < 0) return;
  const std::string sPath = sAppPath + "/" + szName;
  const EnvErrno nErr = m_pEnv->WriteBytesToFile(sPath, std::span(pData, static_cast<size_t>(nSize)));
  if (nErr != kEnvOk) {
    // A failed write is only traced and is not set as the last error.
    Tracer().Write(3, "DumpImage Store failed errno:%d ", nErr);
    return;
  }
  Tracer().Write(41, "DumpImage Written %s data:%X, size:%d", sPath.c_str(),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(pData)), nSize);
}
