/*
 * Places item i at x = i * (item width + spacing) - offset, centred vertically, and creates, shows
 * and hides cell widgets lazily in layoutCells. Every change of item size, spacing, data, offset
 * or strip size reruns layoutCells. The offset is always clamped to the range 0 to contentWidth -
 * width, and an animation interpolates it for animated scrolls. Mouse input from the strip, or
 * from any cell through the event filter, goes through press, move and release, which tell a tap
 * from a drag by kTapSlop.
 */
#include "platform/kit/CollectionStrip.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

CollectionStrip::CollectionStrip(QWidget* parent) : QWidget(parent), m_scroll(new QVariantAnimation(this)) {
  m_scroll->setDuration(kScrollAnimationMs);
  m_scroll->setEasingCurve(QEasingCurve::InOutQuad);
  connect(m_scroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    m_offset = value.toDouble();
    layoutCells();
  });
}

void CollectionStrip::setItemSize(const QSize& size) {
  m_itemSize = size;
  layoutCells();
}

void CollectionStrip::setSpacing(int spacing) {
  m_spacing = spacing;
  layoutCells();
}

void CollectionStrip::setDataSource(DataSource* source) {
  m_source = source;
  reloadData();
}

void CollectionStrip::reloadData() {
  // Deletes every cell made so far; null slots are skipped by delete.
  qDeleteAll(m_cells);
  // A negative item count is treated as zero.
  const int count = m_source ? std::max(0, m_source->numberOfItems()) : 0;
  m_cells = QVector<QWidget*>(count, nullptr);
  m_inView = QVector<bool>(count, false);
  // A selection past the new end is cleared without any signal.
  if (m_selected >= count) m_selected = -1;
  // Clamps against the new content width, so fewer items can pull the offset back.
  m_offset = clampedOffset(m_offset);
  layoutCells();
}

QWidget* CollectionStrip::cellForItem(int index) const {
  if (index < 0 || index >= m_cells.size() || !m_inView[index]) return nullptr;
  return m_cells[index];
}

QRect CollectionStrip::itemRect(int index) const {
  // Example: width 50, spacing 10 and offset 25 place item 2 at 120 - 25 = 95.
  const double x = index * (m_itemSize.width() + m_spacing) - m_offset;
  // Items taller than the strip are pinned to the top instead of going negative.
  const int y = std::max(0, (height() - m_itemSize.height()) / 2);
  return QRect(static_cast<int>(std::lround(x)), y, m_itemSize.width(), m_itemSize.height());
}

void CollectionStrip::selectItem(int index, bool animated) {
  if (index < 0 || index >= m_cells.size()) return;
  m_selected = index;
  // Example: index 3 with width 50 and spacing 10 has its centre at 205; on a 300 px strip that
  // asks for offset 55, which is then clamped.
  const double centre = index * (m_itemSize.width() + m_spacing) + m_itemSize.width() / 2.0;
  setContentOffset(centre - width() / 2.0, animated);
}

double CollectionStrip::contentWidth() const {
  const int count = m_cells.size();
  // Example: 4 items of 50 with spacing 10 give 230.
  return count == 0 ? 0 : count * m_itemSize.width() + (count - 1) * m_spacing;
}

double CollectionStrip::clampedOffset(double offset) const {
  // Content narrower than the strip gives an upper bound of 0, so the offset stays at 0.
  return std::clamp(offset, 0.0, std::max(0.0, contentWidth() - width()));
}

void CollectionStrip::setContentOffset(double offset, bool animated) {
  // Stopping first lets a new call take over an animated scroll from wherever it has reached.
  m_scroll->stop();
  const double target = clampedOffset(offset);
  // Animating to the offset it already has would only restart the animation, so the jump path is
  // taken.
  if (!animated || target == m_offset) {
    m_offset = target;
    layoutCells();
    return;
  }
  m_scroll->setStartValue(m_offset);
  m_scroll->setEndValue(target);
  m_scroll->start();
}

