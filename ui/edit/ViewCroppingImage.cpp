/*
 * Shows the current page's photo for cropping and lets the user drag the page quadrilateral over
 * it. ViewCroppingImage places an inset ImageView, the CroppingDrawingOverlayView on top and a
 * Magnifier, and routes touches on either view to the magnifier. The overlay keeps four corners
 * and four edge middles in overlay coordinates, and paints them together with the outline. Each
 * touch recomputes the dragged points, rebuilds drawPath and repaints. Corner loading depends on
 * the ImageManager view scale and the overlay's imageRect, so showImage and layoutSubviews set
 * both of these before they load any corners.
 */
#include "ui/edit/ViewCroppingImage.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPainter>

#include <cmath>
#include <limits>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/TouchTracker.h"
#include "platform/runtime/Dispatch.h"
#include "ui/edit/Magnifier.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"

namespace {

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

// Centres the aspect-fitted size inside bounds. For example, a 200x100 image in a 0,0,100,100 box
// gives 0,25,100,50. An empty input gives a zero-size rectangle at the top left of bounds.
QRectF aspectFit(QSizeF image, QRectF bounds) {
  if (image.isEmpty() || bounds.isEmpty()) return QRectF(bounds.topLeft(), QSizeF(0, 0));
  const QSizeF fitted = image.scaled(bounds.size(), Qt::KeepAspectRatio);
  return QRectF(bounds.x() + (bounds.width() - fitted.width()) / 2, bounds.y() + (bounds.height() - fitted.height()) / 2,
                fitted.width(), fitted.height());
}

// The first index of the point nearest to target (first on ties).
size_t nearestIndex(const std::vector<QPointF>& points, QPointF target) {
  // On an empty vector this returns 0, so callers check for four points before they index.
  size_t best = 0;
  for (size_t k = 1; k < points.size(); ++k) {
    if (distance(points[k], target) < distance(points[best], target)) best = k;
  }
  return best;
}

// Exact comparison is enough here, because the point searched for was copied from the same vector.
// When nothing matches, the result is 0.
int64_t firstIndexOf(const std::vector<QPointF>& points, QPointF point) {
  for (size_t k = 0; k < points.size(); ++k) {
    if (points[k].x() == point.x() && points[k].y() == point.y()) return static_cast<int64_t>(k);
  }
  return 0;
}

// Moves corner x by the drag d across the dragged edge (middle e) and slides it along its edge towards
// its other neighbour y. The rule is undefined when x and y coincide or the two edges meet at a right
// angle to the drag; the corner then stays where it is, so the points handed to the cut stay finite.
QPointF slideCorner(QPointF x, QPointF y, double d, QPointF e, bool verticalEdge) {
  // With a rectangle, x=(100,0), y=(0,0), e=(100,50) and d=10, alpha and beta are both zero, so
  // length, u and v are 0 and the corner moves to (110,0). Only tilted edges add a slide along the
  // neighbouring edge.
  double alpha, beta;
  bool s1, s2;
  if (verticalEdge) {
    alpha = std::atan((y.y() - x.y()) / (y.x() - x.x()));
    beta = std::atan((x.x() - e.x()) / (x.y() - e.y()));
    s1 = y.y() < x.y();
    s2 = x.x() < y.x();
  } else {
    alpha = std::atan((y.x() - x.x()) / (y.y() - x.y()));
    beta = std::atan((x.y() - e.y()) / (x.x() - e.x()));
    s1 = y.x() < x.x();
    s2 = x.y() < y.y();
  }
  // The angle of the triangle at x. The law of sines then gives how far x has to slide along the
  // edge towards y for the dragged edge to keep its direction.
  const double a = std::fabs(alpha) + M_PI / 2;
  const double length = std::fabs(std::sin(a) / std::sin(M_PI - a - std::fabs(beta)) * std::tan(alpha) * d);
  // The sign flips once for each of: y above or left of x, x before y across the edge, and a
  // positive drag. Together they choose towards or away from y.
  double sign = s1 ? -1 : 1;
  if (s2) sign = -sign;
  if (d > 0) sign = -sign;
  const double u = sign * std::fabs(std::cos(beta) * length);
  const double v = sign * std::fabs(std::sin(beta) * length);
  const QPointF moved = verticalEdge ? QPointF(x.x() + d + v, x.y() + u) : QPointF(x.x() + u, x.y() + d + v);
  if (!std::isfinite(moved.x()) || !std::isfinite(moved.y())) return x;
  return moved;
}

// Traces at level 3 through the core API.
void traceFailure(const char* text) { CoreApi::current().libWriteTrace(3, text); }

}  // namespace

