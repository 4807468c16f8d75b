#include "examples/ScanDesktop/HostWindow.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QStandardPaths>
#include <QThreadPool>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>
#include <utility>

#include "platform/kit/Appearance.h"
#include "ui/public/ColorConfiguration.h"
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

// The widest the window's column grows on a desktop-sized window.
constexpr int kColumnWidth = 560;

// A push button sized by the labels laid out in it.
class CaptionedButton : public QPushButton {
 public:
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

// A button with a title and a line below it saying what it does; primary ones are filled.
QPushButton* button(const QString& title, const QString& subtitle, const QString& id, bool primary) {
  auto* b = new CaptionedButton();
  b->setObjectName(id);
  b->setProperty("kind", primary ? "primary" : "secondary");
  b->setCursor(Qt::PointingHandCursor);
  auto* layout = new QVBoxLayout(b);
  layout->setContentsMargins(16, 10, 16, 10);
  layout->setSpacing(2);
  for (const auto& [text, role] : {std::pair{title, "title"}, std::pair{subtitle, "subtitle"}}) {
    auto* label = new QLabel(text);
    label->setProperty("role", role);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);  // a click anywhere is the button's
    layout->addWidget(label);
  }
  return b;
}

QLabel* label(const QString& text, const QString& id) {
  auto* l = new QLabel(text);
  l->setObjectName(id);
  l->setWordWrap(true);
  return l;
}

// Where the import dialog opens: the documents folder when there is one (a folder that does not exist
// would be typed into the dialog's name field), else the home folder.
QString importFolder() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  return QDir(documents).exists() ? documents : QDir::homePath();
}

void print(const QString& text) {
  std::printf("%s\n", qPrintable(text));
  std::fflush(stdout);
}

}  // namespace

HostWindow::HostWindow(QString outputFolder)
    : m_outputFolder(std::move(outputFolder)),
      m_scanButton(button("Scan", "Pages into one searchable PDF", "hostScanButton", true)),
      m_paymentButton(
          button("Photo payment", "An invoice's payment data, with the camera", "hostPhotoPaymentButton", true)),
      m_importButton(button("Import file", "Payment data from an image or a PDF", "hostImportFileButton", false)),
      m_result(label("Start a scan or a photo payment.", "hostResult")),
      m_payment(new PaymentView()),
      m_content(new QScrollArea()) {
  setObjectName("hostWindow");
  setWindowTitle("ScanDesktop");
  m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_payment->hide();

  auto* card = new QWidget();
  card->setObjectName("hostResultCard");
  card->setAttribute(Qt::WA_StyledBackground);
  auto* cardLayout = new QVBoxLayout(card);
  cardLayout->setContentsMargins(0, 16, 0, 0);
  cardLayout->setSpacing(0);
  auto* resultRow = new QHBoxLayout();
  resultRow->setContentsMargins(16, 0, 16, 4);
  resultRow->addWidget(m_result);
  cardLayout->addLayout(resultRow);
  cardLayout->addWidget(m_payment);

  auto* column = new QVBoxLayout();
  column->setSpacing(12);
  column->addWidget(label("ScanDesktop", "hostHeading"));
  column->addWidget(
      label("Scan pages into a PDF with a text layer, or read the payment data of an invoice.", "hostIntro"));
  column->addSpacing(8);
  for (QWidget* widget : {m_scanButton, m_paymentButton, m_importButton}) column->addWidget(widget);
  column->addSpacing(8);
  column->addWidget(card);
  column->addStretch(1);
  auto* columnBox = new QWidget();
  columnBox->setLayout(column);
  columnBox->setMaximumWidth(kColumnWidth);
  auto* centred = new QWidget();
  centred->setObjectName("hostContent");
  auto* centring = new QHBoxLayout(centred);
  centring->setContentsMargins(20, 28, 20, 20);
  centring->addWidget(columnBox);
  // A long result scrolls rather than growing the window past the screen.
  m_content->setObjectName("hostScroll");
  m_content->setWidgetResizable(true);
  m_content->setFrameShape(QFrame::NoFrame);
  m_content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_content->setWidget(centred);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_content);

  applyStyle();
  connect(&Appearance::instance(), &Appearance::changed, this, &HostWindow::applyStyle);
  connect(m_scanButton, &QPushButton::clicked, this, &HostWindow::scan);
  connect(m_paymentButton, &QPushButton::clicked, this, &HostWindow::photoPayment);
  connect(m_importButton, &QPushButton::clicked, this, &HostWindow::importFile);
}

