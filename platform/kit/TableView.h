// A plain table of one section: rows are widgets the data source makes, each as tall as its
// heightForWidth at the table's width (automatic row heights), stacked in a vertical scroll area.
// reloadData asks the data source again. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int numberOfRowsInSection(int section) = 0;
  // A new cell for row; the table owns it.
  virtual QWidget* cellForRowAt(int row) = 0;
};

class TableView : public QScrollArea {
  Q_OBJECT
 public:
  explicit TableView(QWidget* parent = nullptr);

  void setDataSource(TableViewDataSource* source) { m_source = source; }
  void reloadData();
  int numberOfRows() const { return static_cast<int>(m_cells.size()); }
  QWidget* cellAt(int row) const { return m_cells.value(row); }
  // Used for a cell that has no height for width.
  int estimatedRowHeight = 44;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void layoutRows();

  TableViewDataSource* m_source = nullptr;
  QWidget* m_rows;
  QList<QWidget*> m_cells;
};
