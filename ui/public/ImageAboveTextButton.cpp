/*
 * Draws a button whose icon sits above its caption, both tinted in one colour, with an optional
 * one-pixel rounded border that the button paints itself. ButtonImageAboveText keeps a normal tint
 * and an optional selected tint. Its tint method pushes the chosen colour to both the image view
 * and the label palette. BadgeButton adds a small pill-shaped label centred on the top-right
 * corner. The badge is placed again on every text change and every resize, so it follows the
 * button's width.
 */
#include "ui/public/ImageAboveTextButton.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/kit/ImageView.h"
#include "ui/public/CurrentValues.h"
#include "ui/public/Helper.h"

ButtonImageAboveText::ButtonImageAboveText(bool border, QMargins stackInsets, const QColor& tintColour,
                                           const QColor& selectedColour)
    : colorTint(tintColour),
      colorSelected(selectedColour.isValid() ? std::optional<QColor>(selectedColour) : std::nullopt),
      m_border(border),
      m_imgView(new ImageView),
      m_label(new QLabel) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(stackInsets);
  stack->setSpacing(0);
  m_imgView->setObjectName("buttonImage");
  m_imgView->setContentMode(ImageView::ContentMode::AspectFit);
  // Mouse events pass through the image and the caption, so clicks reach the button itself.
  m_imgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_label->setObjectName("buttonLabel");
  m_label->setAlignment(Qt::AlignCenter);
  m_label->setFont(configuredSystemFont(kCaptionFontSize));
  m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Fill equally: the icon and the caption share the height.
  stack->addWidget(m_imgView, 1);
  stack->addWidget(m_label, 1);
  tint(colorTint);
  // The border colour starts as the tint and only applyTintColor refreshes it later, so
  // setSelectedColors recolours the icon and caption but not the border.
  m_borderColour = colorTint;
}

void ButtonImageAboveText::setIcon(const QString& name) {
  if (name.isNull()) {
    // A null name clears the image and hides the view.
    m_imgView->setImage(Image());
    m_imgView->hide();
    return;
  }
  m_imgView->setImage(Helper::templateImageWithFallback(name));
}

void ButtonImageAboveText::setText(const QString& text) {
  m_label->setText(text);
  // An empty text hides the label, which lets the layout give its room to the icon.
  m_label->setVisible(!text.isEmpty());
}

void ButtonImageAboveText::setSelectedColors(bool selected) {
  tint(selected && colorSelected ? *colorSelected : colorTint);
}

void ButtonImageAboveText::applyTintColor() {
  tint(colorTint);
  if (m_border) {
    m_borderColour = colorTint;
    update();
  }
}

void ButtonImageAboveText::tint(const QColor& colour) {
  m_imgView->setTintColor(colour);
  QPalette palette = m_label->palette();
  palette.setColor(QPalette::WindowText, colour);
  m_label->setPalette(palette);
}

void ButtonImageAboveText::paintEvent(QPaintEvent*) {
  if (!m_border) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(m_borderColour, 1));
  // The half-pixel inset centres the 1-pixel antialiased stroke on pixel centres, so the whole
  // line lies inside rect() and is not clipped at the edges.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBorderRadius, kBorderRadius);
}

BadgeButton::BadgeButton(bool border, QMargins stackInsets)
    : ButtonImageAboveText(border, stackInsets, Qt::white, Qt::white),
      badgeFont(configuredSystemFont(12)),
      m_badgeLabel(new QLabel(this)) {
  m_badgeLabel->setObjectName("badgeLabel");
  m_badgeLabel->setAlignment(Qt::AlignCenter);
  m_badgeLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  // It starts with a null text, so the badge stays hidden until updateBadge gets a non-null one;
  // an empty but non-null text still shows an empty pill.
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
  // For text measuring 7 by 15, h = max(20, kMinBadgeSide) and w = max(17, h) = h, so a short text
  // gives a circle and a longer one widens it into a pill.
  const int h = std::max(fitted.height() + 5, kMinBadgeSide);
  const int w = std::max(fitted.width() + 10, h);
  // x = width() - w/2 and y = -h/2 centre the badge on the top-right corner, so half of it lies
  // outside the widget.
  m_badgeLabel->setGeometry(width() - w / 2, -h / 2, w, h);
  // A radius of h/2 fully rounds the short sides; both colours are read at each placement.
  m_badgeLabel->setStyleSheet(QString("color: %1; background: %2; border-radius: %3px;")
                                  .arg(badgeTextColor.name(), badgeBackgroundColor.name())
                                  .arg(h / 2));
}

void BadgeButton::resizeEvent(QResizeEvent* event) {
  ButtonImageAboveText::resizeEvent(event);
  // Placed after the base handling, because x depends on the new width.
  placeBadge();
}
