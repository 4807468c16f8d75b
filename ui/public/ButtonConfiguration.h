// The configurable buttons of the edit, cropping, scan and confirmation screens. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/public/VelunoraButton.h"

// Holds one guarded pointer per configurable button, each filled with a default child button at
// construction. Hosts read and replace whole button objects through the properties, and each
// screen takes the title and icon that the constructor or the host set.
class ButtonConfiguration : public QObject {
  Q_OBJECT
  Q_PROPERTY(VelunoraButton* buttonEditRotate READ buttonEditRotate WRITE setButtonEditRotate)
  Q_PROPERTY(VelunoraButton* buttonEditCrop READ buttonEditCrop WRITE setButtonEditCrop)
  Q_PROPERTY(VelunoraButton* buttonEditFilter READ buttonEditFilter WRITE setButtonEditFilter)
  Q_PROPERTY(VelunoraButton* buttonEditArrange READ buttonEditArrange WRITE setButtonEditArrange)
  Q_PROPERTY(VelunoraButton* buttonEditRetake READ buttonEditRetake WRITE setButtonEditRetake)
  Q_PROPERTY(VelunoraButton* buttonEditDelete READ buttonEditDelete WRITE setButtonEditDelete)
  Q_PROPERTY(VelunoraButton* buttonEditFinish READ buttonEditFinish WRITE setButtonEditFinish)
  Q_PROPERTY(VelunoraButton* buttonEditCancelImport READ buttonEditCancelImport WRITE setButtonEditCancelImport)
  Q_PROPERTY(VelunoraButton* buttonCropExpand READ buttonCropExpand WRITE setButtonCropExpand)
  Q_PROPERTY(VelunoraButton* buttonCropSnap READ buttonCropSnap WRITE setButtonCropSnap)
  Q_PROPERTY(VelunoraButton* buttonCropFinish READ buttonCropFinish WRITE setButtonCropFinish)
  Q_PROPERTY(VelunoraButton* buttonScanAutoCaptureOn READ buttonScanAutoCaptureOn WRITE setButtonScanAutoCaptureOn)
  Q_PROPERTY(VelunoraButton* buttonScanAutoCaptureOff READ buttonScanAutoCaptureOff WRITE setButtonScanAutoCaptureOff)
  Q_PROPERTY(VelunoraButton* buttonScanTorch READ buttonScanTorch WRITE setButtonScanTorch)
  Q_PROPERTY(VelunoraButton* buttonScanCancel READ buttonScanCancel WRITE setButtonScanCancel)
  Q_PROPERTY(VelunoraButton* buttonScanCapture READ buttonScanCapture WRITE setButtonScanCapture)
  Q_PROPERTY(VelunoraButton* buttonScanFinish READ buttonScanFinish WRITE setButtonScanFinish)
  Q_PROPERTY(VelunoraButton* buttonConfirmationFinish READ buttonConfirmationFinish WRITE setButtonConfirmationFinish)
  Q_PROPERTY(VelunoraButton* buttonEditAddPage READ buttonEditAddPage WRITE setButtonEditAddPage)
  Q_PROPERTY(VelunoraButton* buttonScanImport READ buttonScanImport WRITE setButtonScanImport)
 public:
  // Q_INVOKABLE makes the constructor callable through the meta-object system; the object starts
  // with all twenty default buttons.
  Q_INVOKABLE explicit ButtonConfiguration(QObject* parent = nullptr);

