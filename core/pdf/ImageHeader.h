// Recognises the encoded image formats the library takes in by their leading bytes and reads the
// picture size their headers declare, so that a decoder is only started on a known format and a
// size checked before anything is allocated. Pure functions on borrowed bytes, any thread.
#pragma once

#include <cstdint>
#include <span>

enum class enImageFormat {
  eUnknown,
  eJPEG,
  ePNG,
  eBMP,
  eTIFF,  // classic TIFF, either byte order
  eWebP,
  eHEIF,  // ISO base media file with a HEIF brand; its size is read by libheif, not here
};

// The largest picture any decoder of the library is asked to produce (columns × rows). A photo
// of a current phone camera has 50 megapixels at most; the pages themselves are far smaller.
inline constexpr uint64_t kMaxImagePixels = 100'000'000;

struct SImageHeader {
  enImageFormat format = enImageFormat::eUnknown;
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
};

// The format whose signature data starts with; eUnknown for every other format (HDR, PAM,
// JPEG 2000 and the like are refused here, so their decoders never see outside bytes).
enImageFormat SniffImageFormat(std::span<const uint8_t> data);

// The format and the size its header declares. False when the format is unknown or HEIF, the
// header is cut short or damaged, a side is 0, or the header claims more pixels than the data can
// hold for the format (an uncompressed bitmap longer than the file, a PNG beyond deflate's
// greatest ratio). The pixel limit is the caller's to apply.
bool ReadImageHeader(std::span<const uint8_t> data, SImageHeader& header);

// Whether data, a JPEG, end before its picture does: its scan has begun but no end-of-image marker
// follows (a file cut short while copied or downloaded; decoders fill the missing rows with grey).
// False for every other format and for a JPEG whose data end before its scan begins.
bool IsJpegCutShort(std::span<const uint8_t> data);
