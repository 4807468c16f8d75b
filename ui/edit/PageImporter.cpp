/*
 * Imports images that do not come from the camera as new core pages, on a worker thread. The
 * constructor runs on the main thread and copies the flow values the import reads; only the scan
 * filter is read later, image by image. importImageOnDemand takes either the configured source
 * files (source 1) or the screen's imported images, and importPendingPickerResults adds the photos
 * picked on the scan screen. Every image passes through importJPEGData: load into the core,
 * page-number refresh, cut, then filter conversion. Failures are counted per image, and
 * reportImportResult decides between no alert, an error alert, and an alert that ends the flow.
 */
#include "ui/edit/PageImporter.h"

#include <QFile>
#include <QFileInfo>

#include <opencv2/imgcodecs.hpp>

#include <utility>
#include <vector>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Presenter.h"
#include "ui/edit/PageImageLoader.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/public/BaseScannerConfiguration.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/ImageManager.h"
#include "ui/shared/LivePipeline.h"

namespace {

constexpr int kJpegQuality = 100;

// The JPEG (quality 100) of image bytes in any format OpenCV reads; empty when they do not decode.
QByteArray jpegOfImage(const QByteArray& bytes) {
  try {
    // IMREAD_COLOR always decodes to three-channel BGR. Any alpha channel is dropped, and
    // grayscale images become colour.
    const cv::Mat image = cv::imdecode(std::vector<uchar>(bytes.begin(), bytes.end()), cv::IMREAD_COLOR);
    if (image.empty()) return QByteArray();
    std::vector<uchar> jpeg;
    // A failed encode returns empty bytes, which importJPEGData counts as a failed image.
    if (!cv::imencode(".jpg", image, jpeg, {cv::IMWRITE_JPEG_QUALITY, kJpegQuality})) return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<qsizetype>(jpeg.size()));
  } catch (const cv::Exception&) {
    // A damaged or oversized image is one failed image, never the end of the host.
    return QByteArray();
  }
}

// The whole file; false with the reason when it cannot be read.
bool readFile(const QUrl& url, QByteArray* bytes, QString* error) {
  // A URL that is not a local file gives an empty path, so open fails and errorString explains
  // why.
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) {
    *error = file.errorString();
    return false;
  }
  *bytes = file.readAll();
  return true;
}

bool isJpegOrBmp(const QUrl& url) {
  // The suffix is compared in upper case, so "photo.Jpg" counts, while "photo.png" or a name with
  // no suffix does not.
  const QString extension = QFileInfo(url.toLocalFile()).suffix().toUpper();
  return extension == "JPG" || extension == "JPEG" || extension == "BMP";
}

}  // namespace

// Without a scan configuration, m_source is 0 and the file list is empty, so the screen's imported
// images are used and auto-crop defaults to true. The exchange leaves the module-wide picker
// results empty.
PageImporter::PageImporter(ViewControllerEditImage* screen)
    : m_screen(screen), m_closedDueToCancel(screen->closedDueToCancel), m_loader(screen->scalableImageView->loader()),
      m_isCameraSource(CurrentValues::isCameraSource()),
      m_source(CurrentValues::currentScanConfiguration() ? CurrentValues::currentScanConfiguration()->source : 0),
      m_sourceImages(CurrentValues::currentScanConfiguration() ? CurrentValues::currentScanConfiguration()->sourceImages
                                                               : QList<QUrl>()),
      m_importedImages(screen->importedImages.value_or(QList<QUrl>())),
      m_autoCrop(!CurrentValues::currentScanConfiguration() || CurrentValues::currentScanConfiguration()->autoCrop),
      m_pendingPickerResults(std::exchange(LivePipeline::pendingPickerResults, std::nullopt)) {}

bool PageImporter::importImageOnDemand() {
  // Camera flows import nothing here and return true, so the caller goes on to load the page.
  if (m_isCameraSource) return true;
  showActivityIndicator();
  int64_t failures = 0;
  int64_t total = 0;
  if (m_source == 1) {
    total = m_sourceImages.size();
    for (const QUrl& url : m_sourceImages) {
      // After a cancel the loop stops, but total still counts every listed file.
      if (closed()) break;
      importFile(url, &failures);
    }
  } else {
    total = m_importedImages.size();
    importItemProviders(m_importedImages, &failures);
  }
  // When reportImportResult is ending the flow, the indicator is not stopped here.
  if (reportImportResult(failures, total)) return false;
  stopActivityIndicator();
  return true;
}

bool PageImporter::importFile(const QUrl& url, int64_t* failures) {
  QByteArray bytes;
  QString error;
  const bool read = readFile(url, &bytes, &error);
  if (!isJpegOrBmp(url)) {
    // Files in other formats go through OpenCV. A failed read here counts one failure without a
    // trace and returns false.
    if (!read || !importJPEGData(jpegOfImage(bytes))) ++*failures;
    return read;
  }
  if (!read) {
    ++*failures;
    trace("ViewControllerEditImage importImageOnDemand error: " + error);
    return false;
  }
  // The core takes JPEG and BMP bytes as they are.
  if (!importJPEGData(bytes)) ++*failures;
  return true;
}

