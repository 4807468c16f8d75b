#include "ui/shared/BadgeButton.h"

#include <QLabel>

#include "ui/shared/CurrentValues.h"

BadgeButton::BadgeButton(bool border, QMargins stackInsets)
    : ButtonImageAboveText(border, stackInsets, Qt::white, Qt::white),
      badgeFont(configuredSystemFont(12)),
      m_badgeLabel(new QLabel(this)) {
  m_badgeLabel->setObjectName("badgeLabel");
  m_badgeLabel->setAlignment(Qt::AlignCenter);
  m_badgeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  updateBadge(QString());
}

void BadgeButton::updateBadge(const QString& text) {
  m_badgeLabel->setText(text);
  m_badgeLabel->setFont(badgeFont);
  placeBadge();
  m_badgeLabel->setVisible(!text.isNull());
  m_badgeLabel->raise();
}

void BadgeButton::placeBadge() {
  const QSize fitted = m_badgeLabel->fontMetrics().size(Qt::TextSingleLine, m_badgeLabel->text());
  const int h = std::max(fitted.height() + 5, kMinBadgeSide);
  const int w = std::max(fitted.width() + 10, h);
  m_badgeLabel->setGeometry(width() - w / 2, -h / 2, w, h);
  m_badgeLabel->setStyleSheet(QString("color: %1; background: %2; border-radius: %3px;")
                                  .arg(badgeTextColor.name(), badgeBackgroundColor.name())
                                  .arg(h / 2));
}

void BadgeButton::resizeEvent(QResizeEvent* event) {
  ButtonImageAboveText::resizeEvent(event);
  placeBadge();
}
