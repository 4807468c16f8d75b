// What the scan screen needs of the flow container it runs in: the flow's configuration, ending the
// flow, the photo-payment analysis and the bar styling all screens share. The flow container implements
// it; the scan screen finds it as its navigation container. Main thread, except analyzeFile.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

class BaseScannerConfiguration;
class ProgressDialog;
class QAbstractButton;
class QWidget;
class Screen;
class VelunoraButton;

class ScanFlow {
 public:
  virtual ~ScanFlow() = default;

  virtual BaseScannerConfiguration* scanConfig() const = 0;
  // The container itself: the screen whose dismissal ends the flow.
  virtual Screen* flowScreen() = 0;
  // Tell the host the flow ended with a result (paymentData: a payment JSON, null for none). Called in
  // the completion of the container's dismissal.
  virtual void finish(const QString& paymentData) = 0;
  // Tell the host the flow was cancelled, then run completion.
  virtual void cancel(std::function<void()> completion) = 0;
  // The photo-payment analysis of fileURL (empty: the pages in the core); on a worker thread, after
  // progressDialog was shown over presenter. Ends the flow or shows the no-result screen.
  virtual void analyzeFile(const QUrl& fileURL, ProgressDialog* progressDialog, QWidget* presenter,
                           bool fromExternalImport, std::function<void(bool noUsableResult)> completion) = 0;

  virtual void setTitleOnDemand(Screen* screen) = 0;
  virtual void configureBarButtonItem(QAbstractButton* item, VelunoraButton* button, bool whiteOnIpad) = 0;
  virtual void updateBarAppearance(bool transparent) = 0;
  virtual void setHideStatusBar(bool hide) = 0;
};
