/*
 * Installs the two factories that EditScreenFactories uses to build the cropping and arrangement
 * screens; each call makes a new screen around the given delegate.
 */
#include "ui/edit/PageEditingScreens.h"

#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/ViewControllerPageArrangement.h"
#include "ui/edit/ViewControllerPageCropping.h"

void registerCroppingAndArrangementScreens() {
  EditScreenFactories::setCropping([](CropDelegate* delegate) { return new ViewControllerPageCropping(delegate); });
  EditScreenFactories::setArrangement([](PageArrangementDelegate* delegate, bool isInConfirmationMode) {
    return new ViewControllerPageArrangement(delegate, isInConfirmationMode);
  });
}
