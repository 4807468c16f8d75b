/*
 * Shows one page image in a zoom scroll view with a page counter, an activity indicator and hint
 * toasts, and passes core page work to a PageImageLoader. displayImage resets the zoom, fits the
 * new image through updateZoomScales and applyCentringInsets, and then records the view state.
 * Zoom and scroll events keep a saved centre image point and a zoom relative to the fit zoom.
 * layoutSubviews uses these to restore the same view after a size change. Double taps toggle
 * between fit and maximum zoom. Swipes change the page only while the page is at fit zoom.
 */
#include "ui/edit/ViewScalableImage.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QResizeEvent>
#include <QVariantAnimation>

#include <algorithm>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/ZoomScrollView.h"
#include "ui/edit/PageImageLoader.h"
#include "ui/shared/Colors.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Toast.h"

namespace {

constexpr double kCounterFontSize = 17;
constexpr double kCounterMinimumFontSize = 5;
constexpr double kSwipeZoomTolerance = 1.01;
constexpr double kZoomOutThreshold = 0.99;

}  // namespace

ViewScalableImage::ViewScalableImage()
    : scrollView(new ZoomScrollView(this)), imageView(new ImageView), pageNumberView(new QLabel(this)),
      activityIndicator(new ActivityIndicator(ActivityIndicator::Size::Large, this)),
      m_loader(std::make_shared<PageImageLoader>(this)) {
  setObjectName("scalableImageView");
  activityIndicator->setColor(Qt::white);

  imageView->setAttribute(Qt::WA_OpaquePaintEvent);
  scrollView->setObjectName("scalableImageScrollView");
  scrollView->setZoomView(imageView);
  connect(scrollView, &ZoomScrollView::didZoom, this, [this] {
    applyCentringInsets();
    saveViewState();
  });
  connect(scrollView, &ZoomScrollView::didScroll, this, [this] { saveViewState(); });
  // The double tap and the swipe are attached to the scroll view, because it takes mouse input
  // over the whole view.
  auto* doubleTap = new DoubleTapRecognizer(scrollView);
  connect(doubleTap, &DoubleTapRecognizer::doubleTapped, this, &ViewScalableImage::didTapView);

  pageNumberView->setObjectName("pageNumberView");
  pageNumberView->setAttribute(Qt::WA_TransparentForMouseEvents);
  pageNumberView->setAlignment(Qt::AlignCenter);
  pageNumberView->setAutoFillBackground(false);
  const QColor background = Colors::translucentDarkGray();
  pageNumberView->setStyleSheet(QString("QLabel { color: white; background-color: rgba(%1, %2, %3, %4); border-radius: 8px; }")
                                    .arg(background.red())
                                    .arg(background.green())
                                    .arg(background.blue())
                                    .arg(background.alpha()));
  pageNumberView->setFont(configuredSystemFont(kCounterFontSize));

  activityIndicator->setObjectName("scalableImageActivityIndicator");
  activityIndicator->setAttribute(Qt::WA_TransparentForMouseEvents);
  activityIndicator->setHidesWhenStopped(true);
  activityIndicator->setBackground(kIndicatorSide, QColor(0, 0, 0, 102), 8);

  // On the scroll view, which takes the mouse over the whole page view.
  auto* swipe = new SwipeRecognizer(scrollView);
  connect(swipe, &SwipeRecognizer::swiped, this, &ViewScalableImage::didSwipe);
}

ViewScalableImage::~ViewScalableImage() = default;

bool ViewScalableImage::loadImage() { return m_loader->loadImage(); }

void ViewScalableImage::rotateRight() { m_loader->rotateRight(); }

void ViewScalableImage::goToPage(uint32_t page) { m_loader->goToPage(page); }

void ViewScalableImage::displayImage(const QImage& image) {
  // Runs first, so the snapshot still shows the previous page.
  crossDissolve();
  // The zoom is pinned to 1 before the new sizes are set, so the zoom view and the content size
  // are both set at scale 1.
  scrollView->setMinimumZoomScale(1);
  scrollView->setMaximumZoomScale(1);
  scrollView->setZoomScale(1);
  m_image = image;
  imageView->setImage(Image(image));
  scrollView->setZoomViewSize(image.deviceIndependentSize());
  scrollView->setContentSize(image.deviceIndependentSize());
  updateZoomScales();
  // The page starts at fit zoom. Its offset is then set to minus the insets, which places the
  // content at its centred position.
  scrollView->setZoomScale(scrollView->minimumZoomScale());
  applyCentringInsets();
  const QMarginsF inset = scrollView->contentInset();
  scrollView->setContentOffset(QPointF(-inset.left(), -inset.top()));
  saveViewState();
  updatePageNumber();
}

