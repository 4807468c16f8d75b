/*
 * Builds the no-result screen's default content: a localized title, the shared tip list and a
 * repeat button owned by the screen. The tip list is built once and each instance reuses it by
 * reference.
 */
#include "ui/public/EmptyResultScreen.h"

#include "ui/shared/Adopt.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/SharedListItems.h"

EmptyResultScreen::EmptyResultScreen(QObject* parent)
    : QObject(parent),
      title(Bundle::localizedString("RecognizedInfo")),
      m_repeatButton(new VelunoraButton(Bundle::localizedString("RepeatScan"), QString(), this)) {
  setItems(defaultItems());
}

const VelunoraListItems& EmptyResultScreen::defaultItems() {
  // This is a function-local static, so the list is built on the first call and every later call
  // returns the same object.
  static const VelunoraListItems items = sharedListItems({
      {"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"},
      {"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"},
      {"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"},
      {"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"},
      {"ScantipGiroCodeTitle", "ScantipGiroCodeMessage", "photoPaymentGiroCodeHint"},
  });
  return items;
}

void EmptyResultScreen::setRepeatButton(VelunoraButton* button) { adoptRequired(this, button, m_repeatButton); }
