// Decodes encoded images held in memory: HEIF photos (HEIC, as phones take them) through libheif,
// every other format (JPEG, PNG, BMP, TIFF, WebP) through OpenCV's codecs.
#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

class CImageDecoder {
 public:
  enum enChannels {
    eKeepChannels,  // as stored (a grey JPEG stays one channel); orientation tags are not applied
    eColour,        // three channels, blue-green-red
  };

  // The decoded image, or an empty one when data holds no image the codecs can read. Exceptions of
  // OpenCV and of memory allocation pass through. bApplyOrientation (eColour only) turns the image
  // as its orientation tag says.
  static cv::Mat Decode(std::span<const uint8_t> data, enChannels channels, bool bApplyOrientation);

  // True when data starts like a HEIF file that libheif can read.
  static bool IsHeif(std::span<const uint8_t> data);

 private:
  // Three-channel blue-green-red image of the primary picture, or empty.
  static cv::Mat DecodeHeif(std::span<const uint8_t> data, bool bApplyOrientation);
};