void ViewScalableImage::crossDissolve() {
  // Nothing fades on the first image, while the view is hidden, or while its size is empty.
  if (!isVisible() || size().isEmpty() || m_image.isNull()) return;
  // The old look fades out over the new one.
  auto* snapshot = new QLabel(this);
  snapshot->setAttribute(Qt::WA_TransparentForMouseEvents);
  snapshot->setPixmap(scrollView->grab());
  snapshot->setGeometry(scrollView->geometry());
  auto* fade = new QGraphicsOpacityEffect(snapshot);
  snapshot->setGraphicsEffect(fade);
  snapshot->show();
  snapshot->stackUnder(pageNumberView);
  auto* animation = new QVariantAnimation(snapshot);
  animation->setStartValue(1.0);
  animation->setEndValue(0.0);
  animation->setDuration(kDissolveMs);
  connect(animation, &QVariantAnimation::valueChanged, fade, [fade](const QVariant& v) { fade->setOpacity(v.toDouble()); });
  // The animation is a child of the snapshot, so deleting the snapshot at the end also removes the
  // animation and the effect.
  connect(animation, &QVariantAnimation::finished, snapshot, &QObject::deleteLater);
  animation->start();
}

void ViewScalableImage::updatePageNumber() {
  CoreApi& core = CoreApi::current();
  pageNumberView->setText(QString("%1 / %2").arg(core.libNAktPage()).arg(core.libNPages()));
  // The text shrinks to fit the counter's width, down to 5 points.
  QFont font = configuredSystemFont(kCounterFontSize);
  // The loop stops at the first pixel size whose text fits within the counter width minus 4. If
  // none fits down to 6, the font is left at 6.
  for (double size = kCounterFontSize; size > kCounterMinimumFontSize; size -= 1) {
    font.setPixelSize(static_cast<int>(size));
    if (QFontMetrics(font).horizontalAdvance(pageNumberView->text()) <= kCounterWidth - 4) break;
  }
  pageNumberView->setFont(font);
}

void ViewScalableImage::updateZoomScales() {
  const QSizeF image = m_image.deviceIndependentSize();
  const QSizeF bounds = scrollView->size();
  if (m_image.isNull() || image.width() <= 0 || image.height() <= 0 || bounds.width() <= 0 || bounds.height() <= 0) {
    scrollView->setMinimumZoomScale(1);
    scrollView->setMaximumZoomScale(1);
    m_counterRoom = 0;
    return;
  }
  // A page that would reach under the counter (a view wider than the page's shape: a desktop window)
  // fits above it instead, so that the counter covers no part of it, its footer least of all.
  const double wholeFit = std::min(bounds.width() / image.width(), bounds.height() / image.height());
  const double below = (bounds.height() - image.height() * wholeFit) / 2;
  m_counterRoom = below < kCounterRoom && bounds.height() > kCounterRoom ? kCounterRoom : 0;
  // The height reserved for the counter is taken off only when m_counterRoom is set. Otherwise fit
  // equals wholeFit.
  const double fit = std::min(bounds.width() / image.width(), (bounds.height() - m_counterRoom) / image.height());
  scrollView->setMinimumZoomScale(fit);
  scrollView->setMaximumZoomScale(fit * maxZoomFactor);
}

void ViewScalableImage::applyCentringInsets() {
  const QSizeF bounds = scrollView->size();
  const QSizeF content = scrollView->contentSize();
  // Continuing the example, content of 273x546 in a 1000x600 view gets 363.5 on each side, a top
  // inset of 0 and a bottom inset of 54.
  const double horizontal = std::max(0.0, (bounds.width() - content.width()) / 2);
  const double vertical = std::max(0.0, (bounds.height() - m_counterRoom - content.height()) / 2);
  scrollView->setContentInset(QMarginsF(horizontal, vertical, horizontal, vertical + m_counterRoom));
}

void ViewScalableImage::saveViewState() {
  // During a size change the state of the old size stays until the new layout.
  if (QSizeF(scrollView->size()) != lastLayoutSize || m_image.isNull() || scrollView->minimumZoomScale() <= 0) return;
  savedCenterInImage = scrollView->mapToZoomView(QPointF(scrollView->width() / 2.0, scrollView->height() / 2.0));
  // For example, zoom 1.092 over fit 0.546 is saved as 2. Stored relative to fit, it means the
  // same when the fit zoom changes.
  savedRelativeZoom = scrollView->zoomScale() / scrollView->minimumZoomScale();
}

