#include "ui/shared/VelunoraTitleLabel.h"

#include <QPainter>

#include "platform/kit/Appearance.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/CurrentValues.h"

VelunoraTitleLabel::VelunoraTitleLabel(bool forIpad) : setForIpad(forIpad) {
  setObjectName("titleLabel");
  const QVariant size = CurrentValues::currentTextConfiguration()->textSizeTitle;
  if (size.isValid() && !size.isNull()) {
    setFont(configuredBoldSystemFont(size.toDouble()));
  } else {
    setFont(configuredBoldSystemFont(defaultFontSize));
    m_minimumScale = 9.0 / 17.0;
  }
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  applyColours();
  connect(&Appearance::instance(), &Appearance::changed, this, [this] { applyColours(); });
}

void VelunoraTitleLabel::applyColours() {
  QPalette p = palette();
  p.setColor(QPalette::WindowText,
             setForIpad ? QColor(Qt::white) : CurrentValues::colour(ColorConfiguration::Role::TopBarTitle));
  setPalette(p);
  update();
}

QFont VelunoraTitleLabel::fittedFont() const {
  QFont fitted = font();
  if (m_minimumScale >= 1 || width() <= 0) return fitted;
  const int full = font().pixelSize();
  const int smallest = qCeil(full * m_minimumScale);
  // The largest size at which the text fits the width in at most four lines, words kept whole.
  for (int size = full; size >= smallest; --size) {
    fitted.setPixelSize(size);
    const QFontMetrics metrics(fitted);
    const QRect needed = metrics.boundingRect(QRect(0, 0, width(), 100000), Qt::TextWordWrap, text());
    if (needed.width() <= width() && needed.height() <= kMaxLines * metrics.lineSpacing()) return fitted;
  }
  fitted.setPixelSize(smallest);
  return fitted;
}

QSize VelunoraTitleLabel::sizeThatFits(QSize size) const {
  return QSize(std::min(sizeHint().width(), size.width()), size.height());
}

void VelunoraTitleLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(fittedFont());
  painter.drawText(rect(), int(alignment()) | Qt::TextWordWrap, text());
}
