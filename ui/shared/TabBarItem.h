// One item of the VelunoraTabBar: an image with an optional title below it and a tag. Main thread only.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QMargins>

#include "platform/kit/Image.h"

class TabBarItem : public QAbstractButton {
  Q_OBJECT
 public:
  TabBarItem(const QString& title, const Image& image, int tag);

  const Image& image() const { return m_image; }
  void setImage(const Image& image);
  int tag() const { return m_tag; }
  // Image edge insets (only top and bottom are used): positive top moves the image down.
  QMargins imageInsets() const { return m_imageInsets; }
  void setImageInsets(QMargins insets);
  void setTintColor(const QColor& colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Image m_image;
  const int m_tag;
  QMargins m_imageInsets;
  QColor m_tint = Qt::gray;
};
