// Decoding of bilevel TIFF data held in memory (the G4 data of black-and-white pages) into an
// 8-bit one-channel image with 0 for black and 255 for white. Reads line by line through libtiff's
// client interface: no temporary file, any thread.
#pragma once

#include <cstdint>
#include <span>

#include <opencv2/core.hpp>

// False, image untouched, for data that is not a one-sample 1-bit TIFF that libtiff decodes.
bool DecodeBilevelTiff(std::span<const uint8_t> data, cv::Mat& image);
