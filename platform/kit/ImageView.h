// Draws an image in one of the platform's content modes (QLabel's scaledContents distorts): scale to
// fill, aspect fit (whole image, letterboxed), aspect fill (covers the view, clipped) or centred at its
// own size. Template images are drawn in the tint colour. Main thread.
#pragma once

#include <QColor>
#include <QWidget>

#include "platform/kit/Image.h"

class ImageView : public QWidget {
  Q_OBJECT
 public:
  enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

  explicit ImageView(QWidget* parent = nullptr);

  const Image& image() const { return m_image; }
  void setImage(const Image& image);
  ContentMode contentMode() const { return m_mode; }
  void setContentMode(ContentMode mode);
  QColor tintColor() const { return m_tint; }
  void setTintColor(const QColor& tint);
  // A border of width points drawn inside the view's edges over the image (none at width 0).
  QColor borderColor() const { return m_borderColor; }
  double borderWidth() const { return m_borderWidth; }
  void setBorder(const QColor& colour, double width);

  // Where the image is drawn in the view's coordinates (it may reach past the view in aspect fill).
  QRectF imageRect() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Image m_image;
  ContentMode m_mode = ContentMode::ScaleToFill;
  QColor m_tint;
  QColor m_borderColor;
  double m_borderWidth = 0;
};
