// A scroll view that zooms one child view, with the platform's model: the child (the view for zooming)
// has a size at zoom 1 and is shown scaled by zoomScale at the content origin; the content size follows
// the zoom; the content offset is the content point at the view's top-left corner, content insets add
// room around the content. Mouse drags and wheels pan within the allowed offsets, native zoom gestures
// and Ctrl+wheel zoom around their point within the zoom limits. Programmatic zooms and offsets are
// taken as given (the owner keeps them sensible); animated zooms run on Qt's animation timer (the manual
// clock in tests). didZoom follows every zoom change, didScroll every offset change. Main thread only.
#pragma once

#include <QMarginsF>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <QWidget>

class PinchRecognizer;
class QVariantAnimation;

class ZoomScrollView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kZoomAnimationMs = 300;

  explicit ZoomScrollView(QWidget* parent = nullptr);

  // The zoomed child (reparented to this view; mouse input passes through it to the scroll view).
  QWidget* zoomView() const { return m_zoomView; }
  void setZoomView(QWidget* view);
  // The zoomed view's size at zoom 1.
  QSizeF zoomViewSize() const { return m_zoomViewSize; }
  void setZoomViewSize(const QSizeF& size);

  double minimumZoomScale() const { return m_minZoom; }
  double maximumZoomScale() const { return m_maxZoom; }
  void setMinimumZoomScale(double scale) { m_minZoom = scale; }
  void setMaximumZoomScale(double scale) { m_maxZoom = scale; }
  double zoomScale() const { return m_zoom; }
  // Clamped to the zoom limits. Not animated: the offset stays. Animated: the content point at the
  // centre stays where it can, the offset ends inside the allowed range.
  void setZoomScale(double scale, bool animated = false);
  // Zooms so that rect (zoom-view coordinates) fills the view as far as the limits allow, centred.
  void zoomToRect(const QRectF& rect, bool animated);
  bool isZoomAnimating() const;

  QSizeF contentSize() const { return m_contentSize; }
  void setContentSize(const QSizeF& size);
  QMarginsF contentInset() const { return m_inset; }
  void setContentInset(const QMarginsF& inset);
  QPointF contentOffset() const { return m_offset; }
  void setContentOffset(const QPointF& offset);
  // The offset clamped into the allowed range: from (-left, -top) inset to content size plus the
  // right and bottom insets minus the view size, never below the lowest.
  QPointF clampedOffset(const QPointF& offset) const;

  // Between this view's and the zoomed view's coordinates.
  QPointF mapToZoomView(const QPointF& point) const;
  QPointF mapFromZoomView(const QPointF& point) const;

 signals:
  void didZoom();
  void didScroll();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  // Zoom without clamping or animation; keeps the offset.
  void applyZoom(double scale);
  // Zooms by factor keeping the view point anchor over the same content point, clamped.
  void zoomAround(double factor, const QPointF& anchor);
  void animateTo(double scale, const QPointF& wantedOffset);
  void placeZoomView();

  QPointer<QWidget> m_zoomView;
  QSizeF m_zoomViewSize;
  double m_minZoom = 1;
  double m_maxZoom = 1;
  double m_zoom = 1;
  QSizeF m_contentSize;
  QMarginsF m_inset;
  QPointF m_offset;
  QPointF m_dragLast;
  bool m_dragging = false;
  QVariantAnimation* m_animation;
};
