/*
 * Holds the scan-tip list and the bar button that opens it. Both default lists are function-local
 * statics, built once and shared by reference.
 */
#include "ui/public/ScanTips.h"

#include "ui/shared/Adopt.h"
#include "ui/shared/SharedListItems.h"

ScanTips::ScanTips(QObject* parent) : QObject(parent), m_toolbarItem(new VelunoraButton(QString(), "help", this)) {
  // Every instance starts with the general tips; PhotoPaymentConfiguration replaces them with
  // defaultItemsPhotoPayment.
  setItems(defaultItems());
}

const VelunoraListItems& ScanTips::defaultItems() {
  static const VelunoraListItems items = sharedListItems({
      {"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"},
      {"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"},
      {"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"},
      {"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"},
  });
  return items;
}

const VelunoraListItems& ScanTips::defaultItemsPhotoPayment() {
  // This list repeats the four general entries instead of extending defaultItems, so the two
  // statics do not depend on each other.
  static const VelunoraListItems items = sharedListItems({
      {"Scantip1Title", "Scantip1Message", "photoPaymentLightHint"},
      {"Scantip2Title", "Scantip2Message", "photoPaymentFlatHint"},
      {"Scantip3Title", "Scantip3Message", "photoPaymentDocDetectionHint"},
      {"Scantip4Title", "Scantip4Message", "photoPaymentMultidocHint"},
      {"ScantipGiroCodeTitle", "ScantipGiroCodeMessage", "photoPaymentGiroCodeHint"},
  });
  return items;
}

void ScanTips::setToolbarItem(VelunoraButton* button) { adoptRequired(this, button, m_toolbarItem); }
