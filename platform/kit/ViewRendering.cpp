/*
 * Draws a widget into a transparent image, scaled around a point so that point lands at the
 * image's centre.
 */
#include "platform/kit/ViewRendering.h"

#include <QPainter>
#include <QWidget>

namespace ViewRendering {

QImage renderEnlarged(QWidget& source, QPointF sourcePoint, double scale, QSize lensSize, double devicePixelRatio) {
  QImage lens(lensSize * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
  lens.setDevicePixelRatio(devicePixelRatio);
  lens.fill(Qt::transparent);
  QPainter painter(&lens);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  // A source point q lands at centre + (q - sourcePoint) * scale. With a 100x100 lens, scale 2 and
  // sourcePoint (30,40), q = (35,40) lands at (60,50).
  painter.translate(lensSize.width() / 2.0, lensSize.height() / 2.0);
  painter.scale(scale, scale);
  painter.translate(-sourcePoint);
  source.render(&painter, QPoint(), QRegion(source.rect()), QWidget::DrawChildren);
  return lens;
}

}  // namespace ViewRendering
