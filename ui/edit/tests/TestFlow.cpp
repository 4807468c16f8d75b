/*
 * Implements the edit flow's seam for tests: titles come from the current text configuration, and
 * bar items take the button's title or none. Finishing, cancelling and analysis each append a word
 * to the shared event list, then dismiss the flow or close the dialog. Each screen requested from
 * another module is a plain Screen named after the request, and that name is appended as well.
 */
#include "ui/edit/tests/TestFlow.h"

#include "platform/runtime/Dispatch.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerFilter.h"
#include "ui/public/TextConfiguration.h"
#include "ui/public/VelunoraButton.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ProgressDialog.h"

namespace edit_test {

TestFlow::TestFlow(BaseScannerConfiguration* config, QStringList* events) : m_config(config), m_events(events) {
  setObjectName("testFlow");
}

void TestFlow::setTitleOnDemand(Screen* screen) {
  const TextConfiguration* texts = CurrentValues::currentTextConfiguration();
  if (qobject_cast<ViewControllerEditImage*>(screen)) screen->setTitle(texts->textTitleEditPage);
  if (qobject_cast<ViewControllerFilter*>(screen)) screen->setTitle(texts->textTitleFilterPage);
}

void TestFlow::configureBarButtonItem(QAbstractButton* item, const VelunoraButton* button, bool) {
  item->setText(button ? button->title : QString());
}

void TestFlow::dismissAndFinish() {
  *m_events << "finish";
  dismiss(true);
}

void TestFlow::dismissAndCancel() {
  *m_events << "cancel";
  dismiss(true);
}

void TestFlow::analyzePages(ProgressDialog* dialog, Screen*) {
  // Analysis is posted to the main loop, so "analyze" appears only once the test lets the loop
  // run. The QPointer turns a dialog deleted in the meantime into null, so close is skipped.
  Dispatch::main(this, [this, dialog = QPointer<ProgressDialog>(dialog)] {
    *m_events << "analyze";
    if (dialog) dialog->close({});
  });
}

Screen* TestFlow::standIn(const QString& name) {
  *m_events << name;
  auto* screen = new Screen;
  screen->setObjectName(name);
  return screen;
}

Screen* TestFlow::makeScanScreen(bool rescan, bool addPage, InternalScanPageDelegate*) {
  // Rescan wins over add page: with both flags set the name is "scan rescan".
  return standIn(rescan ? "scan rescan" : addPage ? "scan add" : "scan");
}

Screen* TestFlow::makeCroppingScreen(CropDelegate*) { return standIn("crop"); }

Screen* TestFlow::makeArrangementScreen(PageArrangementDelegate*, bool confirmation) {
  return standIn(confirmation ? "arrange confirm" : "arrange");
}

}  // namespace edit_test
