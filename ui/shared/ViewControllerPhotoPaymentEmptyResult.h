// The screen a photo payment shows when it found no usable payment data (and the host configured one):
// a warning bar, a heading, the tips of the configuration's emptyResultScreen and a button that repeats
// the scan; the close item ends the flow as cancelled. It reads its content from the current scan
// configuration each time it lays out its rows. Main thread only.
#pragma once

#include "platform/kit/Screen.h"
#include "platform/kit/TableView.h"

class BarButtonItem;
class EmptyResultScreen;
class ImageView;
class PrimaryButton;
class QLabel;
class ShrinkToFitLabel;

class ViewControllerPhotoPaymentEmptyResult : public Screen, public TableViewDataSource {
  Q_OBJECT
 public:
  explicit ViewControllerPhotoPaymentEmptyResult(bool fromExternalImport);

  const double padding = 16;
  const QString cellReuseIdentifier = QStringLiteral("emptyResultCell");
  const bool fromExternalImport;

  QWidget* errorContainerView() const { return m_errorContainerView; }
  ImageView* errorImageView() const { return m_errorImageView; }
  ShrinkToFitLabel* errorLabel() const { return m_errorLabel; }
  TableView* tableView() const { return m_tableView; }

  int numberOfRowsInSection(int section) override;
  QWidget* cellForRowAt(int row) override;

 public slots:
  void closeItemClicked(QObject* sender);
  void repeatScanClicked(QObject* sender);

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  static EmptyResultScreen* content();
  void applyColors();

  QWidget* m_errorContainerView = nullptr;
  ImageView* m_errorImageView = nullptr;
  ShrinkToFitLabel* m_errorLabel = nullptr;
  QLabel* m_heading = nullptr;
  PrimaryButton* m_repeatButton = nullptr;
  TableView* m_tableView = nullptr;
};
