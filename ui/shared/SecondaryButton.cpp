/*
 * Turns the border on, leaves the background an invalid colour so there is no fill, and titles the
 * button in the primary colour.
 */
#include "ui/shared/SecondaryButton.h"

#include "ui/shared/CurrentValues.h"

SecondaryButton::SecondaryButton() {
  setObjectName("secondaryButton");
  m_bordered = true;
  applyColours();
}

void SecondaryButton::applyColours() {
  m_background = QColor();
  m_titleColour = CurrentValues::colour(ColorConfiguration::Role::Primary);
}
