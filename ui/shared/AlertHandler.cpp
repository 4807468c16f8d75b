/*
 * Builds the screens' standard alerts and defers their presentation to the main queue through
 * presentLater. Until its turn, an alert is a hidden child of its presenter. If either object is
 * gone by then, nothing is shown.
 */
#include "ui/shared/AlertHandler.h"

#include <QDesktopServices>
#include <QPointer>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/Bundle.h"

namespace {

// Presents alert on the main queue. Until then the presenter owns it, so it goes with a presenter that
// is gone before its turn.
void presentLater(QWidget* presenter, AlertView* alert) {
  alert->setParent(presenter);
  alert->hide();
  // The QPointer captures become null if the presenter or the alert is deleted before the queued
  // call runs.
  Dispatch::main(presenter, [presenter = QPointer<QWidget>(presenter), alert = QPointer<AlertView>(alert)] {
    if (!presenter || !alert) return;
    // If Presenter::present returns false, the alert is released with deleteLater instead of
    // staying a hidden child.
    if (!Presenter::present(presenter, alert, true)) alert->deleteLater();
  });
}

}  // namespace

void AlertHandler::showError(QWidget* presenter, const QString& message, const QString& traceText,
                             std::function<void()> onOk) {
  // The trace is written even when there is no presenter to show the alert on.
  CoreApi::current().libWriteTrace(3, (traceText.isEmpty() ? message : traceText).toStdString());
  if (!presenter) return;
  auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction", std::move(onOk));
  presentLater(presenter, alert);
}

void AlertHandler::showQuestion(QWidget* presenter, const QString& message, std::function<void(bool)> handler) {
  if (!presenter) return;
  auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
  // Each action captures its own copy of handler and checks it, so a null handler makes either
  // button do nothing beyond closing.
  alert->addAction(Bundle::localizedString("Cancel"), AlertView::ActionStyle::Default, "questionCancelAction",
                   [handler] {
                     if (handler) handler(false);
                   });
  alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "questionOkAction", [handler] {
    if (handler) handler(true);
  });
  presentLater(presenter, alert);
}

void AlertHandler::openURL(const QUrl& url, std::function<void()> completion) {
  // openUrl's result is not looked at. Completion runs whether or not the desktop opened the URL.
  QDesktopServices::openUrl(url);
  if (completion) completion();
}
