/*
 * Builds a vertical stack of an image view above a caption label, both letting mouse events
 * through to the button, and colours both through tint. The constructor applies colorTint and
 * takes it as the border colour. setSelectedColors switches to colorSelected when there is one,
 * and applyTintColor re-applies colorTint after the owner changes it, repainting the border.
 * paintEvent draws nothing but the optional border.
 */
#include "ui/shared/ButtonImageAboveText.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "platform/kit/ImageView.h"
#include "platform/kit/TextColor.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"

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
  // Both children pass clicks through, so the whole area presses the button.
  m_imgView->setAttribute(Qt::WA_TransparentForMouseEvents);
  m_label->setObjectName("buttonLabel");
  m_label->setAlignment(Qt::AlignCenter);
  m_label->setFont(configuredSystemFont(kCaptionFontSize));
  m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
  // Fill equally: the icon and the caption share the height.
  stack->addWidget(m_imgView, 1);
  stack->addWidget(m_label, 1);
  tint(colorTint);
  m_borderColour = colorTint;
}

void ButtonImageAboveText::setIcon(const QString& name) {
  if (name.isNull()) {
    m_imgView->setImage(Image());
    m_imgView->hide();
    return;
  }
  // The view's visibility is not changed here.
  m_imgView->setImage(Helper::templateImageWithFallback(name));
}

void ButtonImageAboveText::setText(const QString& text) {
  m_label->setText(text);
  // isEmpty also covers a null text.
  m_label->setVisible(!text.isEmpty());
}

void ButtonImageAboveText::setSelectedColors(bool selected) {
  // Example: selected with no colorSelected falls back to colorTint.
  tint(selected && colorSelected ? *colorSelected : colorTint);
}

void ButtonImageAboveText::applyTintColor() {
  tint(colorTint);
  if (m_border) {
    // The border colour follows a new tint only when the button has a border.
    m_borderColour = colorTint;
    update();
  }
}

void ButtonImageAboveText::tint(const QColor& colour) {
  m_imgView->setTintColor(colour);
  TextColor::set(m_label, colour);
}

void ButtonImageAboveText::paintEvent(QPaintEvent*) {
  if (!m_border) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(m_borderColour, 1));
  // The half-pixel inset puts the 1-pixel pen on whole pixels, so the stroke stays inside the
  // widget.
  painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kBorderRadius, kBorderRadius);
}