CroppingDrawingOverlayView::CroppingDrawingOverlayView() {
  setObjectName("croppingDrawingOverlayView");
  setAttribute(Qt::WA_TranslucentBackground);
}

std::vector<QPointF> CroppingDrawingOverlayView::photoCorners() const {
  return {QPointF(right(), top()), QPointF(right(), bottom()), QPointF(left(), bottom()), QPointF(left(), top())};
}

// Corners are read from the core only while none are held. Later calls only refresh the edge
// middles, so a drag in progress is kept.
void CroppingDrawingOverlayView::loadCornerPoints() {
  if (croppingPoints.empty()) {
    CoreCorners stored;
    if (!CoreApi::current().libImageGetCornerPoints(-1, &stored)) {
      traceFailure("ViewCroppingImage imageGetCornerPointsScaledForCroppingImageView returned false");
      // Zero corners stand for "none stored": the handles then take the whole photo.
      stored = CoreCorners();
    }
    const ImageManager::Scales s = ImageManager::scales();
    // Stored corners are in image pixels. They are scaled and offset into image-view coordinates,
    // then shifted by padding because the overlay is larger than the image view by padding on each
    // side.
    const auto toOverlay = [&](int x, int y) {
      return QPointF(x * s.viewScaleX + s.viewOffsetX + padding, y * s.viewScaleY + s.viewOffsetY + padding);
    };
    croppingPoints = {toOverlay(stored.x1, stored.y1), toOverlay(stored.x2, stored.y2), toOverlay(stored.x3, stored.y3),
                      toOverlay(stored.x4, stored.y4)};
    // Needs imageRect and the view scale to be current, because it falls back to photoCorners.
    useImageRectIfUnset();
  }
  updateEdgePoints();
}

void CroppingDrawingOverlayView::useImageRectIfUnset() {
  const double leftBorder = padding + ImageManager::scales().viewOffsetX;
  // Zero stored corners map to x = viewOffsetX + padding, which is exactly leftBorder. Two corners
  // on that border are taken as "none stored". Any vector that does not have four points also
  // falls back to the whole photo.
  if (croppingPoints.size() != 4 || (croppingPoints[0].x() == leftBorder && croppingPoints[1].x() == leftBorder)) {
    croppingPoints = photoCorners();
  }
}

void CroppingDrawingOverlayView::updateEdgePoints() {
  if (croppingPoints.size() != 4) return;
  std::vector<QPointF> middles;
  for (size_t k = 0; k < 4; ++k) middles.push_back((croppingPoints[k] + croppingPoints[(k + 1) % 4]) / 2);
  // On the first call edgePoints is empty and the four middles are appended. Later calls replace
  // them in place. currentEdgePoint follows its middle, so moveEdge measures each new drag step
  // from where the edge is now rather than from where the touch began.
  if (edgePoints.size() == 4) {
    edgePoints = middles;
    if (currentEdgeIndex >= 0 && currentEdgeIndex < 4) currentEdgePoint = edgePoints[static_cast<size_t>(currentEdgeIndex)];
  } else {
    edgePoints.insert(edgePoints.end(), middles.begin(), middles.end());
  }
}

void CroppingDrawingOverlayView::buildPath() {
  drawPath = QPainterPath();
  // Without four corners the path stays empty and paintEvent draws nothing.
  if (croppingPoints.size() != 4) return;
  drawPath.moveTo(croppingPoints[0]);
  for (size_t k = 1; k < 4; ++k) drawPath.lineTo(croppingPoints[k]);
  drawPath.closeSubpath();
}

void CroppingDrawingOverlayView::setFullRect() {
  croppingPoints = photoCorners();
  updateEdgePoints();
  buildPath();
  update();
}

void CroppingDrawingOverlayView::reloadPoints() {
  croppingPoints.clear();
  // Snap takes the facade's corners in image-view coordinates and shifts them into the overlay by
  // padding.
  for (int k = 0; k < 4; ++k) croppingPoints.push_back(ImageManager::cornerPointInView(k) + QPointF(padding, padding));
  useImageRectIfUnset();
  updateEdgePoints();
  buildPath();
  update();
}

