// The screens' second text button: outlined in system grey, titled in the primary colour.
#pragma once

#include "ui/shared/ThemedButton.h"

class SecondaryButton : public ThemedButton {
  Q_OBJECT
 public:
  SecondaryButton();

 protected:
  void applyColours() override;
};
