#include "examples/ScanDesktop/HostWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

#include "ui/public/Document.h"
#include "ui/public/UI.h"
#include "ui/public/VelunoraSDK.h"

namespace {

// The delegates hold the window weakly: a flow may end after the window is gone.
class ScanResult : public ScanDelegate {
 public:
  explicit ScanResult(HostWindow* window) : m_window(window) {}
  void didFinishScan(bool withResult) override {
    if (m_window) m_window->scanFinished(withResult);
  }

 private:
  QPointer<HostWindow> m_window;
};

class PaymentResult : public PhotoPaymentDelegate {
 public:
  explicit PaymentResult(HostWindow* window) : m_window(window) {}
  void didFinishPhotoPayment(const QString& paymentData) override {
    if (m_window) m_window->paymentFinished(paymentData);
  }

 private:
  QPointer<HostWindow> m_window;
};

QPushButton* button(const QString& title, const QString& id, QWidget* parent) {
  auto* b = new QPushButton(title, parent);
  b->setObjectName(id);
  b->setMinimumHeight(44);
  return b;
}

void print(const QString& text) {
  std::printf("%s\n", qPrintable(text));
  std::fflush(stdout);
}

}  // namespace

HostWindow::HostWindow(QString outputFolder)
    : m_outputFolder(std::move(outputFolder)),
      m_scanButton(button("Scan", "hostScanButton", this)),
      m_paymentButton(button("Photo payment", "hostPhotoPaymentButton", this)),
      m_importButton(button("Import file", "hostImportFileButton", this)),
      m_result(new QLabel(this)) {
  setObjectName("hostWindow");
  setWindowTitle("ScanDesktop");
  m_result->setObjectName("hostResult");
  m_result->setWordWrap(true);
  m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(12);
  layout->addStretch();
  for (QWidget* widget : {static_cast<QWidget*>(m_scanButton), static_cast<QWidget*>(m_paymentButton),
                          static_cast<QWidget*>(m_importButton), static_cast<QWidget*>(m_result)}) {
    layout->addWidget(widget);
  }
  layout->addStretch();
  connect(m_scanButton, &QPushButton::clicked, this, &HostWindow::scan);
  connect(m_paymentButton, &QPushButton::clicked, this, &HostWindow::photoPayment);
  connect(m_importButton, &QPushButton::clicked, this, &HostWindow::importFile);
}

void HostWindow::scan() {
  showResult("Scanning");
  UI::scanDocument(std::make_shared<ScanResult>(this), &m_scanConfig);
}

void HostWindow::photoPayment() { startPhotoPayment(QUrl()); }

void HostWindow::importFile() {
  // Inside the window, like the library's own pickers, so that a script finds it.
  auto* dialog = new QFileDialog(this, "Import file",
                                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                                 "Images and PDF files (*.pdf *.png *.jpg *.jpeg *.heic *.tif *.tiff *.webp *.bmp)");
  dialog->setObjectName("hostImportDialog");
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setWindowFlags(Qt::Widget);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Queued: the flow is presented over the window once the dialog has gone, not over the dialog.
  connect(
      dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { startPhotoPayment(QUrl::fromLocalFile(file)); },
      Qt::QueuedConnection);
  dialog->setGeometry(rect());
  dialog->show();
}

void HostWindow::startPhotoPayment(const QUrl& externalURL) {
  showResult(externalURL.isEmpty() ? QString("Photo payment") : "Importing " + externalURL.toLocalFile());
  m_paymentConfig.externalURL = externalURL;
  UI::startPhotoPayment(std::make_shared<PaymentResult>(this), &m_paymentConfig);
}

void HostWindow::scanFinished(bool withResult) {
  if (!withResult) {
    showResult("Scan cancelled");
    return;
  }
  writePdf();
}

void HostWindow::paymentFinished(const QString& paymentData) {
  if (paymentData.isNull()) {
    showResult("No payment data");
    return;
  }
  print("Payment JSON:");
  print(paymentData);
  showResult("Payment received");
}

void HostWindow::writePdf() {
  showResult("Writing the PDF");
  QPointer<HostWindow> self(this);
  const QString folder = m_outputFolder;
  // The core finishes recognising the pages' text before it writes: not on the window's thread.
  QThreadPool::globalInstance()->start([self, folder] {
    QDir().mkpath(folder);
    const qint64 pages = Document::pageCount();
    const std::optional<QUrl> pdf =
        Document::writePDF(QUrl::fromLocalFile(folder), "Scan", true, Document::PDFPageFormat::a4Portrait, 0);
    const QString text = pdf ? QString("PDF written: %1 (%2 pages)").arg(pdf->toLocalFile()).arg(pages)
                             : "PDF failed: " + VelunoraSDK::getLastError();
    QMetaObject::invokeMethod(qApp, [self, text] {
      if (self) self->showResult(text);
    });
  });
}

void HostWindow::showResult(const QString& text) {
  m_result->setText(text);
  print(text);
}
