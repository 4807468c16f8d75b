// How the frame delegate reports to the scan screen. Both operations are called on the camera's frame
// thread; the implementer hands view work to the main queue.
#pragma once

#include <QString>

class CalcClipingImageDelegate {
 public:
  virtual ~CalcClipingImageDelegate() = default;

  // A frame's corners are in ImageManager::cutRaute and detectionCode is set.
  virtual void didCalcClipingImage() = 0;
  // A QR payment code was read from a frame (vibrate true) or a photo.
  virtual void paymentCodeFound(const QString& paymentJson, bool vibrate) = 0;
};
