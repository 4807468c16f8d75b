/*
 * Lays the pages side by side in a strip widget, each the size of the viewport; the offset is the
 * value of the hidden horizontal scroll bar. One animation drives that value, both for
 * scrollToItem and for swipes. A swipe picks the neighbouring page, lets willEndDragging receivers
 * move the target, clamps it and animates there. Resizes lay the strip out again.
 */
#include "platform/kit/SnappingPager.h"

#include <QScrollBar>
#include <QVariantAnimation>

#include "platform/kit/Gestures.h"

namespace {

// Speed a swipe hands to willEndDragging: one page per scroll time.
double swipeVelocity(int pageWidth, bool towardsLater) {
  // At a width of 390 this gives 390 * 1000 / 300 = 1300 points per second, negative towards
  // earlier pages.
  const double speed = pageWidth * 1000.0 / SnappingPager::kScrollMs;
  return towardsLater ? speed : -speed;
}

}  // namespace

SnappingPager::SnappingPager(QWidget* parent) : QScrollArea(parent), m_strip(new QWidget), m_scroll(new QVariantAnimation(this)) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The strip keeps the size invalidateLayout gives it, wider than the viewport.
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  setWidget(m_strip);
  // setWidget fills the content's background; the screen behind shows through instead.
  m_strip->setAutoFillBackground(false);
  m_scroll->setDuration(kScrollMs);
  m_scroll->setEasingCurve(QEasingCurve::OutCubic);
  // QScrollBar::setValue clamps to the bar's range.
  connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& x) { setOffset(x.toInt()); });
  auto* swipe = new SwipeRecognizer(viewport());
  connect(swipe, &SwipeRecognizer::swiped, this, [this](SwipeDirection direction) {
    if (direction == SwipeDirection::Left) onSwipe(true);
    if (direction == SwipeDirection::Right) onSwipe(false);
  });
}

void SnappingPager::setPages(const QList<QWidget*>& pages) {
  // The previous pages are deleted. The new ones are reparented into the strip, and the pager owns
  // them.
  qDeleteAll(m_pages);
  m_pages = pages;
  for (QWidget* page : m_pages) {
    page->setParent(m_strip);
    page->show();
  }
  invalidateLayout();
}

int SnappingPager::contentOffsetX() const { return horizontalScrollBar()->value(); }

void SnappingPager::setOffset(int x) { horizontalScrollBar()->setValue(x); }

void SnappingPager::scrollToItem(int index, bool animated) {
  // With 3 pages at width 390, index 5 gives 2 * 390 = 780. With no pages the target is 0.
  const int target = qBound(0, index, qMax(0, count() - 1)) * viewport()->width();
  m_scroll->stop();
  if (!animated) {
    setOffset(target);
    return;
  }
  m_scroll->setStartValue(contentOffsetX());
  m_scroll->setEndValue(target);
  m_scroll->start();
}

void SnappingPager::onSwipe(bool towardsLater) {
  const int width = viewport()->width();
  if (width <= 0 || count() == 0) return;
  // Rounds to the nearest page: offset 500 at width 390 gives (500 + 195) / 390 = 1.
  const int current = (contentOffsetX() + width / 2) / width;
  // At either end the page stays, for example a swipe towards later pages on the last page.
  const int next = qBound(0, current + (towardsLater ? 1 : -1), count() - 1);
  int targetX = next * width;
  // Receivers may overwrite targetX. It is clamped below, so 10000 with 3 pages of 390 becomes
  // 780.
  emit willEndDragging(swipeVelocity(width, towardsLater), &targetX);
  m_scroll->stop();
  m_scroll->setStartValue(contentOffsetX());
  m_scroll->setEndValue(qBound(0, targetX, (count() - 1) * width));
  m_scroll->start();
}

void SnappingPager::invalidateLayout() {
  const QSize page = viewport()->size();
  for (int i = 0; i < count(); ++i) m_pages[i]->setGeometry(i * page.width(), 0, page.width(), page.height());
  // The strip's width is count times the page width; it is 0 with no pages.
  m_strip->resize(page.width() * count(), page.height());
}

void SnappingPager::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  invalidateLayout();
}
