/*
 * Gives the base button the primary theme's fill and title colours, read from the current values
 * each time applyColours runs.
 */
#include "ui/shared/PrimaryButton.h"

#include "ui/shared/CurrentValues.h"

PrimaryButton::PrimaryButton() {
  setObjectName("primaryButton");
  applyColours();
}

void PrimaryButton::applyColours() {
  m_background = CurrentValues::colour(ColorConfiguration::Role::Primary);
  m_titleColour = CurrentValues::colour(ColorConfiguration::Role::OnPrimary);
}
