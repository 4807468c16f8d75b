/*
 * Shows the current scan configuration's tips in a table that gives each row a new, configured
 * cell. The tips are looked up again for every row count and every cell, so a missing
 * configuration or tips list simply gives no rows.
 */
#include "ui/shared/ViewControllerScanTips.h"

#include <QPainter>

#include "ui/public/BaseScannerConfiguration.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ScanTipsCell.h"

namespace {

VelunoraListItems currentTips() {
  BaseScannerConfiguration* config = CurrentValues::currentScanConfiguration();
  ScanTips* tips = config ? config->scanTips() : nullptr;
  return tips ? tips->items() : VelunoraListItems();
}

}  // namespace

ViewControllerScanTips::ViewControllerScanTips() { setObjectName("scanTips"); }

void ViewControllerScanTips::viewDidLoad() {
  NavigationControllerVelunora::setTitleOnDemand(this);
  m_tableView = new TableView(this);
  m_tableView->setObjectName("scanTipsTable");
  m_tableView->estimatedRowHeight = 100;
  m_tableView->setDataSource(this);
  m_tableView->reloadData();
  // The table is made here, after any earlier layout pass, so it is sized at once.
  viewDidLayoutSubviews();
}

void ViewControllerScanTips::viewDidLayoutSubviews() {
  if (m_tableView) m_tableView->setGeometry(rect());
}

int ViewControllerScanTips::numberOfRowsInSection(int) { return static_cast<int>(currentTips().size()); }

QWidget* ViewControllerScanTips::cellForRowAt(int row) {
  auto* cell = new ScanTipsCell(cellIdentifier);
  cell->configure(currentTips().value(row));
  return cell;
}

void ViewControllerScanTips::traitCollectionDidChange() { update(); }

void ViewControllerScanTips::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The background is painted in the configuration's colour, and a change of appearance repaints
  // it.
  painter.fillRect(rect(), CurrentValues::colour(ColorConfiguration::Role::SurfaceBelowImage));
}
