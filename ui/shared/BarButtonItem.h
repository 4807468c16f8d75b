// A navigation-bar item: a title or an image (drawn in the item's tint, as bar items are), plain or in
// the done style, with one font for every state. The owning screen sets its action and identifier.
// Main thread only.
#pragma once

#include <QColor>
#include <QToolButton>

#include "platform/kit/Image.h"

class BarButtonItem : public QToolButton {
  Q_OBJECT
 public:
  enum class Style { Plain, Done };

  explicit BarButtonItem(Style style = Style::Plain, QWidget* parent = nullptr);

  Style style() const { return m_style; }
  // A null title clears it.
  void setTitle(const QString& title);
  QString title() const { return text(); }
  // A null image clears it; an image shows in place of the title.
  void setImage(const Image& image);
  const Image& image() const { return m_image; }
  void setTintColor(const QColor& colour);
  QColor tintColor() const { return m_tint; }

 private:
  void refresh();

  const Style m_style;
  Image m_image;
  QColor m_tint;
};
