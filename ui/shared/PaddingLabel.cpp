/*
 * Draws the text itself inside the widget's rectangle shrunk by the four insets, and grows both
 * size hints by the same insets so that layouts leave room for them.
 */
#include "ui/shared/PaddingLabel.h"

#include <QPainter>

PaddingLabel::PaddingLabel() { setObjectName("paddingLabel"); }

QSize PaddingLabel::sizeHint() const {
  // Opposite insets are summed before rounding, so 8.5 and 8.5 add 17 pixels, not 16.
  return QLabel::sizeHint() + QSize(qRound(leftInset + rightInset), qRound(topInset + bottomInset));
}

QSize PaddingLabel::minimumSizeHint() const {
  return QLabel::minimumSizeHint() + QSize(qRound(leftInset + rightInset), qRound(topInset + bottomInset));
}

void PaddingLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  const QRectF area = QRectF(rect()).adjusted(leftInset, topInset, -rightInset, -bottomInset);
  painter.drawText(area, int(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0), text());
}
