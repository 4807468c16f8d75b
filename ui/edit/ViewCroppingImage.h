// The cropping screen's content: the uncut photo of the current page in an image view inset by padding,
// the crop overlay over it with the page quadrilateral (four corner handles, four edge handles at the
// edge middles, the outline and a translucent fill), a magnifier docked top left while a finger is down,
// and an activity indicator. A corner follows the finger; an edge moves with the finger while its
// corners slide along their other edges; every point stays on the photo. The view maps the core's
// stored corners into the overlay through the current-page facade's view scale. Main thread, except
// loadImage.
#pragma once

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <array>
#include <cstdint>
#include <vector>

class ActivityIndicator;
class ImageView;
class Magnifier;

// Corner order c0 top-right, c1 bottom-right, c2 bottom-left, c3 top-left; edge k joins c[k] and
// c[(k + 1) mod 4]. Overlay coordinates are image-view coordinates plus (padding, padding).
class CroppingDrawingOverlayView : public QWidget {
  Q_OBJECT
 public:
  CroppingDrawingOverlayView();

  const double dotSize = 20;
  QPainterPath drawPath;
  int64_t currentEdgeIndex = 0;
  QPointF currentEdgePoint{0, 0};
  QPointF currentCornerPoint{0, 0};
  int64_t currentCornerIndex = 0;
  bool isDraggingEdge = false;
  QPointF touchPoint{0, 0};
  double padding = 0;
  std::vector<QPointF> croppingPoints;
  std::vector<QPointF> edgePoints;
  QRectF imageRect;

  // The page's stored corners when no points are held yet, then the edge middles.
  void loadCornerPoints();
  void buildPath();
  // Expand: the corners of the displayed photo.
  void setFullRect();
  // Snap: the facade's detected quadrilateral.
  void reloadPoints();
  void updateEdgePoints();
  void useImageRectIfUnset();
  void moveDraggedPoints();
  QPointF clampToImageRect(QPointF point) const;

  void touchesBegan(QPointF location);
  void touchesMoved(QPointF location);

  double left() const { return imageRect.x() + padding; }
  double right() const { return imageRect.x() + imageRect.width() + padding; }
  double top() const { return imageRect.y() + padding; }
  double bottom() const { return imageRect.y() + imageRect.height() + padding; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  std::vector<QPointF> photoCorners() const;
  void moveEdge();
};

class ViewCroppingImage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kImageSizeLimit = 1500;
  static constexpr int kTransitionMs = 300;
  static constexpr int kIndicatorSide = 52;

  ViewCroppingImage();

  ActivityIndicator* const activityIndicator;
  ImageView* const imageView;
  CroppingDrawingOverlayView* const croppingDrawingOverlayView;
  bool needsReloadDueToRotation = false;
  Magnifier* const magnifier;
  const double padding = 16;

  // Fetches the core's current image (at most 1500 pixels a side) on the calling thread, a worker as a
  // rule, and shows it on the main queue unless the view is gone by then. False when the core has none.
  static bool loadImage(const QPointer<ViewCroppingImage>& view);
  // showImage, with the photo fading in over kTransitionMs (a cross-dissolve from the empty view).
  void transitionToImage(const QImage& image);
  void showImage(const QImage& image);
  // The crop view's own aspect-fit rectangle of the photo, bounded by padding like the overlay's clamp.
  QPointF clampToDisplayedImage(QPointF point) const;
  void layoutSubviews();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void magnifyAt(QPointF location);
  void hideMagnifier();

  QSizeF m_imageSize;
};
