// Light or dark interface style. Qt 6.4 has no colour-scheme API, so the style is set by the host (or
// the environment variable VELUNORA_APPEARANCE = "light" / "dark"); without either it follows the
// lightness of the application palette. Screens treat `changed` as a trait change. Main thread only.
#pragma once

#include <QColor>
#include <QObject>

class Appearance : public QObject {
  Q_OBJECT
 public:
  enum class Style { Light, Dark };

  static Appearance& instance();
  Style style() const { return m_style; }
  bool isDark() const { return m_style == Style::Dark; }
  // Emits changed when the style differs.
  void setStyle(Style style);

 signals:
  void changed();

 private:
  Appearance();
  Style m_style;
};

// The platform's dynamic system colours, one fixed value per style.
enum class SystemColor { Gray, Gray5, Background, SecondaryBackground, Fill, Label, SecondaryLabel, Tint, Separator, Red };

class SystemColors {
 public:
  static QColor color(SystemColor which, Appearance::Style style);
  // In the current style.
  static QColor color(SystemColor which);
};
