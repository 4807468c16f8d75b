/*
 * Maps item indices to slots on a column grid derived from width, item size and insets, with cell
 * pointers and prepared flags in parallel vectors. Cells are made and prepared lazily in
 * layoutCells as their slots come into view, and every change of geometry, offset, data or
 * movement ends there. During a move, m_moving and m_target feed slotOf, which displaces the other
 * items; ending the move permutes the vectors to match and emits moveItem. Press, move and release
 * detect a tap, which a long press cancels.
 */
#include "platform/kit/ReorderGrid.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "platform/kit/Gestures.h"

namespace {

// Where item lies while moving is lifted from its slot and held over target: the items between shift
// by one towards the gap.
int slotOf(int item, int moving, int target) {
  // Moving 1 to target 3 puts items 2 and 3 in slots 1 and 2 and leaves 0 and 4; moving 3 to 1
  // pushes 1 and 2 to 2 and 3. With no move (-1) each item keeps its own slot; the lifted item
  // takes the target.
  if (moving < 0 || item == moving) return moving < 0 ? item : target;
  if (moving < target && item > moving && item <= target) return item - 1;
  if (target < moving && item >= target && item < moving) return item + 1;
  return item;
}

}  // namespace

ReorderGrid::ReorderGrid(QWidget* parent) : QWidget(parent), m_longPress(new LongPressRecognizer(this)) {
  // A long press that has begun rules out a tap, so the release after it selects nothing.
  connect(m_longPress, &LongPressRecognizer::began, this, [this] { m_tapPossible = false; });
}

void ReorderGrid::setItemSize(const QSizeF& size) {
  // Negative sizes become zero; a zero width makes columns() fall back to a single column.
  m_itemSize = QSizeF(std::max(0.0, size.width()), std::max(0.0, size.height()));
  layoutCells();
}

void ReorderGrid::setSpacing(double interItem, double line) {
  m_interItem = interItem;
  m_line = line;
  layoutCells();
}

void ReorderGrid::setContentInsets(const QMargins& insets) {
  m_insets = insets;
  layoutCells();
}

void ReorderGrid::setDataSource(DataSource* source) {
  m_source = source;
  reloadData();
}

void ReorderGrid::reloadData() {
  // Every cell is deleted and both vectors are refilled with null, unprepared slots, so cells come
  // back only as layoutCells shows them; any move is dropped.
  qDeleteAll(m_cells);
  m_cells.clear();
  m_prepared.clear();
  m_moving = m_target = -1;
  // A negative count from the source is taken as zero.
  const int count = m_source ? std::max(0, m_source->numberOfItems()) : 0;
  m_cells.fill(nullptr, count);
  m_prepared.fill(false, count);
  // Fewer items may shrink the content below the old offset.
  m_offset = clampedOffset(m_offset);
  layoutCells();
}

void ReorderGrid::reloadVisibleItems() {
  m_moving = m_target = -1;
  // Cells are kept, but each is marked unprepared, so layoutCells prepares again only the ones it
  // shows.
  for (int i = 0; i < m_prepared.size(); ++i) m_prepared[i] = false;
  layoutCells();
}

void ReorderGrid::deleteItem(int index) {
  if (index < 0 || index >= m_cells.size()) return;
  delete m_cells[index];
  m_cells.remove(index);
  m_prepared.remove(index);
  m_moving = m_target = -1;
  // Losing an item can remove a row and with it part of the scroll range.
  m_offset = clampedOffset(m_offset);
  layoutCells();
}

QWidget* ReorderGrid::cellForItem(int index) const {
  if (index < 0 || index >= m_cells.size()) return nullptr;
  QWidget* cell = m_cells[index];
  // A cell that was made but is scrolled out is hidden and reported as null.
  return cell && cell->isVisibleTo(this) ? cell : nullptr;
}

int ReorderGrid::columns() const {
  const double available = width() - m_insets.left() - m_insets.right();
  const double step = m_itemSize.width() + m_interItem;
  if (m_itemSize.width() <= 0 || step <= 0) return 1;
  // A small tolerance: the owner computes item sizes that fill a row exactly.
  return std::max(1, static_cast<int>(std::floor((available + m_interItem) / step + 1e-6)));
}

double ReorderGrid::columnGap() const {
  const int n = columns();
  if (n < 2) return 0;
  const double available = width() - m_insets.left() - m_insets.right();
  // Extra room is spread over the gaps: at width 340 with three items of 100, (340 - 300) / 2 = 20
  // instead of 10.
  return std::max(m_interItem, (available - n * m_itemSize.width()) / (n - 1));
}

QRectF ReorderGrid::itemRect(int index) const {
  const int n = columns();
  const int row = index / n;
  // Slots fill rows left to right, and the offset shifts everything up as the grid scrolls.
  const int column = index % n;
  return QRectF(m_insets.left() + column * (m_itemSize.width() + columnGap()),
                m_insets.top() + row * (m_itemSize.height() + m_line) - m_offset, m_itemSize.width(),
                m_itemSize.height());
}

