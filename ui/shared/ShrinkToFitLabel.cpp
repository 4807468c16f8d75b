#include "ui/shared/ShrinkToFitLabel.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

ShrinkToFitLabel::ShrinkToFitLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setWordWrap(true); }

void ShrinkToFitLabel::setMinimumScaleFactor(double factor) {
  m_minimumScale = std::clamp(factor, 0.0, 1.0);
  update();
}

void ShrinkToFitLabel::setMaximumLines(int lines) {
  m_maximumLines = std::max(0, lines);
  update();
}

QFont ShrinkToFitLabel::fittedFont() const {
  QFont fitted = font();
  const QRect box = contentsRect();
  if (m_minimumScale >= 1 || box.width() <= 0) return fitted;
  const int full = font().pixelSize() > 0 ? font().pixelSize() : QFontInfo(font()).pixelSize();
  const int smallest = std::max(1, static_cast<int>(std::ceil(full * m_minimumScale)));
  // The largest size at which the wrapped text is no wider than the box and takes no more lines than
  // allowed nor more height than the box has; words are kept whole, so a long word shrinks the text.
  for (int size = full; size >= smallest; --size) {
    fitted.setPixelSize(size);
    const QFontMetrics metrics(fitted);
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 100000), Qt::TextWordWrap, text());
    const int allowedHeight =
        m_maximumLines > 0 ? std::min(m_maximumLines * metrics.lineSpacing(), box.height()) : box.height();
    if (needed.width() <= box.width() && needed.height() <= allowedHeight) return fitted;
  }
  fitted.setPixelSize(smallest);
  return fitted;
}

void ShrinkToFitLabel::paintEvent(QPaintEvent*) {
  // Drawn as a plain-text label draws itself, with the fitted font.
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  painter.setFont(fittedFont());
  const int flags = QStyle::visualAlignment(layoutDirection(), alignment()) | Qt::TextWordWrap;
  painter.drawText(contentsRect(), flags, text());
}
