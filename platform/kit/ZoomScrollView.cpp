/*
 * Shows one child at position -offset and at size zoomViewSize * zoom. Every zoom goes through
 * applyZoom, which also sets the content size. Every offset goes through setContentOffset, which
 * places the child and emits didScroll. A single 0-to-1 animation interpolates zoom and offset
 * together. Pinches zoom around their centre, and drags and wheels pan within clampedOffset.
 */
#include "platform/kit/ZoomScrollView.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>

#include "platform/kit/Gestures.h"

ZoomScrollView::ZoomScrollView(QWidget* parent) : QWidget(parent), m_animation(new QVariantAnimation(this)) {
  auto* pinch = new PinchRecognizer(this);
  connect(pinch, &PinchRecognizer::pinched, this,
          [this](double factor, QPoint centre) { zoomAround(factor, QPointF(centre)); });
  // animateTo turns this 0-to-1 progress into the zoom and offset.
  m_animation->setStartValue(0.0);
  m_animation->setEndValue(1.0);
  m_animation->setDuration(kZoomAnimationMs);
  m_animation->setEasingCurve(QEasingCurve::InOutQuad);
}

void ZoomScrollView::setZoomView(QWidget* view) {
  m_zoomView = view;
  if (!view) return;
  view->setParent(this);
  // Mouse input passes through the child, so drags reach this view's handlers.
  view->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Kept beneath the other children.
  view->lower();
  view->show();
  placeZoomView();
}

void ZoomScrollView::setZoomViewSize(const QSizeF& size) {
  m_zoomViewSize = size;
  placeZoomView();
}

void ZoomScrollView::setZoomScale(double scale, bool animated) {
  // The upper bound is max(min, max) so std::clamp never gets hi < lo. With min 1 and max 0.5
  // every scale becomes 1.
  const double clamped = std::clamp(scale, m_minZoom, std::max(m_minZoom, m_maxZoom));
  if (!animated) {
    m_animation->stop();
    // The offset is left as it is, without clamping.
    applyZoom(clamped);
    emit didZoom();
    return;
  }
  const QPointF half(width() / 2.0, height() / 2.0);
  // Keeps the centre's content point: a 200x200 view at offset (0,0) going from zoom 1 to 2 aims
  // at (100,100) * 2 - (100,100) = (100,100).
  animateTo(clamped, (m_offset + half) / m_zoom * clamped - half);
}

void ZoomScrollView::zoomToRect(const QRectF& rect, bool animated) {
  // Ignored when the rect is empty or the view is unsized, which avoids dividing by zero.
  if (rect.isEmpty() || width() <= 0 || height() <= 0) return;
  // Takes the smaller ratio so the whole rect fits: a 400x300 view and a 100x50 rect give min(4,
  // 6) = 4.
  const double wanted = std::min(width() / rect.width(), height() / rect.height());
  const double scale = std::clamp(wanted, m_minZoom, std::max(m_minZoom, m_maxZoom));
  // Rect centre (50,25) * 4 - (200,150) gives an offset of (0,-50), clamped later.
  const QPointF offset = rect.center() * scale - QPointF(width() / 2.0, height() / 2.0);
  if (!animated) {
    m_animation->stop();
    applyZoom(scale);
    emit didZoom();
    // Clamped after applyZoom, because the allowed range depends on the new content size.
    setContentOffset(clampedOffset(offset));
    return;
  }
  animateTo(scale, offset);
}

bool ZoomScrollView::isZoomAnimating() const { return m_animation->state() == QAbstractAnimation::Running; }

void ZoomScrollView::animateTo(double scale, const QPointF& wantedOffset) {
  m_animation->stop();
  // Removes every connection from the last animation to this view, so its handlers do not run as
  // well.
  m_animation->disconnect(this);
  const double fromZoom = m_zoom;
  const QPointF fromOffset = m_offset;
  connect(m_animation, &QVariantAnimation::valueChanged, this, [=, this](const QVariant& value) {
    const double t = value.toDouble();
    applyZoom(fromZoom + (scale - fromZoom) * t);
    emit didZoom();
    setContentOffset(clampedOffset(fromOffset + (wantedOffset - fromOffset) * t));
  });
  connect(m_animation, &QVariantAnimation::finished, this, [=, this] {
    // The finished handler sets the exact target zoom and offset.
    applyZoom(scale);
    emit didZoom();
    setContentOffset(clampedOffset(wantedOffset));
  });
  m_animation->start();
}

