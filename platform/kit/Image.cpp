/*
 * Tints template images, filling their opaque shape with one colour.
 */
#include "platform/kit/Image.h"

#include <QPainter>

QImage Image::rendered(const QColor& tint) const {
  if (!m_template || m_pixels.isNull()) return m_pixels;
  QImage tinted = m_pixels.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&tinted);
  // SourceIn keeps each pixel's alpha and replaces its colour with the tint.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(QRectF(QPointF(0, 0), tinted.deviceIndependentSize()), tint);
  return tinted;
}
