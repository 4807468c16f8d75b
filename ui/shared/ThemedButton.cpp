/*
 * Draws a rounded, optionally filled and bordered button with an image and title centred side by
 * side, sized from the font and the image for the current state. Each setter recomputes the
 * spacing and edge insets before asking for a new geometry and repaint. Subclasses supply the
 * colours through applyColours, which also runs again on every appearance change.
 */
#include "ui/shared/ThemedButton.h"

#include <QPainter>
#include <QPainterPath>

#include "platform/kit/Appearance.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"

ThemedButton::ThemedButton() {
  setFont(configuredSystemFont(kTitleFontSize));
  connect(&Appearance::instance(), &Appearance::changed, this, [this] {
    applyColours();
    update();
  });
}

void ThemedButton::setTitle(const QString& title, State) {
  setText(title);
  // Spacing is used only when a title and an image for the current state both exist; otherwise the
  // two sit flush.
  applySpacing(!title.isNull() && !currentImage().isNull() ? imageSpacing : 0);
  updateGeometry();
  update();
}

void ThemedButton::setImage(const Image& image, State state) {
  if (image.isNull()) {
    // Removing any state's image sets the spacing to 0, even if the normal image remains.
    m_images.remove(state);
    applySpacing(0);
  } else {
    // Stored as a template so that painting can tint it with the title colour.
    m_images.insert(state, image.withTemplateRendering());
    // Tests emptiness here while setTitle tests null, so an empty title leaves no gap.
    applySpacing(!text().isEmpty() ? imageSpacing : 0);
  }
  updateGeometry();
  update();
}

void ThemedButton::applySpacing(double spacing) {
  m_spacing = spacing;
  const Helper::ImageTitleInsets insets = Helper::imageTitleSpacing(spacing, layoutDirection());
  m_imageInsets = insets.image;
  m_titleInsets = insets.title;
}

Image ThemedButton::currentImage() const {
  // Priority is pressed, then disabled, then checked; a state without its own image falls back to
  // the normal one, which may be null.
  if (isDown() && m_images.contains(State::Highlighted)) return m_images.value(State::Highlighted);
  if (!isEnabled() && m_images.contains(State::Disabled)) return m_images.value(State::Disabled);
  if (isChecked() && m_images.contains(State::Selected)) return m_images.value(State::Selected);
  return m_images.value(State::Normal);
}

QSize ThemedButton::sizeHint() const {
  const QSize textSize = fontMetrics().size(0, text());
  const QSizeF imageSize = currentImage().isNull() ? QSizeF() : currentImage().pointSize();
  // Example: text 60×18, image 20×20, spacing 16 gives width 60 + 36 = 96 and height 20; with
  // insets 16/8 on each side the hint is 128×36.
  const int width = textSize.width() + qRound(imageSize.width() + m_spacing);
  const int height = std::max(textSize.height(), qRound(imageSize.height()));
  return QSize(width, height).grownBy(kContentInsets);
}

void ThemedButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  // Inset by half a pixel so the 1-pixel border stroke falls on whole pixels instead of blurring
  // across two.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
  // A pressed button darkens its background to 120 % darkness; an invalid colour paints no
  // background.
  if (m_background.isValid()) painter.fillPath(shape, isDown() ? m_background.darker(120) : m_background);
  if (m_bordered) painter.strokePath(shape, QPen(SystemColors::color(SystemColor::Gray), 1));

  // Image and title centred together, each moved by its edge insets.
  const Image image = currentImage();
  const QSizeF imageSize = image.isNull() ? QSizeF() : image.pointSize();
  const QRect content = rect().marginsRemoved(kContentInsets);
  const QSize textSize = fontMetrics().size(0, text());
  // The width to centre ignores the spacing; the gap comes only from the edge insets added below.
  const double total = imageSize.width() + textSize.width();
  double x = content.center().x() - total / 2;
  if (!image.isNull()) {
    const QRectF imageRect(x + m_imageInsets.left(), content.center().y() - imageSize.height() / 2,
                           imageSize.width(), imageSize.height());
    // The template image is rendered in the title colour, so icon and text always match.
    painter.drawImage(imageRect, image.rendered(m_titleColour));
    x += imageSize.width();
  }
  painter.setPen(m_titleColour);
  painter.drawText(QRectF(x + m_titleInsets.left(), content.top(), textSize.width(), content.height()),
                   Qt::AlignCenter | Qt::TextWordWrap, text());
}
