/*
 * Keeps a page count and a current page clamped to it, paints one dot per page as a group centred
 * in the widget, and moves the current page by one on a release right or left of the current dot.
 * Only a change made by such a release emits currentPageChanged.
 */
#include "platform/kit/PageDots.h"

#include <QMouseEvent>
#include <QPainter>

#include "platform/kit/Appearance.h"

PageDots::PageDots(QWidget* parent)
    : QWidget(parent), m_dot(SystemColors::color(SystemColor::Gray5)), m_currentDot(SystemColors::color(SystemColor::Gray)) {}

void PageDots::setNumberOfPages(int pages) {
  m_pages = qMax(0, pages);
  // The current page is clamped again to the new count; with 0 pages it becomes 0, so it is never
  // negative.
  m_current = qBound(0, m_current, qMax(0, m_pages - 1));
  updateVisibility();
  updateGeometry();
  update();
}

void PageDots::setCurrentPage(int page) {
  m_current = qBound(0, page, qMax(0, m_pages - 1));
  update();
}

void PageDots::setHidesForSinglePage(bool hides) {
  m_hidesForSinglePage = hides;
  updateVisibility();
}

void PageDots::setPageIndicatorTintColor(const QColor& color) {
  m_dot = color;
  update();
}

void PageDots::setCurrentPageIndicatorTintColor(const QColor& color) {
  m_currentDot = color;
  update();
}

QPointF PageDots::dotCentre(int i) const {
  // For 3 pages in a 100-wide widget: first = 50 - 2 * 16 / 2 = 34, so the centres lie at 34, 50
  // and 66.
  const double first = width() / 2.0 - (m_pages - 1) * kDotPitch / 2.0;
  return QPointF(first + i * kDotPitch, height() / 2.0);
}

QSize PageDots::sizeHint() const { return QSize(qMax(1, m_pages) * kDotPitch, 26); }

void PageDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < m_pages; ++i) {
    painter.setBrush(i == m_current ? m_currentDot : m_dot);
    painter.drawEllipse(dotCentre(i), kDotSize / 2.0, kDotSize / 2.0);
  }
}

void PageDots::mouseReleaseEvent(QMouseEvent* event) {
  // A single page or none gives nothing to step to, and a release outside the widget is ignored.
  if (m_pages < 2 || !rect().contains(event->position().toPoint())) return;
  const int step = event->position().x() > dotCentre(m_current).x() ? 1 : -1;
  const int next = qBound(0, m_current + step, m_pages - 1);
  if (next == m_current) return;
  m_current = next;
  update();
  emit currentPageChanged(m_current);
}

void PageDots::updateVisibility() {
  // The flag ensures that show() only undoes a hide made here, never one the owner made.
  if (m_hidesForSinglePage && m_pages <= 1) {
    m_hiddenForSinglePage = true;
    hide();
  } else if (m_hiddenForSinglePage) {
    m_hiddenForSinglePage = false;
    show();
  }
}
