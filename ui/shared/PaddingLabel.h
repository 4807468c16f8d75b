// A label whose text is inset by 8 on every side. Main thread only.
#pragma once

#include <QLabel>

class PaddingLabel : public QLabel {
  Q_OBJECT
 public:
  PaddingLabel();
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

  double topInset = 8;
  double bottomInset = 8;
  double leftInset = 8;
  double rightInset = 8;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