// applyZoom overwrites this on the next zoom.
void ZoomScrollView::setContentSize(const QSizeF& size) { m_contentSize = size; }

void ZoomScrollView::setContentInset(const QMarginsF& inset) { m_inset = inset; }

void ZoomScrollView::setContentOffset(const QPointF& offset) {
  m_offset = offset;
  placeZoomView();
  emit didScroll();
}

QPointF ZoomScrollView::clampedOffset(const QPointF& offset) const {
  const QPointF lowest(-m_inset.left(), -m_inset.top());
  // 800 of content, no right inset and a 300-wide view give a highest x of 500. Content narrower
  // than the view pins the offset to the lowest value.
  const QPointF highest(std::max(lowest.x(), m_contentSize.width() + m_inset.right() - width()),
                        std::max(lowest.y(), m_contentSize.height() + m_inset.bottom() - height()));
  return QPointF(std::clamp(offset.x(), lowest.x(), highest.x()), std::clamp(offset.y(), lowest.y(), highest.y()));
}

// Point (100,50) at offset (200,0) and zoom 2 maps to (150,25).
QPointF ZoomScrollView::mapToZoomView(const QPointF& point) const { return (point + m_offset) / m_zoom; }

QPointF ZoomScrollView::mapFromZoomView(const QPointF& point) const { return point * m_zoom - m_offset; }

void ZoomScrollView::applyZoom(double scale) {
  m_zoom = scale;
  m_contentSize = m_zoomViewSize * scale;
  placeZoomView();
}

void ZoomScrollView::zoomAround(double factor, const QPointF& anchor) {
  // A non-positive factor or zoom is ignored, since mapToZoomView divides by the zoom.
  if (factor <= 0 || m_zoom <= 0) return;
  // Stops any running zoom animation so it does not overwrite this one.
  m_animation->stop();
  const QPointF contentPoint = mapToZoomView(anchor);
  applyZoom(std::clamp(m_zoom * factor, m_minZoom, std::max(m_minZoom, m_maxZoom)));
  emit didZoom();
  // With anchor (100,100) at offset 0, zooming from 1 to 2 gives offset (100,100), so the anchor
  // stays over content point (100,100).
  setContentOffset(clampedOffset(contentPoint * m_zoom - anchor));
}

void ZoomScrollView::placeZoomView() {
  if (!m_zoomView) return;
  const QSizeF shown = m_zoomViewSize * m_zoom;
  // Geometry is in whole pixels, so the position and size are rounded.
  m_zoomView->setGeometry(qRound(-m_offset.x()), qRound(-m_offset.y()), qRound(shown.width()), qRound(shown.height()));
}

void ZoomScrollView::mousePressEvent(QMouseEvent* event) {
  // Only the left button drags; any other press ends a drag.
  m_dragging = event->button() == Qt::LeftButton;
  m_dragLast = event->position();
}

void ZoomScrollView::mouseMoveEvent(QMouseEvent* event) {
  if (!m_dragging) return;
  const QPointF delta = event->position() - m_dragLast;
  m_dragLast = event->position();
  const QPointF offset = clampedOffset(m_offset - delta);
  // Nothing is emitted when the offset sits at a limit.
  if (offset != m_offset) setContentOffset(offset);
}

void ZoomScrollView::mouseReleaseEvent(QMouseEvent*) { m_dragging = false; }

void ZoomScrollView::wheelEvent(QWheelEvent* event) {
  // Ctrl+wheel zooms (the pinch recogniser takes it before it gets here).
  const QPointF offset = clampedOffset(m_offset - QPointF(event->angleDelta()) / 4.0);
  // A notch of 120 moves 30 points; scrolling down gives a negative delta and so raises the
  // offset.
  if (offset != m_offset) setContentOffset(offset);
  // Accepted even at a limit, so the wheel event does not reach the parents.
  event->accept();
}
