// The camera of the tests: frames from a list of images, one per frame interval on the process-wide
// clock (so the manual clock paces them), in a loop; photos, set-up results, torch failures and the
// focus, exposure and white-balance "adjusting" states as the test scripts them. Thread-safe.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "platform/camera/FrameSourceCamera.h"

class ScriptedCamera : public FrameSourceCamera {
 public:
  // frames: grey, BGR or BGRA images, delivered as packed BGRA.
  explicit ScriptedCamera(const std::vector<cv::Mat>& frames, qint64 frameIntervalMs = 33);

  // What setUp answers from now on (Ready at first), with that error text.
  void setSetupResult(SetupResult result, const QString& error = QString());
  // Later frames come from frames (the scene in front of the camera changed).
  void setFrames(const std::vector<cv::Mat>& frames);
  // The image of every later photo; by default a photo is the frame last delivered.
  void setPhoto(const cv::Mat& photo);
  // The next photo fails with error.
  void failNextPhoto(const QString& error);
  void setHasTorch(bool hasTorch);
  // The next torch change fails to lock the device, with error.
  void failNextTorchLock(const QString& error);
  // Each state reads "adjusting" for its next n queries.
  void scriptAdjusting(int focusQueries, int exposureQueries, int whiteBalanceQueries);
  // Frames delivered and photos taken (failed ones included) since construction.
  int framesDelivered() const;
  int photosTaken() const;

 private:
  class Source;
  explicit ScriptedCamera(std::shared_ptr<Source> source);

  std::shared_ptr<Source> m_source;
};