void CollectionStrip::layoutCells() {
  for (int i = 0; i < m_cells.size(); ++i) {
    const QRect r = itemRect(i);
    // Partly visible cells count as in view; r.right() is left + width - 1.
    const bool inView = r.right() >= 0 && r.left() < width();
    if (!inView) {
      if (m_cells[i]) m_cells[i]->hide();
      m_inView[i] = false;
      continue;
    }
    if (!m_cells[i]) {
      // makeCell runs once per slot until the next reload; afterwards the cell is reused as it
      // scrolls in and out.
      m_cells[i] = m_source->makeCell(this);
      // Reparenting makes the cell a child of the strip whatever makeCell did, which the event
      // filter's parent check relies on.
      m_cells[i]->setParent(this);
      m_cells[i]->installEventFilter(this);
      // Taps and drags on the cell's parts reach the cell, where the strip sees them.
      for (auto* child : m_cells[i]->findChildren<QWidget*>()) child->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_cells[i]->setGeometry(r);
    // prepareCell runs only when a cell comes into view, not on every relayout. A reload resets
    // m_inView, so every cell is prepared again.
    if (!m_inView[i]) {
      m_inView[i] = true;
      m_cells[i]->show();
      m_source->prepareCell(m_cells[i], i);
    }
  }
}

void CollectionStrip::press(QPointF at) {
  m_pressed = true;
  m_dragging = false;
  m_pressAt = m_lastAt = at;
}

void CollectionStrip::move(QPointF at) {
  if (!m_pressed) return;
  // Example: a press at x 100 stays a tap through x 108, and a move to x 112 starts a drag.
  if (!m_dragging && std::abs(at.x() - m_pressAt.x()) > kTapSlop) {
    m_dragging = true;
    // Resetting to the press point makes the first drag move scroll the full 12 px, not just the
    // part beyond the slop.
    m_lastAt = m_pressAt;  // the slop scrolls too
  }
  // Moving right lowers the offset, so the content follows the pointer, clamped at both ends.
  if (m_dragging) setContentOffset(m_offset - (at.x() - m_lastAt.x()));
  m_lastAt = at;
}

void CollectionStrip::release(QPointF at) {
  if (!m_pressed) return;
  m_pressed = false;
  // The tap is hit-tested at the release position.
  if (!m_dragging) tapAt(at);
  m_dragging = false;
}

void CollectionStrip::tapAt(QPointF at) {
  for (int i = 0; i < m_cells.size(); ++i) {
    // Only item rectangles are hit, so a tap in the spacing selects nothing.
    if (!itemRect(i).contains(at.toPoint())) continue;
    // The deselection is emitted before the selection. Tapping the already selected item emits
    // only didSelectItem.
    if (m_selected >= 0 && m_selected != i) {
      const int previous = m_selected;
      m_selected = -1;
      emit didDeselectItem(previous);
    }
    m_selected = i;
    emit didSelectItem(i);
    return;
  }
}

bool CollectionStrip::eventFilter(QObject* watched, QEvent* event) {
  auto* cell = qobject_cast<QWidget*>(watched);
  // Events for any other watched object pass through untouched.
  if (!cell || cell->parentWidget() != this) return false;
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // The cell's parent is the strip, so mapToParent yields strip coordinates.
      const QPointF at = cell->mapToParent(mouse->position());
      if (event->type() == QEvent::MouseButtonPress) press(at);
      if (event->type() == QEvent::MouseMove) move(at);
      if (event->type() == QEvent::MouseButtonRelease) release(at);
      // Consumed, so the cell itself never handles these mouse events.
      return true;
    }
    default:
      return false;
  }
}

void CollectionStrip::mousePressEvent(QMouseEvent* event) { press(event->position()); }
void CollectionStrip::mouseMoveEvent(QMouseEvent* event) { move(event->position()); }
void CollectionStrip::mouseReleaseEvent(QMouseEvent* event) { release(event->position()); }

void CollectionStrip::wheelEvent(QWheelEvent* event) {
  const QPoint delta = event->angleDelta();
  // angleDelta is in eighths of a degree: a 120 notch scrolls 30 px. A horizontal delta wins when
  // present, and wheeling down (negative y) raises the offset.
  setContentOffset(m_offset - (delta.x() != 0 ? delta.x() : delta.y()) / 4.0);
  event->accept();
}

void CollectionStrip::resizeEvent(QResizeEvent*) {
  // A resize re-clamps the offset at once, without animation.
  m_offset = clampedOffset(m_offset);
  layoutCells();
}
