/*
 * Builds each fixed colour once, as a function-local static, on its first call.
 */
#include "ui/shared/Colors.h"

const QColor& Colors::translucentDarkGray() {
  static const QColor colour(45, 45, 45, qRound(0.75 * 255));
  return colour;
}
