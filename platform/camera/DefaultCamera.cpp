#include "platform/camera/DefaultCamera.h"

#include "platform/camera/FrameSourceCamera.h"
#include "platform/camera/VideoCaptureSource.h"

namespace {

DefaultCamera::Factory& testFactory() {
  static DefaultCamera::Factory factory;
  return factory;
}

}  // namespace

std::shared_ptr<CameraBackend> DefaultCamera::make() {
  if (testFactory()) return testFactory()();
  return std::make_shared<FrameSourceCamera>(VideoCaptureSource::webcam(0));
}

void DefaultCamera::setFactoryForTest(Factory factory) { testFactory() = std::move(factory); }
