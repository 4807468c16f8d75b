// A modal progress dialog that appears only when an operation outlasts a delay: a dimmed overlay over
// the presenting screen with a 300 x 80 box holding a spinner and the message (indeterminate) or the
// message above a progress bar. Once closed it stays closed: closed before its delay it is never shown,
// and a later close runs its completion at once. Main thread only.
#pragma once

#include <QString>

#include <functional>

#include "platform/kit/Screen.h"

class QLabel;
class QProgressBar;

class ProgressDialog : public Screen {
  Q_OBJECT
 public:
  static constexpr int kBoxWidth = 300;
  static constexpr int kBoxHeight = 80;
  static constexpr int kLabelFontSize = 17;
  static constexpr int kBarHeight = 4;

  ProgressDialog(const QString& message, bool indeterminate);
  using Screen::show;

  // After delaySeconds presents the dialog over presenter (unless it was closed by then) and runs
  // completion once it is on screen. A dialog that is never shown is deleted by close.
  void show(QWidget* presenter, std::function<void()> completion, double delaySeconds);
  // Dismisses the dialog once; the completion runs when it is gone (at once when it never came up or
  // was closed before). The dialog deletes itself afterwards.
  void close(std::function<void()> completion);

  bool closed() const { return m_closed; }
  const QString& message() const { return m_message; }
  bool indeterminate() const { return m_indeterminate; }
  QProgressBar* progressBar() const { return m_progressBar; }
  QWidget* box() const { return m_box; }

  const double padding = 16;

 protected:
  void viewDidLoad() override;
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void tintProgressBar();

  const QString m_message;
  const bool m_indeterminate;
  QWidget* m_box;
  QProgressBar* m_progressBar;
  bool m_closed = false;
};
