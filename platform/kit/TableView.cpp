/*
 * Builds one row widget per row from the data source into a content widget. Rows are stacked at
 * the viewport's width and laid out again on each resize.
 */
#include "platform/kit/TableView.h"

#include <QResizeEvent>
#include <QScrollBar>

TableView::TableView(QWidget* parent) : QScrollArea(parent), m_rows(new QWidget) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Not resizable, so layoutRows alone sets the content height.
  setWidgetResizable(false);
  // A clear background: the screen behind shows through.
  viewport()->setAutoFillBackground(false);
  setWidget(m_rows);
  // setWidget fills the content's background; the screen behind shows through instead.
  m_rows->setAutoFillBackground(false);
}

void TableView::reloadData() {
  qDeleteAll(m_cells);
  m_cells.clear();
  // With no data source there are 0 rows and the table empties. Only section 0 is asked.
  const int rows = m_source ? m_source->numberOfRowsInSection(0) : 0;
  for (int row = 0; row < rows; ++row) {
    // The cell must be non-null. The table reparents it and deletes it on the next reload.
    QWidget* cell = m_source->cellForRowAt(row);
    cell->setParent(m_rows);
    cell->show();
    m_cells.append(cell);
  }
  layoutRows();
}

void TableView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  layoutRows();
}

void TableView::layoutRows() {
  const int width = viewport()->width();
  int y = 0;
  for (QWidget* cell : m_cells) {
    // For example, three cells without height for width give 3 * 44 = 132 points of content.
    const int h = cell->hasHeightForWidth() ? cell->heightForWidth(width) : estimatedRowHeight;
    cell->setGeometry(0, y, width, h);
    y += h;
  }
  m_rows->resize(width, y);
}
