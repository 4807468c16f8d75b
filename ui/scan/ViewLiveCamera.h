// The camera preview of the scan screen: the latest frame on black, aspect-filled, or fitted whole where
// the scan screen's window has no room for a phone's 3:4 preview; its frame opacity is the preview layer's
// opacity. Main thread, except setFrame (the camera's frame thread).
#pragma once

#include "platform/camera/CameraPreview.h"

class ViewLiveCamera : public CameraPreview {
  Q_OBJECT
 public:
  ViewLiveCamera();
};
