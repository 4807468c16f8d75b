// The one-time hint on the scan screen about automatic page-edge detection: a card over a dimmed view
// with the title, message, picture and close button of the current configuration's scan hint (310 wide,
// 500 high with a title, else 450). Closing dismisses the dialog and at once runs onDoneBlock.
// Main thread only.
#pragma once

#include <functional>

#include "platform/kit/Screen.h"

class ImageView;
class QLabel;
class QPushButton;

class ViewControllerEdgeDetectionDialog : public Screen {
  Q_OBJECT
 public:
  static constexpr int kCardWidth = 310;
  static constexpr int kCardHeightWithTitle = 500;
  static constexpr int kCardHeight = 450;

  ViewControllerEdgeDetectionDialog();

  std::function<void()> onDoneBlock;

  QWidget* card() const { return m_card; }

 public slots:
  void closeButtonTapped(QObject* sender);

 protected:
  void viewDidLoad() override;
  void viewDidLayoutSubviews() override;
  void traitCollectionDidChange() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* m_card = nullptr;
  QLabel* m_titleLabel = nullptr;
  QLabel* m_messageLabel = nullptr;
  ImageView* m_imageView = nullptr;
  QPushButton* m_closeButton = nullptr;
};
