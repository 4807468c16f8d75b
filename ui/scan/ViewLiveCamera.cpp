#include "ui/scan/ViewLiveCamera.h"

ViewLiveCamera::ViewLiveCamera() {
  setObjectName("liveView");
  // Touches end here, as on the phone where the preview takes them exclusively.
  setAttribute(Qt::WA_NoMousePropagation);
}
