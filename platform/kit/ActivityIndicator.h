// A spinning activity indicator: twelve spokes turning once a second while animating, on Qt's
// animation timer (the manual clock in tests). Hidden while stopped unless told otherwise. Main thread.
#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class ActivityIndicator : public QWidget {
  Q_OBJECT
 public:
  enum class Size { Medium = 20, Large = 37 };
  static constexpr int kTurnMs = 1000;

  explicit ActivityIndicator(Size size = Size::Medium, QWidget* parent = nullptr);

  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;
  bool hidesWhenStopped() const { return m_hidesWhenStopped; }
  void setHidesWhenStopped(bool hides);
  void setColor(const QColor& color);
  // The leading spoke's angle in degrees.
  double angle() const { return m_angle; }
  QSize sizeHint() const override { return QSize(m_side, m_side); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const int m_side;
  QVariantAnimation* m_turn;
  QColor m_color;
  double m_angle = 0;
  bool m_hidesWhenStopped = true;
};
