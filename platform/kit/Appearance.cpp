/*
 * Holds one process-wide interface style and maps each system colour to a fixed RGBA value per
 * style. The first call to instance builds the object and reads the initial style. setStyle emits
 * changed only when the style differs, and the one-argument colour lookup reads the instance's
 * current style.
 */
#include "platform/kit/Appearance.h"

#include <QGuiApplication>
#include <QPalette>

namespace {

Appearance::Style initialStyle() {
  // The match is case-insensitive. Any other value, including an unset variable, falls through to
  // the palette.
  const QByteArray fromEnv = qgetenv("VELUNORA_APPEARANCE").toLower();
  if (fromEnv == "dark") return Appearance::Style::Dark;
  if (fromEnv == "light") return Appearance::Style::Light;
  const QColor window = QGuiApplication::palette().color(QPalette::Window);
  // Lightness runs from 0 to 255. A white window (255) gives Light, and anything below 128 gives
  // Dark.
  return window.lightness() < 128 ? Appearance::Style::Dark : Appearance::Style::Light;
}

}  // namespace

Appearance::Appearance() : m_style(initialStyle()) {}

Appearance& Appearance::instance() {
  // Constructed on the first call, so the palette consulted is the one in effect at that moment.
  static Appearance* appearance = new Appearance();  // never destroyed
  return *appearance;
}

void Appearance::setStyle(Style style) {
  if (style == m_style) return;
  m_style = style;
  emit changed();
}

QColor SystemColors::color(SystemColor which, Appearance::Style style) {
  const bool dark = style == Appearance::Style::Dark;
  // Gray is the same in both styles; every other case has a dark and a light value.
  switch (which) {
    case SystemColor::Gray:
      return QColor(142, 142, 147);
    case SystemColor::Gray5:
      return dark ? QColor(44, 44, 46) : QColor(229, 229, 234);
    case SystemColor::Background:
      return dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
    case SystemColor::SecondaryBackground:
      return dark ? QColor(28, 28, 30) : QColor(242, 242, 247);
    case SystemColor::Fill:
      return dark ? QColor(120, 120, 128, 92) : QColor(120, 120, 128, 51);
    case SystemColor::Label:
      return dark ? QColor(255, 255, 255) : QColor(0, 0, 0);
    case SystemColor::SecondaryLabel:
      return dark ? QColor(235, 235, 245, 153) : QColor(60, 60, 67, 153);
    case SystemColor::Tint:
      return dark ? QColor(10, 132, 255) : QColor(0, 122, 255);
    case SystemColor::Separator:
      return dark ? QColor(84, 84, 88, 153) : QColor(60, 60, 67, 74);
    case SystemColor::Red:
      return dark ? QColor(255, 69, 58) : QColor(255, 59, 48);
  }
  // Reached only for a value outside the enum, which gives an invalid QColor.
  return QColor();
}

QColor SystemColors::color(SystemColor which) { return color(which, Appearance::instance().style()); }
