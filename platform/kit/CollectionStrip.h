// A horizontal strip of equal cells, the platform's collection view with a horizontal flow layout in one
// row. Cells are widgets the data source makes and prepares: a cell is made when it first comes into
// view and prepared every time it comes into view again (scrolled back), so only visible cells cost
// work. Only cells in view are reported (cellForItem gives null for the others). A tap selects (single
// selection: the previous item is deselected first, and tapping the selected item selects it again); a
// drag scrolls. A programmatic selection reports nothing. Main thread only.
#pragma once

#include <QSize>
#include <QVector>
#include <QWidget>

class QVariantAnimation;

class CollectionStrip : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kScrollAnimationMs = 300;
  // A press that moves further than this scrolls instead of tapping.
  static constexpr int kTapSlop = 10;

  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual int numberOfItems() = 0;
    // A new cell, parented to strip.
    virtual QWidget* makeCell(CollectionStrip* strip) = 0;
    // Fills cell for item index as it comes into view.
    virtual void prepareCell(QWidget* cell, int index) = 0;
  };

  explicit CollectionStrip(QWidget* parent = nullptr);

  QSize itemSize() const { return m_itemSize; }
  void setItemSize(const QSize& size);
  int spacing() const { return m_spacing; }
  void setSpacing(int spacing);

  // The strip shows nothing until it has a data source (not owned; must outlive its use here).
  void setDataSource(DataSource* source);
  // Drops every cell and asks the data source again.
  void reloadData();
  int numberOfItems() const { return m_cells.size(); }
  // The cell of index while it is in view, else null.
  QWidget* cellForItem(int index) const;
  // Where item index lies in the strip's coordinates.
  QRect itemRect(int index) const;

  // -1 when nothing is selected.
  int selectedItem() const { return m_selected; }
  // Selects index without reporting it, scrolling it to the horizontal centre.
  void selectItem(int index, bool animated);

  double contentOffset() const { return m_offset; }
  void setContentOffset(double offset, bool animated = false);
  double contentWidth() const;

 signals:
  void didSelectItem(int index);
  void didDeselectItem(int index);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void press(QPointF at);
  void move(QPointF at);
  void release(QPointF at);
  void tapAt(QPointF at);
  void layoutCells();
  double clampedOffset(double offset) const;

  DataSource* m_source = nullptr;
  QSize m_itemSize{50, 50};
  int m_spacing = 0;
  // One slot per item: the cell once made, null before.
  QVector<QWidget*> m_cells;
  QVector<bool> m_inView;
  int m_selected = -1;
  double m_offset = 0;
  QPointF m_pressAt;
  QPointF m_lastAt;
  bool m_pressed = false;
  bool m_dragging = false;
  QVariantAnimation* m_scroll;
};
