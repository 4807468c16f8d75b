#include "platform/kit/ViewRendering.h"

#include <QPainter>
#include <QWidget>

namespace ViewRendering {

void renderEnlarged(QPainter& painter, QWidget& source, QPointF sourcePoint, double scale, QPointF lensCentre) {
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  painter.translate(lensCentre);
  painter.scale(scale, scale);
  painter.translate(-sourcePoint);
  source.render(&painter, QPoint(), QRegion(source.rect()), QWidget::DrawChildren);
  painter.restore();
}

}  // namespace ViewRendering
