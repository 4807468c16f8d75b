// Decoding of bilevel TIFF data held in memory (the G4 data of black-and-white pages) into an
// 8-bit one-channel image with 0 for black and 255 for white. Reads line by line through libtiff's
// client interface: no temporary file, any thread.
#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

#include "core/pdf/BoundedImageDecode.h"

// The decoded page, or empty with status: eUndecodable for data that is not a one-sample 1-bit
// TIFF that libtiff decodes, eTooLarge beyond kMaxImagePixels, eWrongSize when pageSize is not
// empty and the TIFF's size is neither pageSize nor its quarter turn. Sizes are checked before the
// image is allocated. Memory exceptions pass through.
cv::Mat DecodeBilevelTiff(std::span<const uint8_t> data, cv::Size pageSize, SDecodeStatus& status);
