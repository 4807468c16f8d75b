// The standard alerts of the screens: an error with one OK action and a Cancel/OK question, both titled
// with the localized "Error" and presented through the main queue (also when called on it); and
// opening a URL. Main thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

class AlertHandler {
 public:
  // Traces traceText (or message when traceText is empty) at level 3 and shows message; OK runs onOk
  // once the alert is gone.
  static void showError(QWidget* presenter, const QString& message, const QString& traceText,
                        std::function<void()> onOk = {});
  // Cancel ("questionCancelAction") calls handler with false, OK ("questionOkAction") with true.
  static void showQuestion(QWidget* presenter, const QString& message, std::function<void(bool)> handler);
  // Asks the desktop to open url, then runs completion at once.
  static void openURL(const QUrl& url, std::function<void()> completion);
};
