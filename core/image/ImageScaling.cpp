/*
 * Fits an encoded image into a width/height box. NeedsScaling decides from a size whether any set
 * limit is exceeded, and ScaledSize computes the target size. ScaleEncodedToJPEG decodes the
 * bytes, applies both, and returns either the source bytes untouched or a bilinear resize
 * re-encoded as JPEG. Failures go to the caller's CErrorHandler, and nothing is kept between
 * calls.
 */
#include "core/image/ImageScaling.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/foundation/ErrorHandler.h"
#include "core/foundation/Tracer.h"
#include "core/image/ImageDecoder.h"

bool NeedsScaling(int nCols, int nRows, int nMaxWidth, int nMaxHeight) {
  return (nMaxWidth != 0 && nCols > nMaxWidth) || (nMaxHeight != 0 && nRows > nMaxHeight);
}

cv::Size ScaledSize(int nCols, int nRows, int nMaxWidth, int nMaxHeight) {
  // With no limit at all the size is returned as it is, so the division below is never reached
  // with a zero limit.
  if (nMaxWidth == 0 && nMaxHeight == 0) return {nCols, nRows};
  // Dividing both sides by the larger percentage over the limits and rounding up, in exact
  // arithmetic: the side of the larger ratio lands on its limit, the other is rounded up.
  const bool bByWidth =
      nMaxWidth != 0 && (nMaxHeight == 0 || int64_t{nCols} * nMaxHeight >= int64_t{nRows} * nMaxWidth);
  const int64_t nLimit = bByWidth ? nMaxWidth : nMaxHeight;
  // The max with 1 keeps a zero-sized side from becoming a zero divisor.
  const int64_t nSide = std::max(1, bByWidth ? nCols : nRows);
  const auto scale = [&](int n) {
    // n times nLimit is formed in 64 bits, so it cannot overflow an int, and adding nSide - 1
    // rounds up. For 461 x 300 into width 360, 461 gives 166420 / 461 = 360 and 300 gives 108460 /
    // 461 = 235. The clamp keeps each side at least 1.
    return static_cast<int>(std::clamp<int64_t>((n * nLimit + nSide - 1) / nSide, 1, INT32_MAX));
  };
  return {scale(nCols), scale(nRows)};
}

bool ScaleEncodedToJPEG(std::span<const uint8_t> src, int nMaxWidth, int nMaxHeight, std::vector<uint8_t>& jpeg,
                        int* pnCols, int* pnRows, CErrorHandler& errors) {
  SDecodeStatus status;
  const cv::Mat image = CImageDecoder::Decode(src, cv::IMREAD_UNCHANGED, status);
  if (image.empty()) {
    if (status.IsUndecodable())
      return errors.SetLastError(eInvalidData, "ReadPage imdecode failed. Size: %d", int(src.size()));
    return ReportDecodeFailure(errors, status, "AktImageJPGScaled imdecode");
  }
  *pnCols = image.cols;
  *pnRows = image.rows;
  if (!NeedsScaling(image.cols, image.rows, nMaxWidth, nMaxHeight)) {
    // Within the limits jpeg receives the source unchanged, whatever format it has; the size
    // outputs are filled either way.
    jpeg.assign(src.begin(), src.end());
    return true;
  }
  const cv::Size size = ScaledSize(image.cols, image.rows, nMaxWidth, nMaxHeight);
  const int nWidth = size.width;
  const int nHeight = size.height;
  Tracer().Write(98, "AktImageJPGScaled scaledWidth:%d, Image.cols * 100:%d", nWidth, image.cols * 100);
  // resize and imencode can throw, and both cv::Exception and bad_alloc are turned into an eFailed
  // error instead of leaving the function.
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
