/*
 * Finds a screen's edit flow: its navigation container, cast, or null.
 */
#include "ui/edit/EditFlow.h"

#include "platform/kit/NavigationContainer.h"

EditFlow* EditFlow::of(const Screen* screen) {
  return screen ? dynamic_cast<EditFlow*>(screen->navigationContainer()) : nullptr;
}
