// A spinning activity indicator: twelve spokes turning once a second while animating, on Qt's
// animation timer (the manual clock in tests). Hidden while stopped unless told otherwise; not drawn
// while an alert is up over it. Main thread.
#pragma once

#include <QColor>
#include <QWidget>

#include "platform/runtime/Clock.h"

class QGraphicsOpacityEffect;
class QVariantAnimation;

class ActivityIndicator : public QWidget {
  Q_OBJECT
 public:
  enum class Size { Medium = 20, Large = 37 };
  static constexpr int kTurnMs = 1000;
  // The screens' delay and fade of the delayed indicator.
  static constexpr qint64 kFadeInDelayMs = 400;
  static constexpr int kFadeInMs = 300;

  explicit ActivityIndicator(Size size = Size::Medium, QWidget* parent = nullptr);

  void startAnimating();
  // The screens' delayed indicator: turning at once but transparent, fading in over fadeMs once delayMs
  // have passed on the clock, so a short operation shows nothing. stopAnimating cancels the fade.
  void startAnimatingFadingIn(qint64 delayMs, int fadeMs);
  void stopAnimating();
  // 0 (transparent) to 1.
  double opacity() const;
  bool isAnimating() const;
  bool hidesWhenStopped() const { return m_hidesWhenStopped; }
  void setHidesWhenStopped(bool hides);
  void setColor(const QColor& color);
  // A box of side x side behind the spokes, filled with colour and rounded by radius (the page views'
  // indicator over an image).
  void setBackground(int side, const QColor& colour, double radius);
  // The leading spoke's angle in degrees.
  double angle() const { return m_angle; }
  QSize sizeHint() const override { return QSize(m_side, m_side); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const int m_side;
  void setOpacity(double opacity);

  QVariantAnimation* m_turn;
  QVariantAnimation* m_fadeIn;
  QGraphicsOpacityEffect* m_opacity;
  TimerHandle m_fadeTimer;
  QColor m_color;
  QColor m_background = Qt::transparent;
  double m_backgroundRadius = 0;
  double m_angle = 0;
  bool m_hidesWhenStopped = true;
};
