// The QR search over a camera's steady stream of frames at the cost of one read a frame: frames are
// read as they are, and every kInvertedEvery-th from its inverted luminance instead, so that a light
// code on a dark ground is still found within that many frames and a dark one within two. Still
// images are read with both passes (QrCodeReader::Passes::both). One per stream, used by one thread
// at a time (the camera's frame thread).
#pragma once

#include "platform/barcode/QrCodeReader.h"

class QrFrameStream {
 public:
  static constexpr int kInvertedEvery = 4;

  // The pass for the stream's next frame.
  QrCodeReader::Passes next();

 private:
  int m_frame = 0;
};
