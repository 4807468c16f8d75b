// Fixed colours of the screens.
#pragma once

#include <QColor>

class Colors {
 public:
  // Grey 45/255 at alpha 0.75, behind the zoomable page view's controls.
  static const QColor& translucentDarkGray();
};
