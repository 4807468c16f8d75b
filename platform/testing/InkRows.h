// Where a grabbed picture holds ink, for tests of what a widget draws: how tall it is drawn, on which
// line, or whether anything shows at all.
#pragma once

#include <QImage>
#include <QRect>

struct InkRows {
  int first = -1;  // -1: no ink
  int last = -1;

  bool any() const { return first >= 0; }
  int height() const { return any() ? last - first + 1 : 0; }
  double middle() const { return (first + last) / 2.0; }
};

// The first and last rows of picture within rect holding a pixel whose red, green and blue differ in
// sum by more than distance from the colour at rect's top left corner (taken as the background).
InkRows inkRows(const QImage& picture, const QRect& rect, int distance);
