// An image as the screens use it: pixels with their device-pixel ratio (a size in points is the size in
// pixels divided by the ratio) and a rendering mode. A template image is drawn in a tint colour
// through its alpha channel.
#pragma once

#include <QColor>
#include <QImage>
#include <QSizeF>

class Image {
 public:
  Image() = default;
  explicit Image(QImage pixels, bool isTemplate = false) : m_pixels(std::move(pixels)), m_template(isTemplate) {}

  bool isNull() const { return m_pixels.isNull(); }
  const QImage& pixels() const { return m_pixels; }
  bool isTemplate() const { return m_template; }
  QSizeF pointSize() const { return m_pixels.deviceIndependentSize(); }
  Image withTemplateRendering() const { return Image(m_pixels, true); }
  // A template image filled with tint where it is opaque; any other image unchanged.
  QImage rendered(const QColor& tint) const;

 private:
  QImage m_pixels;
  bool m_template = false;
};
