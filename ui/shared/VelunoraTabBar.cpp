/*
 * Lays its tab items out side by side in equal-width slots and emits didSelectItem when one is
 * clicked.
 */
#include "ui/shared/VelunoraTabBar.h"

#include <cmath>
#include <limits>

VelunoraTabBar::VelunoraTabBar() { setObjectName("tabBar"); }

TabBarItem* VelunoraTabBar::addItem(const QString& title, const Image& image, int tag) {
  auto* item = new TabBarItem(title, image, tag);
  item->setParent(this);
  adopt(item);
  m_items.append(item);
  layoutItems();
  return item;
}

void VelunoraTabBar::setItems(const QList<TabBarItem*>& items) {
  for (TabBarItem* item : m_items) {
    // Items no longer listed are only hidden; they keep their parent and their clicked connection.
    if (!items.contains(item)) item->hide();
  }
  for (TabBarItem* item : items) {
    if (!m_items.contains(item)) adopt(item);
  }
  m_items = items;
  layoutItems();
}

void VelunoraTabBar::adopt(TabBarItem* item) {
  if (!item->parent()) item->setParent(this);
  // Removes an earlier connection so that an item adopted again does not emit twice per click.
  disconnect(item, &QAbstractButton::clicked, this, nullptr);
  connect(item, &QAbstractButton::clicked, this, [this, item] { emit didSelectItem(item); });
}

void VelunoraTabBar::resizeEvent(QResizeEvent*) { layoutItems(); }

void VelunoraTabBar::layoutItems() {
  if (m_items.isEmpty()) return;
  const int count = static_cast<int>(m_items.size());
  for (int i = 0; i < count; ++i) {
    TabBarItem* item = m_items[i];
    // Each edge is computed from the total so the rounding spreads evenly: width 320 with 3 items
    // gives slots 106, 107 and 107 wide.
    item->setGeometry(width() * i / count, 0, width() * (i + 1) / count - width() * i / count, height());
    item->show();
    if (item->image().isNull() || !item->text().isEmpty()) continue;
    // A free height that is not a finite number in range leaves the item as it is.
    const double free = std::trunc(height() - item->image().pointSize().height());
    if (!std::isfinite(free) || std::fabs(free) > double(std::numeric_limits<int>::max())) continue;
    // Example: height 49 and an image 25 high give free 24 and q 6, so the image moves down 6. A
    // negative free height moves it up, as the division truncates towards zero.
    const int q = static_cast<int>(free) / 4;
    item->setImageInsets(QMargins(0, q, 0, -q));
  }
}
