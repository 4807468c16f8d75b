/*
 * Keeps the badge label on the button's top right corner. updateBadge sets the text and whether
 * the badge shows. event re-runs placeBadge after every move, resize, show, hide, parent or
 * stacking change. placeBadge moves the label into the button's parent when there is one, sizes it
 * to its text and styles it as a pill.
 */
#include "ui/shared/BadgeButton.h"

#include <QEvent>
#include <QLabel>

#include "ui/shared/CurrentValues.h"

BadgeButton::BadgeButton(bool border, QMargins stackInsets)
    : ButtonImageAboveText(border, stackInsets, Qt::white, Qt::white),
      badgeFont(configuredSystemFont(12)),
      m_badgeLabel(new QLabel(this)) {
  m_badgeLabel->setObjectName("badgeLabel");
  m_badgeLabel->setAlignment(Qt::AlignCenter);
  m_badgeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // A null string starts the button with its badge hidden.
  updateBadge(QString());
}

BadgeButton::~BadgeButton() {
  // The badge lives in the parent, which outlives this button.
  if (m_badgeLabel && m_badgeLabel->parent() != this) delete m_badgeLabel;
}

void BadgeButton::updateBadge(const QString& text) {
  m_badgeShown = !text.isNull();
  m_badgeLabel->setText(text);
  m_badgeLabel->setFont(badgeFont);
  placeBadge();
}

bool BadgeButton::event(QEvent* event) {
  // The base class runs first, so the button's geometry is already current when the badge is
  // placed.
  const bool handled = ButtonImageAboveText::event(event);
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange:
      placeBadge();
      break;
    default:
      break;
  }
  return handled;
}

void BadgeButton::placeBadge() {
  if (!m_badgeLabel) return;
  QWidget* host = parentWidget() ? parentWidget() : this;
  if (m_badgeLabel->parentWidget() != host) m_badgeLabel->setParent(host);
  const QSize fitted = m_badgeLabel->fontMetrics().size(Qt::TextSingleLine, m_badgeLabel->text());
  // Example: text 8 wide and 14 high gives h = max(19, 18) = 19 and w = max(18, 19) = 19, a
  // circle. Longer text stretches the badge into a pill.
  const int h = std::max(fitted.height() + 5, kMinBadgeSide);
  const int w = std::max(fitted.width() + 10, h);
  // The parent-space corner is geometry().topRight() plus one, because QRect::topRight is one
  // pixel left of the edge. This matches width() in the button's own space.
  const QPoint corner = host == this ? QPoint(width(), 0) : geometry().topRight() + QPoint(1, 0);
  m_badgeLabel->setGeometry(corner.x() - w / 2, corner.y() - h / 2, w, h);
  m_badgeLabel->setStyleSheet(QString("color: %1; background: %2; border-radius: %3px;")
                                  .arg(badgeTextColor.name(), badgeBackgroundColor.name())
                                  .arg(h / 2));
  // The badge shows only when its text is non-null and the button is visible within the host.
  m_badgeLabel->setVisible(m_badgeShown && (host == this || isVisibleTo(host)));
  // Raising keeps the sibling label stacked above the button.
  m_badgeLabel->raise();
}
