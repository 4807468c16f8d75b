// The camera a scan screen opens: the first webcam (/dev/video0) through OpenCV in production; tests
// put their scripted camera in its place. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/camera/CameraBackend.h"

class DefaultCamera {
 public:
  using Factory = std::function<std::shared_ptr<CameraBackend>()>;

  // A new backend, not yet set up.
  static std::shared_ptr<CameraBackend> make();
  // Tests only: every later make() calls factory; an empty one restores the webcam.
  static void setFactoryForTest(Factory factory);
};