void ViewScalableImage::restoreViewState(double relativeZoom, std::optional<QPointF> centre) {
  updateZoomScales();
  // The relative zoom is multiplied by the new fit zoom and clamped to the range from the minimum
  // to the maximum zoom scale.
  const double zoom = std::min(std::max(scrollView->minimumZoomScale() * relativeZoom, scrollView->minimumZoomScale()),
                               scrollView->maximumZoomScale());
  scrollView->setZoomScale(zoom);
  applyCentringInsets();
  if (centre) {
    centerOnImagePoint(*centre);
  } else {
    const QMarginsF inset = scrollView->contentInset();
    scrollView->setContentOffset(QPointF(-inset.left(), -inset.top()));
  }
}

void ViewScalableImage::centerOnImagePoint(QPointF point) {
  // An image point times the zoom gives a content point. The offset centres it, and clampedOffset
  // keeps the offset within the scrollable range.
  const QPointF inContent = point * scrollView->zoomScale();
  const QPointF half(scrollView->width() / 2.0, scrollView->height() / 2.0);
  scrollView->setContentOffset(scrollView->clampedOffset(inContent - half));
}

void ViewScalableImage::didTapView(QPoint position) {
  const double maximum = scrollView->maximumZoomScale();
  // Within 1% of the maximum zoom, a double tap animates back to fit zoom.
  if (scrollView->zoomScale() >= kZoomOutThreshold * maximum) {
    scrollView->setZoomScale(scrollView->minimumZoomScale(), true);
    return;
  }
  // A rectangle that is the view's size divided by the maximum zoom fills the view exactly at
  // maximum zoom. With 1000x600 and a maximum of 2.73, it is about 366x220 image units centred on
  // the tapped point.
  const QSizeF size(scrollView->width() / maximum, scrollView->height() / maximum);
  const QPointF centre = scrollView->mapToZoomView(QPointF(position));
  scrollView->zoomToRect(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), true);
}

void ViewScalableImage::didSwipe(SwipeDirection direction) {
  if (disablePageChange) return;
  // A zoomed page is panned, not paged.
  if (scrollView->zoomScale() > kSwipeZoomTolerance * scrollView->minimumZoomScale()) return;
  if (direction != SwipeDirection::Left && direction != SwipeDirection::Right) return;
  m_loader->swipe(direction);
}

void ViewScalableImage::showActivityIndicator() {
  // Only the first of nested calls starts the indicator. m_busy counts the open calls.
  if (m_busy++ == 0) activityIndicator->startAnimatingFadingIn(ActivityIndicator::kFadeInDelayMs, ActivityIndicator::kFadeInMs);
}

void ViewScalableImage::stopActivityIndicator() {
  // Extra stops below zero are ignored.
  if (m_busy == 0) return;
  if (--m_busy == 0) activityIndicator->stopAnimating();
}

void ViewScalableImage::showHint(const QString& hint) {
  if (hint.isEmpty()) return;
  ToastConfiguration config;
  config.direction = ToastConfiguration::Direction::top;
  config.autoHide = true;
  config.displayTime = kHintDisplayMs / 1000.0;
  config.animationTime = 0.2;
  // Replacing the previous toast destroys it, so at most one hint is held.
  m_hint.reset(Toast::text(hint, QString(), config));
  m_hint->show();
}

void ViewScalableImage::resizeEvent(QResizeEvent*) { layoutSubviews(); }

void ViewScalableImage::layoutSubviews() {
  scrollView->setGeometry(rect());
  pageNumberView->setGeometry((width() - kCounterWidth) / 2, height() - kCounterBottomMargin - kCounterHeight,
                              kCounterWidth, kCounterHeight);
  activityIndicator->move((width() - activityIndicator->width()) / 2, (height() - activityIndicator->height()) / 2);
  pageNumberView->raise();
  activityIndicator->raise();
  const QSizeF bounds = size();
  // The zoom state is restored only when the size actually changes to a non-empty one.
  if (bounds == lastLayoutSize || bounds.isEmpty()) return;
  const bool first = lastLayoutSize.isEmpty();
  // The first layout shows the page at fit zoom at its top-left inset position. Later layouts
  // reuse the state saved at the previous size.
  const double relativeZoom = first ? 1 : savedRelativeZoom;
  const std::optional<QPointF> centre = first ? std::nullopt : savedCenterInImage;
  // lastLayoutSize is set before the restore, so the saveViewState call after it passes its size
  // check and records the state for the new size.
  lastLayoutSize = bounds;
  restoreViewState(relativeZoom, centre);
  saveViewState();
}

bool ViewScalableImage::event(QEvent* event) {
  // A new parent can change the configured system font, so the counter font is set again.
  if (event->type() == QEvent::ParentChange) pageNumberView->setFont(configuredSystemFont(kCounterFontSize));
  return QWidget::event(event);
}
