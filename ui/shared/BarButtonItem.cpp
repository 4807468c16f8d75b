/*
 * Every setter stores its value and calls refresh, which chooses between a text-only and an
 * icon-only button depending on whether an image is set. When a valid tint is set, the image is
 * drawn through its alpha channel in that tint.
 */
#include "ui/shared/BarButtonItem.h"

#include <QPixmap>

#include "platform/kit/NavigationBar.h"
#include "platform/kit/TextColor.h"

BarButtonItem::BarButtonItem(Style style, QWidget* parent) : QToolButton(parent), m_style(style) {
  setAutoRaise(true);
  setFocusPolicy(Qt::NoFocus);
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setMinimumHeight(NavigationBar::kHeight);
}

void BarButtonItem::setTitle(const QString& title) {
  setText(title);
  refresh();
}

void BarButtonItem::setImage(const Image& image) {
  m_image = image;
  refresh();
}

void BarButtonItem::setTintColor(const QColor& colour) {
  m_tint = colour;
  // An invalid colour leaves the text colour as it was, and refresh then shows the image untinted.
  if (m_tint.isValid()) TextColor::set(this, m_tint);
  refresh();
}

void BarButtonItem::refresh() {
  if (m_image.isNull()) {
    setIcon(QIcon());
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    return;
  }
  // Bar items draw their image through its alpha channel in the tint, like a template.
  const QImage pixels = m_tint.isValid() ? m_image.withTemplateRendering().rendered(m_tint) : m_image.pixels();
  QPixmap pixmap = QPixmap::fromImage(pixels);
  // The source's device pixel ratio is carried over, so a @2x image draws at its point size and
  // not doubled.
  pixmap.setDevicePixelRatio(m_image.pixels().devicePixelRatio());
  setIcon(QIcon(pixmap));
  setIconSize(m_image.pointSize().toSize());
  setToolButtonStyle(Qt::ToolButtonIconOnly);
}