QPointF CroppingDrawingOverlayView::clampToImageRect(QPointF point) const {
  // std::max keeps the upper bound at or above the lower one, which std::clamp requires even when
  // imageRect is empty.
  return QPointF(std::clamp(point.x(), left(), std::max(left(), right())),
                 std::clamp(point.y(), top(), std::max(top(), bottom())));
}

void CroppingDrawingOverlayView::touchesBegan(QPointF location) {
  touchPoint = clampToImageRect(location);
  const bool corners = croppingPoints.size() == 4;
  // The nearest corner is stored by value. firstIndexOf then finds its index, which is 0 when
  // there are no corners.
  currentCornerPoint = corners ? croppingPoints[nearestIndex(croppingPoints, touchPoint)] : QPointF(0, 0);
  currentCornerIndex = firstIndexOf(croppingPoints, currentCornerPoint);
  // Edge handles count only when all four exist and the touch lies vertically within 0 to
  // y()+height(). Otherwise the edge point is (0,0).
  const bool edges = edgePoints.size() == 4 && touchPoint.y() >= 0 && touchPoint.y() <= y() + height();
  currentEdgePoint = edges ? edgePoints[nearestIndex(edgePoints, touchPoint)] : QPointF(0, 0);
  currentEdgeIndex = firstIndexOf(edgePoints, currentEdgePoint);
  // On a tie the edge wins. A point drag runs immediately, so a touch already moves the chosen
  // handle to the finger.
  isDraggingEdge = distance(currentEdgePoint, touchPoint) <= distance(currentCornerPoint, touchPoint);
  moveDraggedPoints();
  buildPath();
  update();
}

void CroppingDrawingOverlayView::touchesMoved(QPointF location) {
  touchPoint = clampToImageRect(location);
  moveDraggedPoints();
  buildPath();
  update();
}

void CroppingDrawingOverlayView::moveDraggedPoints() {
  if (croppingPoints.size() != 4) return;
  if (isDraggingEdge) {
    moveEdge();
  } else {
    // A corner jumps to the clamped touch, so it cannot leave the photo. moveEdge instead clamps
    // only the coordinates of the two moved corners that face the photo borders.
    currentCornerPoint = touchPoint;
    croppingPoints[static_cast<size_t>(currentCornerIndex)] = touchPoint;
  }
  updateEdgePoints();
}

void CroppingDrawingOverlayView::moveEdge() {
  if (currentEdgeIndex < 0 || currentEdgeIndex > 3) return;
  std::vector<QPointF>& c = croppingPoints;
  const QPointF e = currentEdgePoint;
  // The drag is measured from the edge middle, which updateEdgePoints moves after each step. This
  // makes each call apply only the movement since the previous call.
  const double dx = touchPoint.x() - e.x();
  const double dy = touchPoint.y() - e.y();
  const auto atMost = [](double& value, double bound) { value = std::min(value, bound); };
  const auto atLeast = [](double& value, double bound) { value = std::max(value, bound); };
  switch (currentEdgeIndex) {
    case 0:  // right
      // A vertical edge uses dx. Each of its corners slides towards the corner on the far side of
      // the quadrilateral that it shares an edge with.
      c[0] = slideCorner(c[0], c[3], dx, e, true);
      c[1] = slideCorner(c[1], c[2], dx, e, true);
      atMost(c[0].rx(), right());
      atMost(c[1].rx(), right());
      atLeast(c[0].ry(), top());
      atMost(c[1].ry(), bottom());
      break;
    case 1:  // bottom
      c[2] = slideCorner(c[2], c[3], dy, e, false);
      c[1] = slideCorner(c[1], c[0], dy, e, false);
      atMost(c[1].rx(), right());
      atLeast(c[2].rx(), left());
      atMost(c[1].ry(), bottom());
      atMost(c[2].ry(), bottom());
      break;
    case 2:  // left
      c[3] = slideCorner(c[3], c[0], dx, e, true);
      c[2] = slideCorner(c[2], c[1], dx, e, true);
      atLeast(c[2].rx(), left());
      atLeast(c[3].rx(), left());
      atMost(c[2].ry(), bottom());
      atLeast(c[3].ry(), top());
      break;
    case 3:  // top
      c[3] = slideCorner(c[3], c[2], dy, e, false);
      c[0] = slideCorner(c[0], c[1], dy, e, false);
      atMost(c[0].rx(), right());
      atLeast(c[3].rx(), left());
      atLeast(c[0].ry(), top());
      atLeast(c[3].ry(), top());
      break;
  }
}

