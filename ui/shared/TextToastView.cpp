/*
 * Builds a toast's content as a vertical stack of centred labels: a bold 14-point title in the
 * label colour and, only when the subtitle is not null, a bold 12-point subtitle in grey. The
 * layout has no margins or spacing, so the capsule around it decides the padding.
 */
#include "ui/shared/TextToastView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "platform/kit/Appearance.h"
#include "ui/shared/CurrentValues.h"

TextToastView::TextToastView(const QString& title, const QString& subtitle) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName("toastTitle");
  titleLabel->setFont(configuredBoldSystemFont(14));
  titleLabel->setAlignment(Qt::AlignCenter);
  QPalette titlePalette = titleLabel->palette();
  titlePalette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Label));
  titleLabel->setPalette(titlePalette);
  layout->addWidget(titleLabel, 1);
  // Tests null rather than empty, so an empty but non-null subtitle still adds a second, blank
  // label.
  if (!subtitle.isNull()) {
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName("toastSubtitle");
    subtitleLabel->setFont(configuredBoldSystemFont(12));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = subtitleLabel->palette();
    palette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Gray));
    subtitleLabel->setPalette(palette);
    layout->addWidget(subtitleLabel, 1);
  }
}
