/*
 * Lays tab items out side by side in equal shares of the bar's width, and paints each one as an
 * image above an optional title, both in the tint colour. The bar lays its items out again on
 * every resize and every added item. Items with an image and no title get a top inset that moves
 * the image down when painted.
 */
#include "ui/public/VelunoraTabBar.h"

#include <QPainter>

#include <cmath>
#include <limits>

TabBarItem::TabBarItem(const QString& title, const Image& image, int tag) : m_image(image), m_tag(tag) {
  setText(title);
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
  const QSizeF imageSize = m_image.isNull() ? QSizeF() : m_image.pointSize();
  const int textHeight = text().isEmpty() ? 0 : fontMetrics().height();
  const double top = (height() - imageSize.height() - textHeight) / 2 + m_imageInsets.top();
  if (!m_image.isNull()) {
    painter.drawImage(QRectF((width() - imageSize.width()) / 2, top, imageSize.width(), imageSize.height()),
                      m_image.rendered(m_tint));
  }
  if (textHeight) {
    painter.setPen(m_tint);
    painter.drawText(QRectF(0, top + imageSize.height(), width(), textHeight), Qt::AlignCenter, text());
  }
}

VelunoraTabBar::VelunoraTabBar() { setObjectName("tabBar"); }

TabBarItem* VelunoraTabBar::addItem(const QString& title, const Image& image, int tag) {
  auto* item = new TabBarItem(title, image, tag);
  item->setParent(this);
  m_items.append(item);
  layoutItems();
  return item;
}

void VelunoraTabBar::resizeEvent(QResizeEvent*) { layoutItems(); }

void VelunoraTabBar::layoutItems() {
  if (m_items.isEmpty()) return;
  const int count = static_cast<int>(m_items.size());
  for (int i = 0; i < count; ++i) {
    TabBarItem* item = m_items[i];
    // Edges are computed as width*i/count, so integer remainders go to the later items: a bar 100
    // wide with 3 items gives widths 33, 33 and 34.
    item->setGeometry(width() * i / count, 0, width() * (i + 1) / count - width() * i / count, height());
    item->show();
    if (item->image().isNull() || !item->text().isEmpty()) continue;
    // A free height that is not a finite number in range leaves the item as it is.
    const double free = std::trunc(height() - item->image().pointSize().height());
    if (!std::isfinite(free) || std::fabs(free) > double(std::numeric_limits<int>::max())) continue;
    // A quarter of the free height, truncated toward zero: bar 49 and image 25 give free 24 and an
    // inset of 6; an image taller than the bar gives a negative inset, which moves it up.
    const int q = static_cast<int>(free) / 4;
    item->setImageInsets(QMargins(0, q, 0, -q));
  }
}
