/*
 * Sets the colour of the role a widget draws its text with.
 */
#include "platform/kit/TextColor.h"

#include <QWidget>

void TextColor::set(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(widget->foregroundRole(), colour);
  widget->setPalette(palette);
}
