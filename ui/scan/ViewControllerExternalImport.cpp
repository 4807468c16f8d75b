#include "ui/scan/ViewControllerExternalImport.h"

#include <QFileInfo>
#include <QLabel>

#include <optional>

#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/TextColor.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/Document.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/ImageCodec.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/PDFRenderer.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"

namespace {

// The platform's headline text style.
constexpr int kHeadlineFontSize = 17;
// The analysis dialog appears only for an analysis that outlasts this.
constexpr double kAnalysisDialogDelaySeconds = 100;

// The file's image, or a null image when it cannot be read or decoded (through the bounded decoder:
// the file comes from outside).
QImage decodedImage(const QUrl& fileURL) {
  const cv::Mat bgr = ImageCodec::decodeFile(fileURL.toLocalFile());
  if (bgr.empty()) return QImage();
  return QImage(bgr.data, bgr.cols, bgr.rows, static_cast<qsizetype>(bgr.step), QImage::Format_BGR888).copy();
}

}  // namespace

void ViewControllerExternalImport::registerExternalImportFactory() {
  ScreenFactories::setExternalImport([](const QUrl& fileURL) { return new ViewControllerExternalImport(fileURL); });
}

ViewControllerExternalImport::ViewControllerExternalImport(const QUrl& fileURL)
    : fileURL(fileURL),
      m_titleLabel(new QLabel(this)),
      m_activityIndicator(new ActivityIndicator(ActivityIndicator::Size::Large, this)),
      m_imageView(new ImageView(this)),
      m_startTime(Clock::current().nowMs()) {
  setObjectName("externalImportScreen");
  m_titleLabel->setObjectName("externalImportTitle");
  m_activityIndicator->setObjectName("externalImportActivityIndicator");
  m_imageView->setObjectName("externalImportImage");
}

NavigationControllerVelunora* ViewControllerExternalImport::flow() const {
  return qobject_cast<NavigationControllerVelunora*>(navigationContainer());
}

void ViewControllerExternalImport::viewDidLoad() {
  setTitle(Bundle::localizedString("PhotoPaymentTitle"));
  applyBackground();

  m_titleLabel->setText(Bundle::localizedString("InfoImportFromExternal"));
  QFont headline = m_titleLabel->font();
  headline.setPixelSize(kHeadlineFontSize);
  headline.setWeight(QFont::DemiBold);
  m_titleLabel->setFont(headline);
  m_titleLabel->setWordWrap(true);
  m_titleLabel->setAlignment(Qt::AlignCenter);
  TextColor::set(m_titleLabel, SystemColors::color(SystemColor::Label));

  m_activityIndicator->setHidesWhenStopped(true);
  m_activityIndicator->setColor(SystemColors::color(SystemColor::Gray));
  m_activityIndicator->startAnimating();

  m_imageView->setContentMode(ImageView::ContentMode::AspectFit);

  viewDidLayoutSubviews();
  startImport();
}

void ViewControllerExternalImport::viewDidAppear(bool) { m_startTime = Clock::current().nowMs(); }

void ViewControllerExternalImport::traitCollectionDidChange() {
  applyBackground();
  TextColor::set(m_titleLabel, SystemColors::color(SystemColor::Label));
  m_activityIndicator->setColor(SystemColors::color(SystemColor::Gray));
}

void ViewControllerExternalImport::applyBackground() {
  // The style in force now: the flow's hasDarkMode records the same, but may hear of a change after
  // this screen does.
  const ColorPair& pair = CurrentValues::currentColorConfiguration()->pair(ColorConfiguration::Role::SurfaceBelowImage);
  const bool dark = Appearance::instance().isDark();
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, dark ? pair.dark : pair.light);
  setPalette(palette);
  setAutoFillBackground(true);
}

