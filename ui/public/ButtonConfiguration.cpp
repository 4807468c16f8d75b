/*
 * Builds the default buttons of the edit, cropping, scan and confirmation screens with localized
 * titles and icon names, and lets a host swap in its own button objects.
 */
#include "ui/public/ButtonConfiguration.h"

#include "ui/shared/Bundle.h"

ButtonConfiguration::ButtonConfiguration(QObject* parent) : QObject(parent) {
  // All twenty fields get a new child button first, so fill below and every getter find one.
  for (QPointer<VelunoraButton>* field :
       {&m_buttonEditRotate, &m_buttonEditCrop, &m_buttonEditFilter, &m_buttonEditArrange, &m_buttonEditRetake,
        &m_buttonEditDelete, &m_buttonEditFinish, &m_buttonEditCancelImport, &m_buttonCropExpand, &m_buttonCropSnap,
        &m_buttonCropFinish, &m_buttonScanAutoCaptureOn, &m_buttonScanAutoCaptureOff, &m_buttonScanTorch,
        &m_buttonScanCancel, &m_buttonScanCapture, &m_buttonScanFinish, &m_buttonConfirmationFinish,
        &m_buttonEditAddPage, &m_buttonScanImport}) {
    *field = new VelunoraButton(this);
  }
  buttonEditFinishDefaultText = Bundle::localizedString("Done");

  // A null key or icon leaves that part of the button as VelunoraButton's constructor set it.
  auto fill = [](VelunoraButton* button, const char* titleKey, const char* icon) {
    if (titleKey) button->title = Bundle::localizedString(titleKey);
    if (icon) button->icon = icon;
  };
  fill(m_buttonEditRotate, "Rotate", "rotateRight");
  fill(m_buttonEditCrop, "Crop", "crop");
  fill(m_buttonEditFilter, "Filter", "filter");
  fill(m_buttonEditArrange, "Arrange", "pageArrangement");
  fill(m_buttonEditRetake, "Retake", "retake");
  fill(m_buttonEditDelete, "Delete", nullptr);
  // The finish title reuses the saved default, so the comparison in useNextTitleForConfirmation
  // holds.
  m_buttonEditFinish->title = buttonEditFinishDefaultText;
  fill(m_buttonCropExpand, nullptr, "fullRect");
  fill(m_buttonCropSnap, nullptr, "loadPoints");
  fill(m_buttonCropFinish, nullptr, "finish");
  fill(m_buttonScanAutoCaptureOn, "MenuItemCaptureAuto", nullptr);
  fill(m_buttonScanAutoCaptureOff, "MenuItemCaptureManual", nullptr);
  fill(m_buttonScanTorch, "Light", "torch");
  fill(m_buttonScanCapture, nullptr, "camera");
  fill(m_buttonScanFinish, "Done", nullptr);
  fill(m_buttonConfirmationFinish, "Done", nullptr);
  fill(m_buttonScanCancel, "Cancel", nullptr);
  fill(m_buttonEditCancelImport, "Cancel", nullptr);
  fill(m_buttonEditAddPage, "Add", "addOutlined");
  fill(m_buttonScanImport, "Import", "folder");
}

void ButtonConfiguration::useNextTitleForConfirmation() {
  // Compares text, so a host title equal to the localized Done is taken as the default and
  // replaced.
  if (m_buttonEditFinish->title == buttonEditFinishDefaultText) m_buttonEditFinish->title = Bundle::localizedString("Next");
}

void ButtonConfiguration::adopt(VelunoraButton* button, QPointer<VelunoraButton>& field) {
  if (!button) return;
  // A button that already has an owner keeps it; the guarded field then turns null if that owner
  // deletes the button.
  if (!button->parent()) button->setParent(this);
  field = button;
}