  // Getters hand out the shared object, so a change to its title or icon shows on every screen
  // that reads it afterwards.
  VelunoraButton* buttonEditRotate() const { return m_buttonEditRotate; }
  // Setters replace the object, not its fields; a replaced default button stays a child of this
  // configuration until it is destroyed, and a null argument keeps the current button.
  void setButtonEditRotate(VelunoraButton* button) { adopt(button, m_buttonEditRotate); }
  VelunoraButton* buttonEditCrop() const { return m_buttonEditCrop; }
  void setButtonEditCrop(VelunoraButton* button) { adopt(button, m_buttonEditCrop); }
  VelunoraButton* buttonEditFilter() const { return m_buttonEditFilter; }
  void setButtonEditFilter(VelunoraButton* button) { adopt(button, m_buttonEditFilter); }
  VelunoraButton* buttonEditArrange() const { return m_buttonEditArrange; }
  void setButtonEditArrange(VelunoraButton* button) { adopt(button, m_buttonEditArrange); }
  VelunoraButton* buttonEditRetake() const { return m_buttonEditRetake; }
  void setButtonEditRetake(VelunoraButton* button) { adopt(button, m_buttonEditRetake); }
  // Delete gets a title and no icon by default.
  VelunoraButton* buttonEditDelete() const { return m_buttonEditDelete; }
  void setButtonEditDelete(VelunoraButton* button) { adopt(button, m_buttonEditDelete); }
  // Its title may become the localized Next through useNextTitleForConfirmation, unless the host
  // set another title.
  VelunoraButton* buttonEditFinish() const { return m_buttonEditFinish; }
  // A host button whose title is the localized Done is still retitled Next for confirmation.
  void setButtonEditFinish(VelunoraButton* button) { adopt(button, m_buttonEditFinish); }
  // Titled Cancel, with the same key as the scan screen's cancel button.
  VelunoraButton* buttonEditCancelImport() const { return m_buttonEditCancelImport; }
  void setButtonEditCancelImport(VelunoraButton* button) { adopt(button, m_buttonEditCancelImport); }
  // The cropping buttons are given icons but no titles by default.
  VelunoraButton* buttonCropExpand() const { return m_buttonCropExpand; }
  void setButtonCropExpand(VelunoraButton* button) { adopt(button, m_buttonCropExpand); }
  VelunoraButton* buttonCropSnap() const { return m_buttonCropSnap; }
  void setButtonCropSnap(VelunoraButton* button) { adopt(button, m_buttonCropSnap); }
  VelunoraButton* buttonCropFinish() const { return m_buttonCropFinish; }
  void setButtonCropFinish(VelunoraButton* button) { adopt(button, m_buttonCropFinish); }
  // Both capture-mode buttons are titled but given no icon by default.
  VelunoraButton* buttonScanAutoCaptureOn() const { return m_buttonScanAutoCaptureOn; }
  void setButtonScanAutoCaptureOn(VelunoraButton* button) { adopt(button, m_buttonScanAutoCaptureOn); }
  VelunoraButton* buttonScanAutoCaptureOff() const { return m_buttonScanAutoCaptureOff; }
  void setButtonScanAutoCaptureOff(VelunoraButton* button) { adopt(button, m_buttonScanAutoCaptureOff); }
  // The torch button is titled Light, with the torch icon.
  VelunoraButton* buttonScanTorch() const { return m_buttonScanTorch; }
  void setButtonScanTorch(VelunoraButton* button) { adopt(button, m_buttonScanTorch); }
  VelunoraButton* buttonScanCancel() const { return m_buttonScanCancel; }
  void setButtonScanCancel(VelunoraButton* button) { adopt(button, m_buttonScanCancel); }
  // The capture button gets only the camera icon by default.
  VelunoraButton* buttonScanCapture() const { return m_buttonScanCapture; }
  void setButtonScanCapture(VelunoraButton* button) { adopt(button, m_buttonScanCapture); }
  VelunoraButton* buttonScanFinish() const { return m_buttonScanFinish; }
  void setButtonScanFinish(VelunoraButton* button) { adopt(button, m_buttonScanFinish); }
  // Titled Done by default, like the scan finish button, but useNextTitleForConfirmation leaves it
  // alone.
  VelunoraButton* buttonConfirmationFinish() const { return m_buttonConfirmationFinish; }
  void setButtonConfirmationFinish(VelunoraButton* button) { adopt(button, m_buttonConfirmationFinish); }
  VelunoraButton* buttonEditAddPage() const { return m_buttonEditAddPage; }
  void setButtonEditAddPage(VelunoraButton* button) { adopt(button, m_buttonEditAddPage); }
  VelunoraButton* buttonScanImport() const { return m_buttonScanImport; }
  void setButtonScanImport(VelunoraButton* button) { adopt(button, m_buttonScanImport); }

  // The default title of buttonEditFinish, so that the edit screen can tell whether the host changed it.
  QString buttonEditFinishDefaultText;

  // When pages are to be confirmed: a finish button whose title the host left at its default is titled
  // with the localized "Next" (in the shared button object, for the rest of its life).
  void useNextTitleForConfirmation();

 private:
  // Stores button in field, keeping it alive with this configuration unless it has an owner already.
  // A null button is ignored: a configured button is never absent.
  void adopt(VelunoraButton* button, QPointer<VelunoraButton>& field);

  // Guarded pointers: a host-owned button deleted elsewhere reads back as null instead of
  // dangling.
  QPointer<VelunoraButton> m_buttonEditRotate;
  QPointer<VelunoraButton> m_buttonEditCrop;
  QPointer<VelunoraButton> m_buttonEditFilter;
  QPointer<VelunoraButton> m_buttonEditArrange;
  QPointer<VelunoraButton> m_buttonEditRetake;
  QPointer<VelunoraButton> m_buttonEditDelete;
  // The only field whose default title comes from buttonEditFinishDefaultText rather than its own
  // key.
  QPointer<VelunoraButton> m_buttonEditFinish;
  QPointer<VelunoraButton> m_buttonEditCancelImport;
  QPointer<VelunoraButton> m_buttonCropExpand;
  QPointer<VelunoraButton> m_buttonCropSnap;
  QPointer<VelunoraButton> m_buttonCropFinish;
  QPointer<VelunoraButton> m_buttonScanAutoCaptureOn;
  QPointer<VelunoraButton> m_buttonScanAutoCaptureOff;
  QPointer<VelunoraButton> m_buttonScanTorch;
  QPointer<VelunoraButton> m_buttonScanCancel;
  QPointer<VelunoraButton> m_buttonScanCapture;
  QPointer<VelunoraButton> m_buttonScanFinish;
  QPointer<VelunoraButton> m_buttonConfirmationFinish;
  QPointer<VelunoraButton> m_buttonEditAddPage;
  QPointer<VelunoraButton> m_buttonScanImport;
};