void ViewControllerExternalImport::viewDidLayoutSubviews() {
  // A vertical stack centred in the safe area: title, spinner and preview, 16 apart, 16 from the sides,
  // never taller than the safe area; the preview spans the stack's width and takes at most 0.8 of the
  // safe area's height (less when the stack would not fit), or its own height when that is smaller.
  const QRect safe = DeviceTraits::safeAreaRect(this);
  const int stackWidth = qMax(0, safe.width() - 2 * kMargin);
  const int titleWidth = qMin(stackWidth, m_titleLabel->sizeHint().width());
  const int titleHeight = m_titleLabel->heightForWidth(titleWidth);
  const QSize spinner = m_activityIndicator->sizeHint();
  const int aboveImage = titleHeight + kSpacing + spinner.height() + kSpacing;
  int imageHeight = 0;
  if (!m_imageView->image().isNull() && stackWidth > 0) {
    const QSizeF points = m_imageView->image().pointSize();
    imageHeight = static_cast<int>(qMin<double>(points.height(), safe.height() * kMaxImageHeightShare));
    imageHeight = qBound(0, imageHeight, safe.height() - aboveImage);
  }
  const int stackHeight = aboveImage + imageHeight;
  const int top = safe.top() + (safe.height() - stackHeight) / 2;
  const int left = safe.left() + kMargin;
  m_titleLabel->setGeometry(left + (stackWidth - titleWidth) / 2, top, titleWidth, titleHeight);
  const int spinnerTop = top + titleHeight + kSpacing;
  m_activityIndicator->setGeometry(left + (stackWidth - spinner.width()) / 2, spinnerTop, spinner.width(),
                                   spinner.height());
  m_imageView->setGeometry(left, spinnerTop + spinner.height() + kSpacing, stackWidth, imageHeight);
}

void ViewControllerExternalImport::startImport() {
  Dispatch::Context self(this);
  const QUrl url = fileURL;
  Dispatch::global([self, url] {
    QImage preview;
    bool singleImage = true;
    if (Document::fileType(QFileInfo(url.path()).suffix()) == Document::FileKind::pdf) {
      // An unrendered PDF counts as a single image without an image: it is searched no further and
      // goes to the analysis, which reports what is wrong with it.
      const PDFRenderer::FirstPage first = PDFRenderer::renderFirstPage(url);
      preview = first.image;
      if (!preview.isNull()) singleImage = first.pageCount < 2;
    } else {
      preview = decodedImage(url);
    }
    if (!preview.isNull()) {
      Dispatch::main(self, [self, preview] { static_cast<ViewControllerExternalImport*>(self.data())->showPreview(preview); });
    }
    std::optional<QString> code;
    if (!singleImage) {
      code = PDFRenderer::detectGiroCode(url);
    } else if (!preview.isNull()) {
      code = GiroCode::analyze(preview);  // a one-page PDF is searched on its preview, not rendered again
    }
    Dispatch::main(self, [self, code] {
      auto* screen = static_cast<ViewControllerExternalImport*>(self.data());
      if (code) {
        screen->finishWithCode(*code);
      } else {
        screen->startAnalysis();
      }
    });
  });
}

void ViewControllerExternalImport::showPreview(const QImage& preview) {
  m_imageView->setImage(Image(preview));
  viewDidLayoutSubviews();
}

void ViewControllerExternalImport::finishWithCode(const QString& paymentJson) {
  afterMinimumVisibleTime([this, paymentJson] {
    QPointer<NavigationControllerVelunora> container(flow());
    if (!container) return;
    Presenter::dismiss(container, true, [container, paymentJson] {
      if (container) container->finish(paymentJson);
    });
  });
}

void ViewControllerExternalImport::startAnalysis() {
  NavigationControllerVelunora* container = flow();
  if (!container) return;
  const BaseScannerConfiguration* config = container->scanConfig;
  const TextConfiguration* texts = config ? config->textConfig() : CurrentValues::currentTextConfiguration();
  auto* dialog = new ProgressDialog(texts->textScanProgress, true);
  dialog->show(this, {}, kAnalysisDialogDelaySeconds);
  QPointer<ViewControllerExternalImport> self(this);
  container->analyzeFile(fileURL, dialog, this, true, [self](bool noResult) {
    if (self) self->analysisCompleted(noResult);
  });
}

void ViewControllerExternalImport::analysisCompleted(bool noResult) {
  afterMinimumVisibleTime([this, noResult] {
    QPointer<NavigationControllerVelunora> container(flow());
    if (!container) return;
    auto* payment = qobject_cast<PhotoPaymentConfiguration*>(container->scanConfig.data());
    if (noResult && payment && payment->emptyResultScreen()) {
      container->push(new ViewControllerPhotoPaymentEmptyResult(true), true);
      return;
    }
    // The host receives the result the container stored from the analysis.
    Presenter::dismiss(container, true, [container] {
      if (container) container->finish();
    });
  });
}

void ViewControllerExternalImport::afterMinimumVisibleTime(std::function<void()> next) {
  const qint64 remaining = m_startTime + minVisibleDuration - Clock::current().nowMs();
  if (remaining <= 0) {
    next();
    return;
  }
  Dispatch::after(remaining, this, std::move(next));
}
