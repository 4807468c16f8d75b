// A vertically scrolling grid of equal square-or-not cells, the platform's collection view with a flow
// layout and interactive movement: cells are widgets the data source makes and prepares, laid out row
// by row inside the content insets (extra room in a row goes into the gaps). A cell is prepared when it
// first comes into view and again after reloadVisibleItems, so only visible cells cost work. A tap
// selects an item; a long press (kDurationMs on the clock) lets the owner begin an interactive move,
// during which the lifted cell follows the finger 10 % larger and the others make room; ending it
// reports the move, cancelling puts everything back. Reordering uses mouse events of its own (no
// QDrag, whose nested loop tests cannot drive). Main thread only.
#pragma once

#include <QMargins>
#include <QSizeF>
#include <QVector>
#include <QWidget>

class LongPressRecognizer;

class ReorderGrid : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMovingScale = 1.1;
  // A press that moves further than this is no tap.
  static constexpr int kTapSlop = 10;

  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfItems() = 0;
    // A new cell, parented to grid.
    virtual QWidget* makeCell(ReorderGrid* grid) = 0;
    // Fills cell for item index as it comes into view or is reloaded.
    virtual void prepareCell(QWidget* cell, int index) = 0;
  };

  explicit ReorderGrid(QWidget* parent = nullptr);

  LongPressRecognizer* longPressRecognizer() const { return m_longPress; }

  QSizeF itemSize() const { return m_itemSize; }
  void setItemSize(const QSizeF& size);
  void setSpacing(double interItem, double line);
  QMargins contentInsets() const { return m_insets; }
  void setContentInsets(const QMargins& insets);

  // The grid shows nothing until it has a data source (not owned; must outlive its use here).
  void setDataSource(DataSource* source);
  bool hasDataSource() const { return m_source != nullptr; }
  // Drops every cell and asks the data source again.
  void reloadData();
  // Prepares the cells in view again, in the data source's present order.
  void reloadVisibleItems();
  // Removes item index's cell and closes the gap (the data source already dropped the item).
  void deleteItem(int index);

  int numberOfItems() const { return m_cells.size(); }
  // The cell showing item index while it is in view, else null.
  QWidget* cellForItem(int index) const;
  // Where slot index lies in the grid's coordinates.
  QRectF itemRect(int index) const;
  // The item whose slot holds position, or -1.
  int indexAt(QPointF position) const;

  double contentOffset() const { return m_offset; }
  void setContentOffset(double offset);
  double contentHeight() const;

  // Interactive movement, as the owner's long-press handler drives it.
  bool beginInteractiveMovement(int index);
  void updateInteractiveMovementTargetPosition(QPointF position);
  void endInteractiveMovement();
  void cancelInteractiveMovement();
  bool isMoving() const { return m_moving >= 0; }

 signals:
  void didSelectItem(int index);
  // After an interactive move ended at another slot; the receiver updates its data and reloads.
  void moveItem(int from, int to);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  int columns() const;
  double columnGap() const;
  void layoutCells();
  double clampedOffset(double offset) const;

  DataSource* m_source = nullptr;
  LongPressRecognizer* m_longPress;
  QSizeF m_itemSize{50, 50};
  double m_interItem = 0;
  double m_line = 0;
  QMargins m_insets;
  // One slot per item: the cell once made, null before; and whether it was prepared.
  QVector<QWidget*> m_cells;
  QVector<bool> m_prepared;
  double m_offset = 0;
  int m_moving = -1;
  int m_target = -1;
  QPointF m_movingCentre;
  QPointF m_pressAt;
  bool m_pressed = false;
  bool m_tapPossible = false;
};
