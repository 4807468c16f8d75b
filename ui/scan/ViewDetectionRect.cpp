/*
 * Runs the live overlay's refresh loop: updatePolygon hands each detected quadrilateral to
 * ImageManager's optimizer, publishes its result as captureProgress and maps the corners into
 * preview coordinates. One queued drawRect then morphs the layer from the previous corners to the
 * new ones, and the morph's end calls animationDidStop, which refreshes again. mStarted and
 * mCanceled gate the loop, and any captureProgress above kLastProgressWithoutCapture stops it at
 * the next refresh. paintEvent draws the shape interpolated at the morph's progress, with the
 * fade's opacity.
 */
#include "ui/scan/ViewDetectionRect.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "platform/kit/Appearance.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace {

constexpr uint8_t kLastProgressWithoutCapture = 5;  // captureProgress above it: a capture or a code hand-over runs
// Below this detectionCode all corners stay at the origin, so the bounds are empty and drawRect
// treats the page as lost.
constexpr uint8_t kProgressCornersFound = 2;

}  // namespace

ViewDetectionRect::ViewDetectionRect() : QWidget(nullptr) {
  setGeometry(0, 0, 0, 0);
  setPolygonColor(m_polygonColor);
  anim.setDuration(kAnimationMs);
  anim.setStartValue(0.0);
  anim.setEndValue(1.0);
  connect(&anim, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&anim, &QVariantAnimation::finished, this, [this] { animationDidStop(true); });
  m_fade.setDuration(kAnimationMs);
  connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    shapeLayer.presentedOpacity = value.toReal();
    update();
  });
  connect(&Appearance::instance(), &Appearance::changed, this, &ViewDetectionRect::traitCollectionDidChange);
}

void ViewDetectionRect::setPolygonColor(const QColor& color) {
  m_polygonColor = color;
  traitCollectionDidChange();
}

void ViewDetectionRect::traitCollectionDidChange() {
  shapeLayer.fillColor = m_polygonColor;
  shapeLayer.fillColor.setAlphaF(0.5);
  shapeLayer.strokeColor = m_polygonColor;
  update();
}

// m_needsDisplay folds refreshes that arrive before the main thread runs into one drawRect.
// Mapping example: with previewScale 2 and offset x 10, a corner at x 100 lands at 210.
void ViewDetectionRect::updatePolygon() {
  std::lock_guard lock(drawingLock);
  if (mCanceled || LivePipeline::captureProgress > kLastProgressWithoutCapture) return;
  const CutRaute quad = ImageManager::cutRaute();
  LivePipeline::captureProgress = static_cast<uint8_t>(ImageManager::cutRauteOptimizer().add(quad));
  Path points{};
  if (LivePipeline::detectionCode >= kProgressCornersFound) {
    const LivePipeline::PreviewMapping mapping = LivePipeline::previewMapping();
    const QPointF offset = mapping.previewOffset;
    for (size_t k = 0; k < points.size(); ++k) {
      points[k] = QPointF(mapping.previewScale * quad.ap[k].x + offset.x(),
                          mapping.previewVerticalScale * quad.ap[k].y + offset.y());
    }
  }
  p1 = points[0];
  p2 = points[1];
  p3 = points[2];
  p4 = points[3];
  if (!m_needsDisplay) {
    m_needsDisplay = true;
    Dispatch::main(this, [this] {
      m_needsDisplay = false;
      drawRect();
    });
  }
}

void ViewDetectionRect::drawRect() {
  // Only one morph runs at a time; a redraw that comes during it is skipped, and the refresh at
  // the morph's end picks up the latest corners.
  if (m_isAnimating) return;
  m_isAnimating = true;
  const Path path = corners();
  // A lost page whose opacity is already 0 falls through to a morph instead, and that morph's end
  // refreshes again.
  if (boundsEmpty(path) && shapeLayer.opacity == 1) {
    // The page is lost: fade out and refresh at once, without waiting for an animation.
    fadeTo(0);
    m_isAnimating = false;
    Dispatch::main(this, [this] { updatePolygon(); });
    return;
  }
  if (boundsEmpty(pathBefore) && !boundsEmpty(path)) pathBefore = path;  // shown in place, not grown
  shapeLayer.from = pathBefore;
  shapeLayer.to = path;
  anim.stop();
  anim.start();
  pathBefore = path;
  if (!boundsEmpty(path) && shapeLayer.opacity == 0) fadeTo(1);
}

void ViewDetectionRect::animationDidStop(bool) {
  m_isAnimating = false;
  if (LivePipeline::captureProgress <= kLastProgressWithoutCapture && !mCanceled) updatePolygon();
}

void ViewDetectionRect::hide() {
  m_fade.stop();
  shapeLayer.opacity = shapeLayer.presentedOpacity = 0;
  p1 = p2 = p3 = p4 = QPointF();
  update();
}

// A forced start also clears mCanceled mid-cycle and refreshes once more.
void ViewDetectionRect::start(bool force) {
  if (mStarted && !force) return;
  mStarted = true;
  mCanceled = false;
  updatePolygon();
}

void ViewDetectionRect::cancel() {
  mCanceled = true;
  mStarted = false;
}

void ViewDetectionRect::paintEvent(QPaintEvent*) {
  if (shapeLayer.presentedOpacity <= 0) return;
  const Path shown = presentedPath();
  QPainterPath outline;
  outline.addPolygon(QPolygonF({shown[0], shown[1], shown[2], shown[3]}));
  outline.closeSubpath();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(shapeLayer.presentedOpacity);
  painter.fillPath(outline, shapeLayer.fillColor);
  const QPen outlinePen(shapeLayer.strokeColor, shapeLayer.lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  painter.strokePath(outline, outlinePen);
}

// For example, four corners on the line y 5 give a height of 0, so the path counts as empty.
bool ViewDetectionRect::boundsEmpty(const Path& path) {
  const QRectF bounds = QPolygonF({path[0], path[1], path[2], path[3]}).boundingRect();
  return bounds.width() <= 0 || bounds.height() <= 0;
}

// The model opacity jumps to the target while the fade starts from the presented value, so a
// reversal mid-fade goes on from where it is.
void ViewDetectionRect::fadeTo(qreal opacity) {
  shapeLayer.opacity = opacity;
  m_fade.stop();
  m_fade.setStartValue(shapeLayer.presentedOpacity);
  m_fade.setEndValue(opacity);
  m_fade.start();
}

ViewDetectionRect::Path ViewDetectionRect::presentedPath() const {
  // A finished morph keeps its end shape, as a layer animation that is not removed on completion.
  const qreal t = anim.state() == QAbstractAnimation::Running ? anim.currentValue().toReal() : 1.0;
  Path shown{};
  // Per-corner linear blend: from (0,0) to (100,50) at t 0.5 gives (50,25).
  for (size_t k = 0; k < shown.size(); ++k) shown[k] = shapeLayer.from[k] + (shapeLayer.to[k] - shapeLayer.from[k]) * t;
  return shown;
}
