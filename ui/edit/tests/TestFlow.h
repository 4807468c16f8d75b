// A flow container for the page-editing tests: the kit's navigation container with the edit flow's
// seam, recording how the flow ends and which screens of other modules were asked for (plain screens
// named after them stand in).
#pragma once

#include <QAbstractButton>
#include <QStringList>

#include "platform/kit/NavigationContainer.h"
#include "ui/edit/EditFlow.h"

class BaseScannerConfiguration;

namespace edit_test {

class TestFlow : public NavigationContainer, public EditFlow {
  Q_OBJECT
 public:
  // Records into events, which outlives the flow (a dismissed flow is deleted).
  TestFlow(BaseScannerConfiguration* config, QStringList* events);

  void setTitleOnDemand(Screen* screen) override;
  void configureBarButtonItem(QAbstractButton* item, const VelunoraButton* button, bool whiteOnIpad) override;
  BaseScannerConfiguration* scanConfig() const override { return m_config; }
  void dismissAndFinish() override;
  void dismissAndCancel() override;
  void analyzePages(ProgressDialog* dialog, Screen* presenter) override;
  Screen* makeScanScreen(bool isInRescanMode, bool isInAddPageMode, InternalScanPageDelegate* delegate) override;
  Screen* makeCroppingScreen(CropDelegate* delegate) override;
  Screen* makeArrangementScreen(PageArrangementDelegate* delegate, bool isInConfirmationMode) override;

 private:
  Screen* standIn(const QString& name);
  BaseScannerConfiguration* m_config;
  // "finish", "cancel", "analyze", "scan rescan", "scan add", "crop", "arrange", "arrange confirm", in order.
  QStringList* const m_events;
};

}  // namespace edit_test
