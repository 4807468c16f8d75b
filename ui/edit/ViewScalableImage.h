// The zoomable page view of the edit and filter screens: one page image of the core's page stack,
// zoomed between the fit zoom and maxZoomFactor times it (pinch, double tap), panned when zoomed, paged
// by horizontal swipes when not zoomed in (unless disablePageChange), with a page counter at the bottom.
// A page smaller than the view is centred; one that would reach under the counter is fitted and centred
// above the counter's strip instead, which it then never scrolls under. Over a size change the image
// point at the centre and the zoom relative to the fit zoom stay. The core work runs through the view's
// PageImageLoader. Main thread, except where a member says otherwise.
#pragma once

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/kit/Gestures.h"

class ActivityIndicator;
class ImageView;
class PageImageLoader;
class QLabel;
class Toast;
class ZoomScrollView;

class ViewScalableImage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kCounterWidth = 85;
  static constexpr int kCounterHeight = 30;
  static constexpr int kCounterBottomMargin = 12;
  // The strip the counter takes at the bottom, with a margin above it as below.
  static constexpr int kCounterRoom = kCounterHeight + 2 * kCounterBottomMargin;
  static constexpr int kIndicatorSide = 52;
  static constexpr int kDissolveMs = 300;
  static constexpr qint64 kHintDisplayMs = 1500;

  ViewScalableImage();
  ~ViewScalableImage() override;

  ZoomScrollView* const scrollView;
  ImageView* const imageView;
  QLabel* const pageNumberView;
  bool disablePageChange = false;
  ActivityIndicator* const activityIndicator;
  const double maxZoomFactor = 5;
  QSizeF lastLayoutSize;
  std::optional<QPointF> savedCenterInImage;
  double savedRelativeZoom = 1;

  // The core side, for workers that load, rotate or change pages for this view.
  std::shared_ptr<PageImageLoader> loader() const { return m_loader; }
  // Workers only (waits for the page views' queue): false when the core has no current image,
  // otherwise the image is shown on the main queue.
  bool loadImage();
  // Workers only: one quarter turn to the right, then the page is shown; alerts on failure.
  void rotateRight();
  void goToPage(uint32_t page);
  // Shows image as a new page, fitted and centred, with a cross-dissolve.
  void displayImage(const QImage& image);
  // "%d / %d": the core's current page and page count.
  void updatePageNumber();

  Q_INVOKABLE void didTapView(QPoint position);
  Q_INVOKABLE void didSwipe(SwipeDirection direction);

  // The delayed indicator of page changes and imports (turning at once, visible after 0.4 s) and its
  // stop; nested uses stop it with the last.
  void showActivityIndicator();
  void stopActivityIndicator();
  // Shows a page hint from the text configuration as a top toast for 1.5 s; nothing for an empty one.
  void showHint(const QString& hint);

  // The zoom limits and the centring insets of the image shown (fit zoom and maxZoomFactor times it).
  void updateZoomScales();
  void applyCentringInsets();
  void saveViewState();
  void restoreViewState(double relativeZoom, std::optional<QPointF> centre);
  void centerOnImagePoint(QPointF point);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void layoutSubviews();
  void crossDissolve();

  std::shared_ptr<PageImageLoader> m_loader;
  QImage m_image;
  // 0, or kCounterRoom while the page is kept above the counter.
  double m_counterRoom = 0;
  std::unique_ptr<Toast> m_hint;
  int m_busy = 0;
};
