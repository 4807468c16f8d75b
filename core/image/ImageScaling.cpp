#include "core/image/ImageScaling.h"

#include <cmath>
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/Tracer.h"

bool NeedsScaling(int nCols, int nRows, int nMaxWidth, int nMaxHeight) {
  return (nMaxWidth != 0 && nCols > nMaxWidth) || (nMaxHeight != 0 && nRows > nMaxHeight);
}

bool ScaleEncodedToJPEG(std::span<const uint8_t> src, int nMaxWidth, int nMaxHeight, std::vector<uint8_t>& jpeg,
                        int* pnCols, int* pnRows, CErrorHandler& errors) {
  cv::Mat image;
  try {
    image = cv::imdecode(cv::Mat(1, static_cast<int>(src.size()), CV_8UC1, const_cast<uint8_t*>(src.data())),
                         cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception& e) {
    return errors.SetLastError(eFailed, "AktImageJPGScaled imdecode  cv Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return errors.SetLastError(eFailed, "AktImageJPGScaled imdecode  bad_alloc Exception  %s", e.what());
  }
  if (image.empty()) return errors.SetLastError(eInvalidData, "ReadPage imdecode failed. Size: %d", int(src.size()));
  *pnCols = image.cols;
  *pnRows = image.rows;
  if (!NeedsScaling(image.cols, image.rows, nMaxWidth, nMaxHeight)) {
    jpeg.assign(src.begin(), src.end());
    return true;
  }
  double dPercent = 0;
  if (nMaxWidth != 0) dPercent = image.cols * 100.0 / nMaxWidth;
  if (nMaxHeight != 0) dPercent = std::max(dPercent, image.rows * 100.0 / nMaxHeight);
  const int nWidth = static_cast<int>(std::ceil(image.cols * 100.0 / dPercent));
  const int nHeight = static_cast<int>(std::ceil(image.rows * 100.0 / dPercent));
  Tracer().Write(98, "AktImageJPGScaled scaledWidth:%d, Image.cols * 100:%d", nWidth, image.cols * 100);
  try {
    cv::Mat scaled;
    cv::resize(image, scaled, cv::Size(nWidth, nHeight), 0, 0, cv::INTER_LINEAR);
    if (!cv::imencode(".jpg", scaled, jpeg, {cv::IMWRITE_JPEG_QUALITY, 100})) {
      Tracer().Write(3, "StoreToMemory imencode failed");
      return errors.SetLastError(eFailed, "StoreToMemory imencode failed");
    }
  } catch (const cv::Exception& e) {
    return errors.SetLastError(eFailed, "AktImageJPGScaled imencode  cv Exception %s", e.what());
  } catch (const std::bad_alloc& e) {
    return errors.SetLastError(eFailed, "AktImageJPGScaled imencode  bad_alloc Exception  %s", e.what());
  }
  return true;
}
