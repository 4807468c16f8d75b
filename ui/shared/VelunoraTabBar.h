// A tab bar whose caption-less items centre their icons: after laying out the items, each item with an
// image and no title moves its image down by a quarter of the free height. Main thread only.
#pragma once

#include <QList>
#include <QWidget>

#include "platform/kit/Image.h"
#include "ui/shared/TabBarItem.h"

class VelunoraTabBar : public QWidget {
  Q_OBJECT
 public:
  VelunoraTabBar();

  TabBarItem* addItem(const QString& title, const Image& image, int tag);
  // Shows items (made by the caller) in that order; items taken out stay with their owner, hidden.
  void setItems(const QList<TabBarItem*>& items);
  QList<TabBarItem*> items() const { return m_items; }

 signals:
  // A tap on an item (the bar's delegate call); the item keeps no selected look.
  void didSelectItem(TabBarItem* item);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutItems();
  void adopt(TabBarItem* item);

  QList<TabBarItem*> m_items;
};
