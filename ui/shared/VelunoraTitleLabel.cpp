/*
 * Sets up the title label's font, alignment and line limit once and keeps its colour in step with
 * appearance changes. Its size hint measures the text on a single line, and sizeThatFits narrows
 * that to the room offered.
 */
#include "ui/shared/VelunoraTitleLabel.h"

#include <QFontMetrics>

#include "platform/kit/Appearance.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/CurrentValues.h"

VelunoraTitleLabel::VelunoraTitleLabel(bool forIpad) : setForIpad(forIpad) {
  setObjectName("titleLabel");
  const QVariant size = CurrentValues::currentTextConfiguration()->textSizeTitle;
  // A fixed title size from the text configuration switches shrinking off; otherwise the 17-point
  // default may shrink to 9 points.
  if (size.isValid() && !size.isNull()) {
    setFont(configuredBoldSystemFont(size.toDouble()));
  } else {
    setFont(configuredBoldSystemFont(defaultFontSize));
    setMinimumScaleFactor(9.0 / 17.0);
  }
  setMaximumLines(kMaxLines);
  setAlignment(Qt::AlignCenter);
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

QSize VelunoraTitleLabel::sizeHint() const {
  const QFontMetrics metrics(font());
  const QMargins margins = contentsMargins();
  const QSize line = metrics.size(Qt::TextSingleLine, text());
  // Adds the contents margins and the label margin on both sides to the single-line text size.
  return line + QSize(margins.left() + margins.right() + 2 * margin(), margins.top() + margins.bottom() + 2 * margin());
}

QSize VelunoraTitleLabel::sizeThatFits(QSize size) const {
  return QSize(std::min(sizeHint().width(), size.width()), size.height());
}
