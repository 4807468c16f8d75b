// The content of the one-time dialog on the scan screen that explains automatic page-edge detection.
// Texts are QStrings where a null string is absent. Main thread only.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Screen;

class ScanHintPopup : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString title MEMBER title)
  Q_PROPERTY(QString message MEMBER message)
  Q_PROPERTY(QString closeButton MEMBER closeButton)
  Q_PROPERTY(QString imageSource MEMBER imageSource)
 public:
  // The user-defaults key that marks the dialog as shown.
  static constexpr const char* kShownKey = "EdgeDetectionDialogShown";

  // No title; the localized detection hint, an "AllRight" close button and the image "HintEdgeDetection".
  Q_INVOKABLE explicit ScanHintPopup(QObject* parent = nullptr);

  // Library-internal: presents the hint dialog over presenter (it shows the current configuration's
  // hint, not necessarily this one); done runs when the user closes it.
  void show(Screen* presenter, std::function<void()> done);

  QString title;
  QString message;
  QString closeButton;
  QString imageSource;
};
