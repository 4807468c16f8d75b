// The sample host's window: three buttons that start the library's flows the way any host does, a line
// that says how the last flow ended and the payment data of the last photo payment. A finished scan
// becomes one PDF written through the document API; a photo payment's data is shown and its JSON printed.
// What it prints on standard output is what the tests read. Light or dark with the library's screens.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include "examples/ScanDesktop/PaymentView.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"

class HostWindow : public QWidget {
  Q_OBJECT
 public:
  // The folder the scanned PDF is written to.
  explicit HostWindow(QString outputFolder);

  // How the last flow ended, as shown in the window (identifier "hostResult").
  QString result() const { return m_result->text(); }

  void scanFinished(bool withResult);
  void paymentFinished(const QString& paymentData);

 private:
  void scan();
  void photoPayment();
  void importFile();
  void startPhotoPayment(const QUrl& externalURL);
  void showResult(const QString& text);
  // The window's colours: the library's surface and primary colours, light or dark as its screens are.
  void applyStyle();
  // Writes the core's pages as Scan.pdf in the output folder, off the main thread.
  void writePdf();

  const QString m_outputFolder;
  QPushButton* m_scanButton;
  QPushButton* m_paymentButton;
  QPushButton* m_importButton;
  QLabel* m_result;
  PaymentView* m_payment;
  QScrollArea* m_content;
  // The flows' configurations outlive every flow started from this window.
  DocumentScannerConfiguration m_scanConfig;
  PhotoPaymentConfiguration m_paymentConfig;
  // Whether the running photo payment reads a file.
  bool m_importing = false;
};
