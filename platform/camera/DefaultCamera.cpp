/*
 * Hands out camera backends: the factory given to setFactory when one is set, otherwise a
 * FrameSourceCamera over webcam 0.
 */
#include "platform/camera/DefaultCamera.h"

#include "platform/camera/FrameSourceCamera.h"
#include "platform/camera/VideoCaptureSource.h"

namespace {

DefaultCamera::Factory& chosenFactory() {
  // Empty until setFactory is called.
  static DefaultCamera::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<CameraBackend> DefaultCamera::make() {
  if (chosenFactory()) return chosenFactory()();
  return std::make_shared<FrameSourceCamera>(VideoCaptureSource::webcam(0));
}

void DefaultCamera::setFactory(Factory factory) { chosenFactory() = std::move(factory); }
