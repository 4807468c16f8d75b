// Colours the text a widget draws. A widget draws its text with its foreground role, which it inherits
// from its background role: a label inside a button draws with ButtonText, not WindowText, so setting
// WindowText on it changes nothing on screen. Main thread only.
#pragma once

#include <QColor>

class QWidget;

class TextColor {
 public:
  // Sets colour for the role widget draws its text with, in every colour group.
  static void set(QWidget* widget, const QColor& colour);
};
