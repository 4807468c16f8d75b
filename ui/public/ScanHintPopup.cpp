/*
 * Holds the hint dialog's texts and presents a fresh edge-detection dialog on request; a null
 * presenter shows nothing and done never runs.
 */
#include "ui/public/ScanHintPopup.h"

#include "platform/kit/Screen.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/ViewControllerEdgeDetectionDialog.h"

ScanHintPopup::ScanHintPopup(QObject* parent)
    : QObject(parent),
      message(Bundle::localizedString("DocumentDetectionHintMessage")),
      closeButton(Bundle::localizedString("AllRight")),
      imageSource("HintEdgeDetection") {}

void ScanHintPopup::show(Screen* presenter, std::function<void()> done) {
  if (!presenter) return;
  auto* dialog = new ViewControllerEdgeDetectionDialog();
  dialog->onDoneBlock = std::move(done);
  // If the presenter refuses, the dialog is deleted and done is never called.
  if (!presenter->present(dialog, true)) delete dialog;
}
