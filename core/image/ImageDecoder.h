// The image engine's decode entry for encoded images from outside (photos, page files, stored
// documents, memory images, thumbnails): HEIF photos (HEIC, as phones take them) through libheif,
// JPEG, PNG, BMP, TIFF and WebP through DecodeImageBounded (core/pdf/BoundedImageDecode.h), which
// refuses every other format and checks the size before it allocates. Any thread; throws nothing.
#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

#include "core/pdf/BoundedImageDecode.h"

class CImageDecoder {
 public:
  // The decoded image, or an empty one with the reason in status. nFlags as for cv::imdecode:
  // IMREAD_UNCHANGED keeps channels and ignores orientation tags (a HEIF photo then comes as
  // three channels, blue-green-red), IMREAD_COLOR turns the image as its tag says unless
  // IMREAD_IGNORE_ORIENTATION is added, IMREAD_GRAYSCALE gives one channel.
  static cv::Mat Decode(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status);

  // Decode (IMREAD_UNCHANGED) for the data of a page whose size its header gives: black-and-white
  // G4 data goes straight through libtiff and must have that size (or its quarter turn), checked
  // before anything is allocated (eWrongSize otherwise). An empty pageSize skips that check.
  static cv::Mat DecodePage(std::span<const uint8_t> data, cv::Size pageSize, SDecodeStatus& status);

 private:
  static cv::Mat DecodeHeif(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status);
};
