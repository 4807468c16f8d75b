// The edit screen's import of images the flow hands it instead of camera captures: image files of the
// scan configuration (source 1), photos picked when the flow started, and photos picked on the scan
// screen (LivePipeline::pendingPickerResults). Each image becomes a new page, cut and filtered like a
// captured one; failures are counted and reported in one alert, and when nothing could be imported into
// an empty stack that alert ends the flow.
//
// Runs on a worker. Everything it needs of the screen is taken on the main thread when it is made; the
// screen is reached only through a weak context on the main queue, so an import still running after the
// flow was closed does nothing to the gone screen, and stops before its next image (closedDueToCancel,
// shared with the screen, written on the main queue and read here).
#pragma once

#include <QByteArray>
#include <QList>
#include <QUrl>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/runtime/Dispatch.h"

class PageImageLoader;
class ViewControllerEditImage;

class PageImporter {
 public:
  // Main thread: a snapshot of the flow's values and the screen's import state. It takes the photos
  // picked on the scan screen (the module-wide value is main-thread only; it is absent afterwards).
  explicit PageImporter(ViewControllerEditImage* screen);

  // False only when reportImportResult is ending the flow.
  bool importImageOnDemand();
  bool importPendingPickerResults();
  // Adds the images' failures to failures; stops before the next image once the flow was closed.
  void importItemProviders(const QList<QUrl>& items, int64_t* failures);
  // The image became a cut and filtered page. Empty data is no image.
  bool importJPEGData(const QByteArray& jpeg);
  // True when the flow is being ended (everything failed on an empty stack).
  bool reportImportResult(int64_t failed, int64_t total);
  // The page view's delayed activity indicator (main queue).
  void showActivityIndicator();

 private:
  bool closed() const { return m_closedDueToCancel->load(); }
  bool importFile(const QUrl& url, int64_t* failures);
  void stopActivityIndicator();
  void refreshPageNumber();
  void trace(const QString& text) const;

  const Dispatch::Context m_screen;
  const std::shared_ptr<std::atomic<bool>> m_closedDueToCancel;
  const std::shared_ptr<PageImageLoader> m_loader;
  const bool m_isCameraSource;
  const int64_t m_source;
  const QList<QUrl> m_sourceImages;
  const QList<QUrl> m_importedImages;
  const bool m_autoCrop;
  // The photos picked on the scan screen, taken (and so consumed) on the main thread when made.
  const std::optional<QList<QUrl>> m_pendingPickerResults;
};
