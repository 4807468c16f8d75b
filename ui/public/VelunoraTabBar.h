// A tab bar whose caption-less items centre their icons: after laying out the items, each item with an
// image and no title moves its image down by a quarter of the free height. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QList>
#include <QMargins>
#include <QWidget>

#include "platform/kit/Image.h"

class TabBarItem : public QAbstractButton {
  Q_OBJECT
 public:
  TabBarItem(const QString& title, const Image& image, int tag);

  const Image& image() const { return m_image; }
  int tag() const { return m_tag; }
  // Image edge insets (only top and bottom are used): positive top moves the image down.
  QMargins imageInsets() const { return m_imageInsets; }
  void setImageInsets(QMargins insets);
  void setTintColor(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const Image m_image;
  const int m_tag;
  QMargins m_imageInsets;
  QColor m_tint = Qt::gray;
};

class VelunoraTabBar : public QWidget {
  Q_OBJECT
 public:
  VelunoraTabBar();

  TabBarItem* addItem(const QString& title, const Image& image, int tag);
  QList<TabBarItem*> items() const { return m_items; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutItems();

  QList<TabBarItem*> m_items;
};