void PageImporter::importItemProviders(const QList<QUrl>& items, int64_t* failures) {
  for (const QUrl& url : items) {
    if (closed()) break;
    QByteArray bytes;
    QString error;
    if (!readFile(url, &bytes, &error)) {
      ++*failures;
      trace("ViewControllerEditImage importItemProviders loadDataRepresentation for item type [\"public.image\"] got error: " +
            error);
      continue;
    }
    // A picked photo goes through a decode and a JPEG at quality 100 whatever its format.
    if (!importJPEGData(jpegOfImage(bytes))) ++*failures;
  }
}

bool PageImporter::importJPEGData(const QByteArray& jpeg) {
  // Empty bytes cover both a failed decode and a failed encode in jpegOfImage.
  if (jpeg.isEmpty()) return false;
  CoreApi& core = CoreApi::current();
  if (!core.libLoadOrgJPEGFile(std::span(reinterpret_cast<const uint8_t*>(jpeg.constData()), size_t(jpeg.size())))) {
    return false;
  }
  // The refresh is posted right after the core accepts the bytes, so the page number updates even
  // if the cut or the conversion fails afterwards.
  refreshPageNumber();
  // The cut uses the auto-crop flag taken at construction. The filter is read at import time, so a
  // filter changed meanwhile applies to the images that follow.
  if (!ImageManager::cut(m_autoCrop)) return false;
  return core.libConvert(static_cast<int>(CurrentValues::currentScanFilter.load()));
}

bool PageImporter::importPendingPickerResults() {
  const std::optional<QList<QUrl>>& results = m_pendingPickerResults;
  // Absent or empty results need no work and count as success.
  if (!results || results->isEmpty()) return true;
  showActivityIndicator();
  CoreApi& core = CoreApi::current();
  // The current page is reloaded from its page file before new pages are added.
  if (core.libNPages() > 0) core.libGoToPage(core.libNAktPage(), true);
  int64_t failures = 0;
  importItemProviders(*results, &failures);
  // The alert is decided against the picker results only, not against the files imported earlier.
  if (reportImportResult(failures, results->size())) return false;
  stopActivityIndicator();
  return true;
}

bool PageImporter::reportImportResult(int64_t failed, int64_t total) {
  // The message carries the failure count and is built before either branch uses it.
  const QString message = Bundle::localizedFormat("ErrorBatchScanWithCount", failed);
  // The flow ends only when every image failed and the core holds no page at all. Three of three
  // failing on an empty stack ends the flow; three of three failing while earlier pages exist only
  // shows the error alert.
  if (failed == total && CoreApi::current().libNPages() == 0) {
    trace(QString("ViewControllerEditImage importImageOnDemand %1 of %1 images failed").arg(failed));
    Dispatch::main(m_screen, [screen = m_screen, message] {
      auto* self = static_cast<ViewControllerEditImage*>(screen.data());
      auto* alert = new AlertView(Bundle::localizedString("Error"), message, AlertView::Style::Alert);
      alert->addAction(Bundle::localizedString("OK"), AlertView::ActionStyle::Default, "errorOkAction", [screen] {
        // OK dismisses and cancels the flow, but only if the screen still exists when the user
        // taps.
        if (!screen) return;
        if (screen) static_cast<ViewControllerEditImage*>(screen.data())->dismissFlowAndCancel();
      });
      // When presenting fails, nothing owns the alert, so it is deleted here.
      if (!Presenter::present(self, alert, true)) delete alert;
    });
    return true;
  }
  // With partial failures, such as 1 of 4, an alert is shown and false lets the import carry on.
  if (failed > 0) {
    const QString traceText = QString("ViewControllerEditImage importImageOnDemand %1 of %2 images failed").arg(failed).arg(total);
    Dispatch::main(m_screen, [screen = m_screen, message, traceText] {
      AlertHandler::showError(static_cast<QWidget*>(screen.data()), message, traceText);
    });
  }
  return false;
}

void PageImporter::showActivityIndicator() {
  Dispatch::main(m_screen, [screen = m_screen] {
    static_cast<ViewControllerEditImage*>(screen.data())->scalableImageView->showActivityIndicator();
  });
}

void PageImporter::stopActivityIndicator() {
  Dispatch::main(m_screen, [screen = m_screen] {
    static_cast<ViewControllerEditImage*>(screen.data())->scalableImageView->stopActivityIndicator();
  });
}

void PageImporter::refreshPageNumber() {
  Dispatch::main(m_screen, [screen = m_screen] {
    static_cast<ViewControllerEditImage*>(screen.data())->scalableImageView->updatePageNumber();
  });
}

void PageImporter::trace(const QString& text) const { CoreApi::current().libWriteTrace(3, text.toStdString()); }
