// The camera a scan screen opens: the first webcam (/dev/video0) through OpenCV unless a host chose a
// video file or a folder of photos, or a test put its scripted camera in its place. Main thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/camera/CameraBackend.h"

class DefaultCamera {
 public:
  using Factory = std::function<std::shared_ptr<CameraBackend>()>;

  // A new backend, not yet set up.
  static std::shared_ptr<CameraBackend> make();
  // Every later make() calls factory (a host's choice of a video file or a folder of photos, or a
  // test's scripted camera); an empty one restores the webcam.
  static void setFactory(Factory factory);
  static void setFactoryForTest(Factory factory) { setFactory(std::move(factory)); }
};
