// The scan tips: a table of the current configuration's scan tips (read each time the rows are asked
// for), titled through the flow container, on the surface colour of the appearance. Rows do nothing
// when tapped. Main thread only.
#pragma once

#include "platform/kit/Screen.h"
#include "platform/kit/TableView.h"

class ViewControllerScanTips : public Screen, public TableViewDataSource {
  Q_OBJECT
 public:
  ViewControllerScanTips();

  const QString cellIdentifier = QStringLiteral("ScanTipsCell");

  TableView* tableView() const { return m_tableView; }
  int numberOfRowsInSection(int section) override;
  QWidget* cellForRowAt(int row) override;

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  TableView* m_tableView = nullptr;
};
