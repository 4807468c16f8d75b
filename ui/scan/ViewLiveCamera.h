// The camera preview of the scan screen: the latest frame aspect-filled on black; its frame opacity is
// the preview layer's opacity. Main thread, except setFrame (the camera's frame thread).
#pragma once

#include "platform/camera/CameraPreview.h"

class ViewLiveCamera : public CameraPreview {
  Q_OBJECT
 public:
  ViewLiveCamera();
};