int ReorderGrid::indexAt(QPointF position) const {
  for (int i = 0; i < m_cells.size(); ++i) {
    // Slots out of view are tested too, and positions are slot positions, not where a displaced
    // cell is drawn.
    if (itemRect(i).contains(position)) return i;
  }
  return -1;
}

double ReorderGrid::contentHeight() const {
  if (m_cells.isEmpty()) return m_insets.top() + m_insets.bottom();
  // Rounded-up division: 7 items in 3 columns make 3 rows.
  const int rows = (static_cast<int>(m_cells.size()) + columns() - 1) / columns();
  return m_insets.top() + rows * m_itemSize.height() + (rows - 1) * m_line + m_insets.bottom();
}

double ReorderGrid::clampedOffset(double offset) const {
  // The range runs from 0 to content height minus view height, or is just 0 when the content fits.
  return std::clamp(offset, 0.0, std::max(0.0, contentHeight() - height()));
}

void ReorderGrid::setContentOffset(double offset) {
  m_offset = clampedOffset(offset);
  layoutCells();
}

void ReorderGrid::layoutCells() {
  for (int item = 0; item < m_cells.size(); ++item) {
    const QRectF slot = itemRect(slotOf(item, m_moving, m_target));
    // The lifted cell stays shown even when its slot is out of view, since it follows the pointer.
    const bool inView = slot.intersects(QRectF(rect())) || item == m_moving;
    // Without a data source, cells are hidden and none are made.
    if (!inView || !m_source) {
      if (m_cells[item]) m_cells[item]->hide();
      continue;
    }
    if (!m_cells[item]) m_cells[item] = m_source->makeCell(this);
    QWidget* cell = m_cells[item];
    // Each item is prepared once until a reload clears its flag.
    if (!m_prepared[item]) {
      m_source->prepareCell(cell, item);
      m_prepared[item] = true;
    }
    QRectF frame = slot;
    if (item == m_moving) {
      // The lifted cell is scaled by kMovingScale and centred on the pointer instead of its slot.
      frame.setSize(slot.size() * kMovingScale);
      frame.moveCenter(m_movingCentre);
    }
    cell->setGeometry(frame.toRect());
    cell->show();
  }
  if (m_moving >= 0 && m_cells[m_moving]) m_cells[m_moving]->raise();
}

bool ReorderGrid::beginInteractiveMovement(int index) {
  // Only one move at a time, and only for an existing item.
  if (index < 0 || index >= m_cells.size() || m_moving >= 0) return false;
  m_moving = m_target = index;
  m_movingCentre = itemRect(index).center();
  layoutCells();
  return true;
}

void ReorderGrid::updateInteractiveMovementTargetPosition(QPointF position) {
  if (m_moving < 0) return;
  m_movingCentre = position;
  const int slot = indexAt(position);
  // Over a gap or outside every slot the target stays where it was.
  if (slot >= 0) m_target = slot;
  layoutCells();
}

void ReorderGrid::endInteractiveMovement() {
  if (m_moving < 0) return;
  const int from = m_moving;
  const int to = m_target;
  // The cells take the slots they are shown in, as the data source is about to number them.
  QWidget* lifted = m_cells[from];
  const bool prepared = m_prepared[from];
  m_cells.remove(from);
  // Removing and then inserting at to gives slotOf's order: 1 to 3 in [a,b,c,d,e] yields
  // [a,c,d,b,e].
  m_cells.insert(to, lifted);
  m_prepared.remove(from);
  m_prepared.insert(to, prepared);
  m_moving = m_target = -1;
  layoutCells();
  // The signal goes out only after the layout and only when the slot changed.
  if (from != to) emit moveItem(from, to);
}

void ReorderGrid::cancelInteractiveMovement() {
  if (m_moving < 0) return;
  m_moving = m_target = -1;
  layoutCells();
}

void ReorderGrid::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  m_pressed = m_tapPossible = true;
  m_pressAt = event->position();
}

void ReorderGrid::mouseMoveEvent(QMouseEvent* event) {
  // Straying more than kTapSlop in Manhattan distance from the press cancels the tap for good.
  if (m_pressed && (event->position() - m_pressAt).manhattanLength() > kTapSlop) m_tapPossible = false;
}

void ReorderGrid::mouseReleaseEvent(QMouseEvent* event) {
  if (!m_pressed || event->button() != Qt::LeftButton) return;
  m_pressed = false;
  if (!m_tapPossible) return;
  m_tapPossible = false;
  const int index = indexAt(event->position());
  if (index >= 0) emit didSelectItem(index);
}

// A standard 120-unit wheel step scrolls 60 pixels; rolling away from the user lowers the offset.
void ReorderGrid::wheelEvent(QWheelEvent* event) { setContentOffset(m_offset - event->angleDelta().y() / 2.0); }

void ReorderGrid::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A new height changes both the scroll range and the column count.
  m_offset = clampedOffset(m_offset);
  layoutCells();
}
