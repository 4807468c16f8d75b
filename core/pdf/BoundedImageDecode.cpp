/*
 * Reads the image header and checks the pixel limit before handing the bytes to OpenCV. The decode
 * writes into a Mat whose pixel memory comes from LargeImageAllocator. Exceptions are caught and
 * turned into result codes in SDecodeStatus, and ReportDecodeFailure turns those codes into errors
 * on a CErrorHandler.
 */
#include "core/pdf/BoundedImageDecode.h"

#include <climits>
#include <new>

#include <opencv2/imgcodecs.hpp>

#include "core/foundation/ErrorHandler.h"
#include "core/pdf/ImageHeader.h"
#include "core/pdf/LargeImageAllocator.h"

bool CheckPixelLimit(uint32_t nWidth, uint32_t nHeight, SDecodeStatus& status) {
  status.nWidth = nWidth;
  status.nHeight = nHeight;
  // The product is computed in 64 bits so that, for example, 70000 x 70000 (4.9e9) cannot wrap
  // around in 32 bits and slip under the limit.
  if (uint64_t{nWidth} * nHeight <= kMaxImagePixels) return true;
  status.result = SDecodeStatus::eTooLarge;
  return false;
}

cv::Mat DecodeImageBounded(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status) {
  // Reset so that a status reused from an earlier call carries nothing over; it starts as
  // eUndecodable.
  status = {};
  SImageHeader header;
  // The length must fit the int column count of the wrapping Mat. A failed header read leaves
  // eUndecodable.
  if (data.size() > size_t{INT_MAX} || !ReadImageHeader(data, header)) return {};
  if (!CheckPixelLimit(header.nWidth, header.nHeight, status)) return {};
  cv::Mat image;
  try {
    // OpenCV only reads the wrapped bytes.
    const cv::Mat encoded(1, static_cast<int>(data.size()), CV_8UC1, const_cast<uint8_t*>(data.data()));
    cv::Mat decoded;
    // Set before imdecode, so the decoded pixels are allocated by LargeImageAllocator.
    decoded.allocator = &LargeImageAllocator();
    image = cv::imdecode(encoded, nFlags, &decoded);
  } catch (const cv::Exception& e) {
    status.result = SDecodeStatus::eCodecFailure;
    status.sDetail = e.what();
    return {};
  } catch (const std::bad_alloc& e) {
    status.result = SDecodeStatus::eOutOfMemory;
    status.sDetail = e.what();
    return {};
  } catch (...) {
    status.result = SDecodeStatus::eCodecFailure;
    status.sDetail = "Unknown Exception";
    return {};
  }
  // An empty result without an exception stays eUndecodable. bCutShort is tested only for JPEG
  // data.
  if (!image.empty()) {
    status.result = SDecodeStatus::eDecoded;
    status.bCutShort = header.format == enImageFormat::eJPEG && IsJpegCutShort(data);
  }
  return image;
}

bool ReportDecodeFailure(CErrorHandler& errors, const SDecodeStatus& status, const char* szWhat) {
  switch (status.result) {
    case SDecodeStatus::eTooLarge:
      return errors.SetLastError(eTooLong, "%s picture of %u x %u pixels is over the limit of %llu", szWhat,
                                 status.nWidth, status.nHeight, static_cast<unsigned long long>(kMaxImagePixels));
    case SDecodeStatus::eWrongSize:
      return errors.SetLastError(eInvalidData, "%s picture of %u x %u pixels disagrees with its page header", szWhat,
                                 status.nWidth, status.nHeight);
    case SDecodeStatus::eOutOfMemory:
      return errors.SetLastError(eOutOfMemory, "%s  bad_alloc Exception  %s", szWhat, status.sDetail.c_str());
    case SDecodeStatus::eCodecFailure:
      return errors.SetLastError(eFailed, "%s  cv Exception %s", szWhat, status.sDetail.c_str());
    // These outcomes record nothing and return false, as the recorded cases do.
    case SDecodeStatus::eDecoded: case SDecodeStatus::eUndecodable:
      break;
  }
  return false;
}