void CroppingDrawingOverlayView::mousePressEvent(QMouseEvent* event) {
  // Other buttons go to the base class. Only left-button drags move handles.
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  touchesBegan(event->position());
}

void CroppingDrawingOverlayView::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  touchesMoved(event->position());
}

void CroppingDrawingOverlayView::paintEvent(QPaintEvent*) {
  if (croppingPoints.size() != 4) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor colour = CurrentValues::colour(ColorConfiguration::Role::ScanPolygon);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  const double half = dotSize / 2;
  // All eight handles are drawn as filled dots of dotSize before the outline, so the outline is
  // drawn over them.
  for (const std::vector<QPointF>* points : {&croppingPoints, &edgePoints}) {
    for (const QPointF& p : *points) painter.drawEllipse(QRectF(p - QPointF(half, half), QSizeF(dotSize, dotSize)));
  }
  QColor fill = colour;
  // The inside is filled at 40% opacity of the polygon colour, and the outline is drawn at full
  // colour, 3 pixels wide.
  fill.setAlphaF(0.4f);
  painter.setPen(QPen(colour, 3));
  painter.setBrush(fill);
  painter.drawPath(drawPath);
}

ViewCroppingImage::ViewCroppingImage()
    : activityIndicator(new ActivityIndicator(ActivityIndicator::Size::Large)),
      imageView(new ImageView(this)),
      croppingDrawingOverlayView(new CroppingDrawingOverlayView),
      magnifier(new Magnifier) {
  setObjectName("croppingImageView");
  imageView->setObjectName("croppingPhotoView");
  imageView->setContentMode(ImageView::ContentMode::AspectFit);
  croppingDrawingOverlayView->setParent(this);
  // The overlay and the magnifier use the same padding as the image-view inset from
  // layoutSubviews. Corner mapping depends on this offset.
  croppingDrawingOverlayView->padding = padding;
  activityIndicator->setParent(this);
  activityIndicator->setColor(Qt::white);
  activityIndicator->setHidesWhenStopped(true);
  activityIndicator->setBackground(kIndicatorSide, QColor(0, 0, 0, 102), 8);
  activityIndicator->resize(kIndicatorSide, kIndicatorSide);
  magnifier->setParent(this);
  magnifier->viewToMagnify = imageView;
  magnifier->padding = padding;
  magnifier->draw(nullptr);  // hidden until a finger is down

  // The crop view sees every touch first, also those that start on the overlay.
  auto* overlayTouches = new TouchTracker(croppingDrawingOverlayView);
  // Overlay touches arrive in overlay coordinates. They are mapped into this view, because
  // magnifyAt clamps in this view's coordinates.
  const auto fromOverlay = [this](QPointF p) { return croppingDrawingOverlayView->mapTo(this, p); };
  connect(overlayTouches, &TouchTracker::touchesBegan, this, [this, fromOverlay](QPointF p) { magnifyAt(fromOverlay(p)); });
  connect(overlayTouches, &TouchTracker::touchesMoved, this, [this, fromOverlay](QPointF p) { magnifyAt(fromOverlay(p)); });
  connect(overlayTouches, &TouchTracker::touchesEnded, this, &ViewCroppingImage::hideMagnifier);
  connect(overlayTouches, &TouchTracker::touchesCancelled, this, &ViewCroppingImage::hideMagnifier);
  auto* ownTouches = new TouchTracker(this);
  connect(ownTouches, &TouchTracker::touchesBegan, this, &ViewCroppingImage::magnifyAt);
  connect(ownTouches, &TouchTracker::touchesMoved, this, &ViewCroppingImage::magnifyAt);
  connect(ownTouches, &TouchTracker::touchesEnded, this, &ViewCroppingImage::hideMagnifier);
  connect(ownTouches, &TouchTracker::touchesCancelled, this, &ViewCroppingImage::hideMagnifier);
}

