#include "ui/shared/TabBarItem.h"

#include <QPainter>

#include "platform/kit/Appearance.h"

// A tab bar draws its items' images as templates in the item's tint, as it draws their titles: an icon
// drawn in its own colours would stay dark on a dark bar.
TabBarItem::TabBarItem(const QString& title, const Image& image, int tag)
    : m_image(image.withTemplateRendering()), m_tag(tag) {
  setText(title);
}

void TabBarItem::setImage(const Image& image) {
  m_image = image.withTemplateRendering();
  update();
}

void TabBarItem::setImageInsets(QMargins insets) {
  m_imageInsets = insets;
  update();
}

void TabBarItem::setTintColor(const QColor& colour) {
  m_tint = colour;
  update();
}

void TabBarItem::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A disabled item keeps the platform's grey.
  const QColor tint = isEnabled() ? m_tint : SystemColors::color(SystemColor::Gray);
  const QSizeF imageSize = m_image.isNull() ? QSizeF() : m_image.pointSize();
  const int textHeight = text().isEmpty() ? 0 : fontMetrics().height();
  const double top = (height() - imageSize.height() - textHeight) / 2 + m_imageInsets.top();
  if (!m_image.isNull()) {
    painter.drawImage(QRectF((width() - imageSize.width()) / 2, top, imageSize.width(), imageSize.height()),
                      m_image.rendered(tint));
  }
  if (textHeight) {
    painter.setPen(tint);
    painter.drawText(QRectF(0, top + imageSize.height(), width(), textHeight), Qt::AlignCenter, text());
  }
}
