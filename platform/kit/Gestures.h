// Gesture helpers over mouse and native gesture events, each attached to one widget (its parent):
// swipe (a mostly horizontal or vertical drag of at least kMinDistance), long press (held still for
// kDurationMs on the process-wide clock), double tap, and pinch (native zoom gestures and Ctrl+wheel).
// Main thread only.
#pragma once

#include <QObject>
#include <QPoint>

#include "platform/runtime/Clock.h"

class QWidget;

enum class SwipeDirection { Left, Right, Up, Down };

class SwipeRecognizer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMinDistance = 50;
  explicit SwipeRecognizer(QWidget* target);
 signals:
  void swiped(SwipeDirection direction);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPoint m_start;
  bool m_tracking = false;
};

class LongPressRecognizer : public QObject {
  Q_OBJECT
 public:
  static constexpr int kDurationMs = 500;
  // A finger that moves further than this is no long press.
  static constexpr int kAllowableMovement = 10;
  explicit LongPressRecognizer(QWidget* target);
 signals:
  void began(QPoint position);
  void moved(QPoint position);
  void ended(QPoint position);
  // The press was taken away (the widget lost the mouse grab) after it began.
  void cancelled();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPoint m_start;
  QPoint m_last;
  bool m_pressed = false;
  bool m_active = false;
  TimerHandle m_timer;
};

class DoubleTapRecognizer : public QObject {
  Q_OBJECT
 public:
  explicit DoubleTapRecognizer(QWidget* target);
 signals:
  void doubleTapped(QPoint position);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

class PinchRecognizer : public QObject {
  Q_OBJECT
 public:
  // Scale change of one wheel notch (120 units) with Ctrl held.
  static constexpr double kWheelStep = 1.1;
  explicit PinchRecognizer(QWidget* target);
 signals:
  // factor > 1 zooms in; centre in the target's coordinates.
  void pinched(double factor, QPoint centre);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Synthetic input for scripted runs and tests. A left-button drag from one point to the other (widget
// coordinates) through steps moves; the widget may go away on the way. It is a press and moves, with the
// button held until the release. A swipe is such a drag across the middle two thirds of the widget, in
// five steps.
void sendDrag(QWidget* widget, QPoint from, QPoint to, int steps);
void sendPressAndMove(QWidget* widget, QPoint from, QPoint to, int steps);
void sendRelease(QWidget* widget, QPoint at);
void sendSwipe(QWidget* widget, SwipeDirection direction);
