/*
 * Draws a round magnifier over another view. setTouchPoint places its centre according to the
 * position mode, and draw fills the circle with an enlarged rendering of that view around the
 * touch and strokes a cross over it. setFrame derives the radius and the cross from the widget's
 * size, so the size must be set through it before the magnifier is placed.
 */
#include "ui/edit/Magnifier.h"

#include <QPainter>

#include <cmath>

#include "platform/kit/ViewRendering.h"
#include "ui/shared/CurrentValues.h"

std::optional<Magnifier::magnifierPosition> Magnifier::positionFromRaw(int64_t raw) {
  // Only 0 to 3 map to a position; any other value gives none.
  if (raw < 0 || raw > 3) return std::nullopt;
  return static_cast<magnifierPosition>(raw);
}

std::optional<Magnifier::magnifierDockPosition> Magnifier::dockPositionFromRaw(int64_t raw) {
  if (raw < 0 || raw > 1) return std::nullopt;
  return static_cast<magnifierDockPosition>(raw);
}

Magnifier::Magnifier() {
  setObjectName("magnifier");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _radius = 50;
  setFrame(QRect(0, 0, 100, 100));
}

void Magnifier::setFrame(const QRect& frame) {
  setGeometry(frame);
  m_centre = QRectF(frame).center();
  layoutCross();
}

void Magnifier::layoutCross() {
  const double w = width();
  const double h = height();
  // The radius is half the width, so a frame 100 wide gives 50; each arm of the cross reaches a
  // quarter of the width or height from the middle.
  _radius = w / 2;
  const QPointF middle(w / 2, h / 2);
  crossPath = QPainterPath();
  crossPath.moveTo(middle + QPointF(0, h / 4));
  crossPath.lineTo(middle - QPointF(0, h / 4));
  crossPath.moveTo(middle + QPointF(w / 4, 0));
  crossPath.lineTo(middle - QPointF(w / 4, 0));
}

void Magnifier::setCentre(QPointF centre) {
  m_centre = centre;
  move(QPointF(centre.x() - width() / 2.0, centre.y() - height() / 2.0).toPoint());
}

void Magnifier::setTouchPoint(QPointF p) {
  _touchPoint = p;
  const double radius = _radius;
  switch (magPosition) {
    case magnifierPosition::followTouch:
    case magnifierPosition::fixed:
      setCentre(p + touchPointOffset);
      break;
    case magnifierPosition::docked:
      if (dockPosition == magnifierDockPosition::topLeft) {
        setCentre(QPointF(radius + magPadding, radius + magPadding));
      } else if (viewToMagnify) {
        const QRect view = viewToMagnify->geometry();
        setCentre(QPointF(view.x() + view.width() - radius + padding - magPadding, radius + magPadding));
      }
      break;
    case magnifierPosition::towardsCenter:
      if (viewToMagnify) {
        const double w = viewToMagnify->width();
        const double h = viewToMagnify->height();
        // A touch in the left half puts the magnifier to its right, and one in the right half to
        // its left, one radius plus the offset away; the same holds vertically. With width 400,
        // touch x 100, radius 50 and offset x 20, the centre x is 170.
        const double x = p.x() < w / 2 ? p.x() + radius + touchPointOffset.x() : p.x() - radius - touchPointOffset.x();
        const double y = p.y() < h / 2 ? p.y() + radius + touchPointOffset.y() : p.y() - radius - touchPointOffset.y();
        setCentre(QPointF(x, y));
      }
      break;
  }
}

void Magnifier::toggleDockIfCovered() {
  // When the touch lies in the widget's rectangle widened by touchPaddingForMagMovement to the
  // right and downward, the dock flips sides so the magnifier moves away from the finger.
  const QRectF covered(QPointF(geometry().topLeft()),
                       QSizeF(width() + touchPaddingForMagMovement, height() + touchPaddingForMagMovement));
  if (!covered.contains(_touchPoint)) return;
  dockPosition = dockPosition == magnifierDockPosition::topLeft ? magnifierDockPosition::topRight
                                                                : magnifierDockPosition::topLeft;
}

void Magnifier::draw(QPainter* painter) {
  if (!shouldDisplay) {
    m_alpha = 0;
    return;
  }
  // A draw requested while another is running only sets needsDraw; the running draw then schedules
  // a repaint when it ends.
  if (isDrawing) {
    needsDraw = true;
    return;
  }
  isDrawing = true;
  m_alpha = 1;
  toggleDockIfCovered();
  if (painter) {
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    QBrush content(palette().color(QPalette::Window));
    painter->setPen(Qt::NoPen);
    painter->setBrush(content);
    painter->drawEllipse(QRectF(rect()));
    if (viewToMagnify) {
      // The view's content around the touch, enlarged, filling the circle with smooth edges.
      painter->setBrush(QBrush(ViewRendering::renderEnlarged(*viewToMagnify, _touchPoint - QPointF(padding, padding),
                                                             scale, size(), devicePixelRatioF())));
      painter->drawEllipse(QRectF(rect()));
    }
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(CurrentValues::colour(ColorConfiguration::Role::ScanPolygon), 3));
    painter->drawPath(crossPath);
    painter->restore();
  }
  isDrawing = false;
  if (needsDraw) {
    needsDraw = false;
    update();
  }
}

void Magnifier::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  draw(&painter);
}
