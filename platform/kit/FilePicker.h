// The platform's pickers as screens presented over the flow: the photo picker (images, a selection
// limit) and the document picker (one PDF or XML file, opened as a copy). When a picker appears its
// chooser runs: in production a file dialog inside the window, in tests a script installed with
// setChooserForTest that calls finishPicking or dismissBySwipe (now or later). The owner hears of the
// result through didFinishPicking (an empty list: cancelled) or presentationControllerDidDismiss (swiped
// away); the owner dismisses the picker. Main thread only.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>

#include "platform/kit/Screen.h"

class FilePicker : public Screen {
  Q_OBJECT
 public:
  using Chooser = std::function<void(FilePicker*)>;

  // Tests only: what every picker does when it appears; null restores the file dialog.
  static void setChooserForTest(Chooser chooser);

  // The files the user picked, at most selectionLimit of them (0: no limit); empty when cancelled.
  void finishPicking(QList<QUrl> urls);
  // The user swiped the picker away without picking.
  void dismissBySwipe();

  // 0: no limit.
  virtual int selectionLimit() const = 0;
  virtual QStringList nameFilters() const = 0;

  std::function<void(FilePicker* picker, const QList<QUrl>& results)> didFinishPicking;
  std::function<void()> presentationControllerDidDismiss;

 protected:
  FilePicker();
  void viewDidAppear(bool animated) override;
  // What a picked file becomes before it is handed over (the document picker copies it).
  virtual QUrl adopt(const QUrl& picked) const { return picked; }

 private:
  void openFileDialog();

  bool m_finished = false;
};
