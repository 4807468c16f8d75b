// The screens' main text button: filled with the primary colour, titled in the on-primary colour.
#pragma once

#include "ui/shared/ThemedButton.h"

class PrimaryButton : public ThemedButton {
  Q_OBJECT
 public:
  PrimaryButton();

 protected:
  void applyColours() override;
};