// Static, so it can run on a worker. The QPointer is checked again on the main queue, and a view
// destroyed in between receives nothing.
bool ViewCroppingImage::loadImage(const QPointer<ViewCroppingImage>& view) {
  const QImage image = ImageManager::currentImage(kImageSizeLimit);
  if (image.isNull()) return false;
  Dispatch::main(Dispatch::Context(view.data()), [view, image] {
    if (view) view->transitionToImage(image);
  });
  return true;
}

void ViewCroppingImage::transitionToImage(const QImage& image) {
  showImage(image);
  // The image view starts fully transparent and its opacity is animated to 1. The effect and the
  // animation are owned by the image view, so they are deleted with it.
  auto* fade = new QGraphicsOpacityEffect(imageView);
  fade->setOpacity(0);
  imageView->setGraphicsEffect(fade);
  auto* animation = new QPropertyAnimation(fade, "opacity", fade);
  animation->setDuration(kTransitionMs);
  animation->setStartValue(0.0);
  animation->setEndValue(1.0);
  // Without the effect afterwards, the magnifier renders the image view as it is.
  connect(animation, &QAbstractAnimation::finished, imageView, [view = imageView] { view->setGraphicsEffect(nullptr); });
  animation->start();
}

void ViewCroppingImage::showImage(const QImage& image) {
  imageView->setImage(Image(image));
  m_imageSize = image.size();
  // The view scale is updated first, because loadCornerPoints maps the stored corners through it.
  // imageRect is also set before loading, because the fallback to the whole photo reads it.
  ImageManager::updateViewScale(imageView->width(), imageView->height());
  croppingDrawingOverlayView->imageRect = aspectFit(m_imageSize, QRectF(QPointF(0, 0), QSizeF(imageView->size())));
  croppingDrawingOverlayView->loadCornerPoints();
  croppingDrawingOverlayView->buildPath();
  croppingDrawingOverlayView->update();
}

void ViewCroppingImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutSubviews();
}

void ViewCroppingImage::layoutSubviews() {
  const QRect safe = DeviceTraits::safeAreaRect(this);
  const int inset = static_cast<int>(padding);
  // The image view is inset by padding inside the safe area, while the overlay covers the whole
  // safe area. That gives the padding offset between their coordinates.
  imageView->setGeometry(safe.adjusted(inset, inset, -inset, -inset));
  croppingDrawingOverlayView->setGeometry(safe);
  activityIndicator->move((width() - kIndicatorSide) / 2, (height() - kIndicatorSide) / 2);
  activityIndicator->raise();
  magnifier->raise();
  ImageManager::updateViewScale(imageView->width(), imageView->height());
  // Corners are re-read only after a rotation. Ordinary resizes keep the points where they are.
  if (!needsReloadDueToRotation) return;
  needsReloadDueToRotation = false;
  // Before the first photo there are no corners to reload; showImage loads them.
  if (m_imageSize.isEmpty()) return;
  croppingDrawingOverlayView->imageRect = aspectFit(m_imageSize, QRectF(QPointF(0, 0), QSizeF(imageView->size())));
  // Clearing the points makes loadCornerPoints read the stored corners again at the new scale.
  croppingDrawingOverlayView->croppingPoints.clear();
  croppingDrawingOverlayView->loadCornerPoints();
  croppingDrawingOverlayView->buildPath();
  croppingDrawingOverlayView->update();
}

QPointF ViewCroppingImage::clampToDisplayedImage(QPointF point) const {
  // Fitted into this view's whole rect rather than into the image view, then shifted by padding on
  // both axes.
  const QRectF r = aspectFit(m_imageSize, QRectF(rect()));
  return QPointF(std::clamp(point.x(), r.x() + padding, std::max(r.x() + padding, r.x() + r.width() + padding)),
                 std::clamp(point.y(), r.y() + padding, std::max(r.y() + padding, r.y() + r.height() + padding)));
}

void ViewCroppingImage::magnifyAt(QPointF location) {
  magnifier->setTouchPoint(clampToDisplayedImage(location));
  magnifier->shouldDisplay = true;
  magnifier->setNeedsDisplay();
}

void ViewCroppingImage::hideMagnifier() {
  magnifier->shouldDisplay = false;
  magnifier->setNeedsDisplay();
}
