/*
 * Sources without a torch accept only Off and refuse any other mode with an error.
 */
#include "platform/camera/FrameSource.h"

bool FrameSource::setTorchMode(CameraBackend::TorchMode mode, QString* error) {
  if (mode == CameraBackend::TorchMode::Off) return true;
  if (error) *error = "the camera has no torch";
  return false;
}
