/*
 * Builds a captioned switch. The constructor makes the switch and a label as child widgets.
 * sizeHint and resizeEvent lay them out side by side, and a mouse release inside the view toggles
 * the switch through handleTap.
 */
#include "ui/shared/LabeledUISwitch.h"

#include <QLabel>
#include <QMouseEvent>

#include "platform/kit/Appearance.h"
#include "platform/kit/Switch.h"
#include "platform/kit/TextColor.h"
#include "ui/shared/CurrentValues.h"

LabeledUISwitch::LabeledUISwitch(const QString& caption) : m_switch(new Switch(this)), m_label(new QLabel(caption, this)) {
  m_label->setFont(configuredSystemFont(defaultFontSize));
  // Clicks pass through the caption to this view, so mouseReleaseEvent also sees clicks on the
  // text and they toggle the switch too.
  m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // The caption is in the platform's label colour, which follows the appearance.
  auto colourCaption = [this] { TextColor::set(m_label, SystemColors::color(SystemColor::Label)); };
  colourCaption();
  // The caption is recoloured on every appearance change, and the connection lasts only as long as
  // this view, which is its context object.
  connect(&Appearance::instance(), &Appearance::changed, this, colourCaption);
}

QString LabeledUISwitch::accessibilityIdentifier() const { return m_switch->objectName(); }
void LabeledUISwitch::setAccessibilityIdentifier(const QString& identifier) { m_switch->setObjectName(identifier); }

void LabeledUISwitch::handleTap() { m_switch->toggle(); }

QSize LabeledUISwitch::sizeHint() const {
  const QSize caption = m_label->sizeHint();
  // The width is the switch, the rounded spacing and the caption in a row. For example, a 100-wide
  // caption gives Switch::kWidth + 116. The height is the taller of the switch and the caption.
  return QSize(Switch::kWidth + qRound(labelSpacing) + caption.width(), std::max(Switch::kHeight, caption.height()));
}

void LabeledUISwitch::mouseReleaseEvent(QMouseEvent* event) {
  // A release that ends outside the view, such as after dragging off it, does not toggle.
  if (rect().contains(event->position().toPoint())) handleTap();
}

void LabeledUISwitch::resizeEvent(QResizeEvent*) {
  m_switch->setGeometry(0, (height() - Switch::kHeight) / 2, Switch::kWidth, Switch::kHeight);
  const QSize caption = m_label->sizeHint();
  // The caption is centred on the switch's vertical centre line and then set one pixel lower.
  m_label->setGeometry(Switch::kWidth + qRound(labelSpacing), m_switch->geometry().center().y() - caption.height() / 2 + 1,
                       caption.width(), caption.height());
}
