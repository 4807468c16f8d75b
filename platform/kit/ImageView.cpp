/*
 * Paints an Image according to the content mode: imageRect works out the target rectangle from the
 * image's point size and the view size, paintEvent draws the tinted image there clipped to the
 * view, then the optional border on top. Each setter stores its value and schedules a repaint;
 * setImage also updates the geometry, since the size hint follows the image.
 */
#include "platform/kit/ImageView.h"

#include <QPainter>

#include "platform/kit/Appearance.h"

ImageView::ImageView(QWidget* parent) : QWidget(parent), m_tint(SystemColors::color(SystemColor::Tint)) {}

void ImageView::setImage(const Image& image) {
  m_image = image;
  updateGeometry();
  update();
}

void ImageView::setContentMode(ContentMode mode) {
  m_mode = mode;
  update();
}

void ImageView::setTintColor(const QColor& tint) {
  m_tint = tint;
  update();
}

void ImageView::setBorder(const QColor& colour, double width) {
  m_borderColor = colour;
  m_borderWidth = width;
  update();
}

QRectF ImageView::imageRect() const {
  const QSizeF image = m_image.pointSize();
  const QSizeF view = size();
  if (image.isEmpty()) return QRectF();
  QSizeF drawn = image;
  switch (m_mode) {
    case ContentMode::ScaleToFill:
      return QRectF(QPointF(0, 0), view);
    case ContentMode::AspectFit:
      drawn = image.scaled(view, Qt::KeepAspectRatio);
      break;
    case ContentMode::AspectFill:
      drawn = image.scaled(view, Qt::KeepAspectRatioByExpanding);
      break;
    case ContentMode::Center:
      break;
  }
  // A 200x100 image in a 100x100 view fits as 100x50 at (0, 25), or fills as 200x100 at (-50, 0).
  return QRectF(QPointF((view.width() - drawn.width()) / 2, (view.height() - drawn.height()) / 2), drawn);
}

QSize ImageView::sizeHint() const { return m_image.pointSize().toSize(); }

void ImageView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setClipRect(rect());
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (!m_image.isNull()) painter.drawImage(imageRect(), m_image.rendered(m_tint));
  if (m_borderWidth > 0) {
    const double half = m_borderWidth / 2;
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
  }
}
