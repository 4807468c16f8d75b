// Writes black-and-white page images as bilevel TIFF compressed with CCITT Group 4 (T.6), the
// form in which black-and-white pages are stored in page files and embedded in PDF files.
// The data is built in memory through libtiff's client interface, so no temporary file is shared
// between threads; one encoder object is used by one thread at a time.
//
// Layout written: classic little-endian TIFF ("II*"), one image, one strip. Tags in this order:
// XResolution and YResolution (only for a DPI other than 0), Orientation 1, ResolutionUnit 2
// (inch), ImageWidth, ImageLength, BitsPerSample 1, Compression 4, PhotometricInterpretation 1
// (black is zero), SamplesPerPixel 1, PlanarConfiguration 1, RowsPerStrip = rows. FillOrder and
// the T.6 options keep libtiff's defaults (most significant bit first, no options).
#pragma once

#include <cstdint>
#include <vector>

#include <opencv2/core.hpp>

#include "core/foundation/ErrorHandler.h"

class CEnv;

class TiffEncoderT6 : public CErrorHandler {
 public:
  TiffEncoderT6();

  // Encodes image (one channel, 8-bit unsigned; a pixel other than 0 is white) into out.
  // Error 8: "channels %d not valid", "Depth %d not valid", "TIFFSetField failed",
  // "TIFFWriteScanline line:%d failed"; an image without rows or columns fails too, with the text
  // of the step at which libtiff refuses it ("TIFFSetField failed" or "TIFFWriteDirectory failed").
  bool EncodeToMemory(const cv::Mat& image, int nDPI, std::vector<uint8_t>& out);

  // Encodes as above and writes the TIFF file at szPath through pEnv (null: the real one);
  // error 8 "TIFFOpen %s failed" when the file cannot be written.
  bool writeLibTiff(const cv::Mat& image, const char* szPath, int nDPI, CEnv* pEnv = nullptr);
};
