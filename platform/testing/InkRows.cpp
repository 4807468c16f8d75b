/*
 * Scans rect row by row and stops each row at its first pixel far enough from the top-left colour,
 * since one such pixel marks the row as holding ink.
 */
#include "platform/testing/InkRows.h"

#include <QColor>

#include <cstdlib>

InkRows inkRows(const QImage& picture, const QRect& rect, int distance) {
  const QColor background = picture.pixelColor(rect.topLeft());
  InkRows rows;
  for (int y = rect.top(); y <= rect.bottom(); ++y) {
    for (int x = rect.left(); x <= rect.right(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      // This is the sum of the channel differences. For example, background (255,255,255) against
      // pixel (250,250,240) gives 5+5+15 = 25, which counts as ink only when distance is below 25.
      if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
              std::abs(c.blue() - background.blue()) > distance) {
        // first is set once and last moves with every ink row, so blank rows between two ink rows
        // still fall inside the reported span.
        if (!rows.any()) rows.first = y;
        rows.last = y;
        break;
      }
    }
  }
  return rows;
}
