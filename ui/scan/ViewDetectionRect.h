// The live edge overlay: a transparent view over the camera preview that draws the detected page as a
// filled, outlined polygon, morphs it from its previous shape in 0.2 s, fades it out when the page is
// lost and in when one is found. Its refresh cycle is the stabiliser's clock: every refresh feeds the
// current quadrilateral to the stabiliser and publishes the trigger level as captureProgress; every
// refresh asks for a redraw, every redraw starts a 0.2 s animation, and the end of each animation
// refreshes again. Main thread only. The shape is kept as a layer would keep it: a model value set at
// once (what the steps test) and its presentation, animated on the clock.
#pragma once

#include <QColor>
#include <QPointF>
#include <QVariantAnimation>
#include <QWidget>

#include <array>
#include <mutex>

class ViewDetectionRect : public QWidget {
  Q_OBJECT
 public:
  using Path = std::array<QPointF, 4>;

  static constexpr int kAnimationMs = 200;
  static constexpr qreal kLineWidth = 5;

  ViewDetectionRect();

  QColor polygonColor() const { return m_polygonColor; }
  // Stores the colour: the polygon is filled with it at alpha 0.5 and outlined with it.
  void setPolygonColor(const QColor& color);
  // Fill and outline from polygonColor again (colours follow light and dark).
  void traitCollectionDidChange();

  // One refresh: feeds the stabiliser, maps the current quadrilateral onto the preview, asks for a redraw.
  void updatePolygon();
  // One redraw step: starts the morph to the current corners, or the fade-out of a lost page.
  void drawRect();
  // End of a morph; refreshes again unless cancelled or a capture runs.
  void animationDidStop(bool finished);
  // Hides the polygon at once (opacity 0) and forgets the corners; shadows QWidget::hide on purpose: the
  // overlay view itself stays, as it must keep covering the preview.
  void hide();
  // Starts the refresh cycle; while it runs only a forced start refreshes again.
  void start(bool force);
  // Ends the refresh cycle at the next animation end.
  void cancel();

  // The polygon's corners p1 to p4 in view coordinates.
  Path corners() const { return {p1, p2, p3, p4}; }
  bool isAnimating() const { return m_isAnimating; }
  bool isStarted() const { return mStarted; }
  bool isCanceled() const { return mCanceled; }
  // The shape layer's opacity as set (0 or 1) and as presented now.
  qreal shapeOpacity() const { return shapeLayer.opacity; }
  qreal presentedOpacity() const { return shapeLayer.presentedOpacity; }
  QColor fillColor() const { return shapeLayer.fillColor; }
  QColor strokeColor() const { return shapeLayer.strokeColor; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Whether the path's bounds are empty (no area: no page, or every corner at one spot).
  static bool boundsEmpty(const Path& path);
  void fadeTo(qreal opacity);
  Path presentedPath() const;

  // What a shape layer keeps: its model values and the morph it presents (from, to at anim's progress).
  struct ShapeLayer {
    qreal lineWidth = kLineWidth;
    qreal opacity = 0;
    qreal presentedOpacity = 0;
    QColor fillColor;
    QColor strokeColor;
    Path from{};
    Path to{};
  };

  QPointF p1, p2, p3, p4;
  ShapeLayer shapeLayer;
  Path pathBefore{};
  bool m_isAnimating = false;
  QVariantAnimation anim;
  QVariantAnimation m_fade;
  // A redraw asked for and not yet run, as a view's needs-display flag.
  bool m_needsDisplay = false;
  std::mutex drawingLock;
  bool mCanceled = false;
  bool mStarted = false;
  QColor m_polygonColor = QColor(0, 255, 0);
};
