// Reads the texts of the QR codes in an image with zxing-cpp: QR codes only, trying harder, turned
// and downscaled. zxing-cpp 1.4 cannot look for light codes on a dark ground itself, so such codes are
// read from an inverted luminance copy: still images get both passes, the second only when the first
// found nothing; a camera's stream of frames gets one pass a frame (QrFrameStream). The pixels are read
// where they are; only the inverted pass copies. Any thread; the reader keeps no state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

class QrCodeReader {
 public:
  enum class PixelFormat {
    lum,   // one byte of luminance
    bgr,   // three bytes
    bgrx,  // four bytes, blue first (BGRA frames, QImage's RGB32 and ARGB32 on little-endian machines)
    rgbx,  // four bytes, red first
  };
  // Pixels that belong to the caller: width x height, rowStride bytes from one row to the next.
  struct Pixels {
    const uint8_t* data = nullptr;
    int width = 0;
    int height = 0;
    int rowStride = 0;
    PixelFormat format = PixelFormat::lum;
  };
  // The pictures of an image a read looks at.
  enum class Passes {
    asIs,      // the image as it is: dark codes on a light ground
    inverted,  // its inverted luminance: light codes on a dark ground
    both,      // as it is and, when that finds no code, inverted
  };

  // A view of an 8-bit image of 1 (luminance), 3 (BGR) or 4 (BGRA) channels; a view with no data for
  // any other type.
  static Pixels view(const cv::Mat& image);

  // The texts of the valid codes found, in the reader's order (UTF-8). False with *error set when the
  // pixels are not a readable image or the reader fails.
  static bool read(const Pixels& pixels, std::vector<std::string>& texts, std::string* error,
                   Passes passes = Passes::both);
};