void HostWindow::applyStyle() {
  const bool dark = Appearance::instance().isDark();
  const ColorConfiguration* colours = m_scanConfig.colorConfig();
  auto colour = [colours, dark](ColorConfiguration::Role role) {
    const ColorPair& pair = colours->pair(role);
    return (dark ? pair.dark : pair.light).name(QColor::HexArgb);
  };
  // The phone platform's grouped surfaces, light and dark.
  const QStringList surfaces = dark ? QStringList{"#000000", "#1c1c1e", "#ffffff", "#98989d", "#38383a"}
                                    : QStringList{"#f2f2f7", "#ffffff", "#000000", "#6e6e73", "#d1d1d6"};
  // On the window's own content only: the library's screens are presented over the window as its
  // children and keep their own looks.
  m_content->setStyleSheet(QString(R"(
    #hostScroll, #hostContent { background: %1; }
    QLabel { color: %3; font-size: 15px; }
    #hostHeading { font-size: 28px; font-weight: bold; }
    #hostIntro, QLabel[role="subtitle"] { color: %4; font-size: 13px; }
    QLabel[role="title"] { font-size: 17px; font-weight: bold; }
    QPushButton { border-radius: 12px; text-align: left; }
    QPushButton[kind="primary"] { background: %6; border: none; }
    QPushButton[kind="primary"]:pressed { background: %6; border: 2px solid %5; }
    QPushButton[kind="primary"] QLabel { color: %7; }
    QPushButton[kind="secondary"] { background: %2; border: 1px solid %5; }
    QPushButton[kind="secondary"]:pressed { background: %5; }
    QPushButton[kind="secondary"] QLabel[role="title"] { color: %6; }
    #hostResultCard { background: %2; border-radius: 12px; }
    #hostResult { font-weight: bold; }
    #hostPaymentHeading { color: %4; font-size: 13px; font-weight: bold; }
    #hostPaymentJson { background: %1; color: %3; border: 1px solid %5; border-radius: 8px; font-size: 12px; }
  )")
                    .arg(surfaces[0], surfaces[1], surfaces[2], surfaces[3], surfaces[4],
                         colour(ColorConfiguration::Role::Primary), colour(ColorConfiguration::Role::OnPrimary)));
}

void HostWindow::scan() {
  m_payment->hide();
  showResult("Scanning");
  UI::scanDocument(std::make_shared<ScanResult>(this), &m_scanConfig);
}

void HostWindow::photoPayment() { startPhotoPayment(QUrl()); }

void HostWindow::importFile() {
  // A desktop's file dialog in a window of its own; Qt's rather than the desktop's own, so that a script
  // can fill in its name field.
  auto* dialog = new QFileDialog(this, "Import file", importFolder(),
                                 "Images and PDF files (*.pdf *.png *.jpg *.jpeg *.heic *.tif *.tiff *.webp *.bmp)");
  dialog->setObjectName("hostImportDialog");
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // Queued: the flow is presented over the window once the dialog has gone.
  connect(
      dialog, &QFileDialog::fileSelected, this,
      [this](const QString& file) { startPhotoPayment(QUrl::fromLocalFile(file)); }, Qt::QueuedConnection);
  dialog->resize(760, 480);
  dialog->open();
}

void HostWindow::startPhotoPayment(const QUrl& externalURL) {
  m_payment->hide();
  showResult(externalURL.isEmpty() ? QString("Photo payment") : "Importing " + externalURL.toLocalFile());
  m_paymentConfig.externalURL = externalURL;
  m_importing = !externalURL.isEmpty();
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
    // A file the library could not import leaves the reason in its last error; a file read to the end
    // without payment data leaves none.
    const QString reason = m_importing ? VelunoraSDK::getLastError() : QString();
    showResult(reason.isEmpty() ? QString("No payment data") : "Import failed: " + reason);
    return;
  }
  print("Payment JSON:");
  print(paymentData);
  m_payment->showPayment(paymentData);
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
