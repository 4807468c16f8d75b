// An on/off switch (Qt has none): a checkable button painted as a track with a round thumb, 51 x 31
// points. Clicking toggles it and emits toggled. Main thread.
#pragma once

#include <QAbstractButton>
#include <QColor>

class Switch : public QAbstractButton {
  Q_OBJECT
 public:
  static constexpr int kWidth = 51;
  static constexpr int kHeight = 31;

  explicit Switch(QWidget* parent = nullptr);
  void setOnTintColor(const QColor& color);
  void setThumbTintColor(const QColor& color);
  QSize sizeHint() const override { return QSize(kWidth, kHeight); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor m_onTint;
  QColor m_thumbTint;
};
