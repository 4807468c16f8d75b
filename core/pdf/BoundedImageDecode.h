// The one road from encoded outside image data (photos, page files, stored documents, the PDF
// writer's pages) to pixels for the formats OpenCV's codecs read: the format is recognised by its
// signature, the header's size is checked against kMaxImagePixels and against what the data can
// hold, and only then the codec of that format decodes. OpenCV's generic decoder never sees data
// of another format, so its other decoders (HDR, JPEG 2000, PAM, ...) parse nothing from outside
// and none of them reads through a temporary file. HEIF photos are decoded by the image engine's
// CImageDecoder, which uses this for everything else. Any thread.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <opencv2/core.hpp>

class CErrorHandler;

struct SDecodeStatus {
  enum enResult {
    eDecoded,
    eUndecodable,   // unknown format, damaged header, or the codec gave no picture
    eTooLarge,      // the header claims more than kMaxImagePixels
    eWrongSize,     // the picture disagrees with the size its page header gives
    eOutOfMemory,   // std::bad_alloc
    eCodecFailure,  // an exception of the image library (or of an unknown type)
  };
  enResult result = eUndecodable;
  uint32_t nWidth = 0;   // as the picture's header declares, when it was read
  uint32_t nHeight = 0;
  std::string sDetail;   // the exception's text
  // Decoded, but the data end before the picture does (a JPEG cut short): the rest is filler.
  bool bCutShort = false;

  bool IsUndecodable() const { return result == eUndecodable; }
};

// Decodes data with cv::imdecode flags nFlags (IMREAD_UNCHANGED, IMREAD_COLOR, ...). An empty
// image, with the reason in status, for every failure; throws nothing.
cv::Mat DecodeImageBounded(std::span<const uint8_t> data, int nFlags, SDecodeStatus& status);

// Records a failure other than eUndecodable, whose message belongs to the caller, on errors and
// returns false: error 3 for eTooLarge, 7 for eWrongSize, 10 "<szWhat>  bad_alloc Exception  ..."
// for eOutOfMemory, 1 "<szWhat>  cv Exception ..." for eCodecFailure. szWhat names operation and
// step, e.g. "LoadFromMemory imdecode". Records nothing for eUndecodable or eDecoded.
bool ReportDecodeFailure(CErrorHandler& errors, const SDecodeStatus& status, const char* szWhat);

// Shared by the decoders: the header's size against kMaxImagePixels; false with eTooLarge set.
bool CheckPixelLimit(uint32_t nWidth, uint32_t nHeight, SDecodeStatus& status);
