/*
 * Turns a target widget's mouse, wheel and native-gesture events into swipe, long-press,
 * double-tap and pinch signals; each recognizer is a child of its target and watches it through an
 * event filter. Only the pinch filter consumes events, and only those it recognizes; the others
 * pass everything on. The free functions send synthetic left-button events straight to a widget,
 * so they drive the same recognizers.
 */
#include "platform/kit/Gestures.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

#include <cmath>

SwipeRecognizer::SwipeRecognizer(QWidget* target) : QObject(target) { target->installEventFilter(this); }

bool SwipeRecognizer::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    m_start = static_cast<QMouseEvent*>(event)->position().toPoint();
    m_tracking = true;
  } else if (event->type() == QEvent::MouseButtonRelease && m_tracking) {
    m_tracking = false;
    const QPoint d = static_cast<QMouseEvent*>(event)->position().toPoint() - m_start;
    // The larger axis decides and a tie picks neither: a drag of (60, -60) emits nothing, while
    // (-80, 30) emits Left.
    if (std::abs(d.x()) >= kMinDistance && std::abs(d.x()) > std::abs(d.y())) {
      emit swiped(d.x() < 0 ? SwipeDirection::Left : SwipeDirection::Right);
    } else if (std::abs(d.y()) >= kMinDistance && std::abs(d.y()) > std::abs(d.x())) {
      emit swiped(d.y() < 0 ? SwipeDirection::Up : SwipeDirection::Down);
    }
  }
  return false;
}

LongPressRecognizer::LongPressRecognizer(QWidget* target) : QObject(target) { target->installEventFilter(this); }

bool LongPressRecognizer::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      m_start = m_last = static_cast<QMouseEvent*>(event)->position().toPoint();
      m_pressed = true;
      m_active = false;
      m_timer.cancel();
      // began reports m_last, the latest move position, not the press point.
      m_timer = Clock::current().after(kDurationMs, this, [this] {
        m_active = true;
        emit began(m_last);
      });
      break;
    case QEvent::MouseMove:
      if (!m_pressed) break;
      m_last = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (m_active) {
        emit moved(m_last);
      } else if ((m_last - m_start).manhattanLength() > kAllowableMovement) {
        m_pressed = false;
        m_timer.cancel();
      }
      break;
    case QEvent::MouseButtonRelease:
      m_timer.cancel();
      if (m_active) emit ended(static_cast<QMouseEvent*>(event)->position().toPoint());
      m_pressed = m_active = false;
      break;
    // Losing the grab before the press began only stops the timer; cancelled is emitted only for
    // an active press.
    case QEvent::UngrabMouse:
      m_timer.cancel();
      if (m_active) emit cancelled();
      m_pressed = m_active = false;
      break;
    default:
      break;
  }
  return false;
}

DoubleTapRecognizer::DoubleTapRecognizer(QWidget* target) : QObject(target) { target->installEventFilter(this); }

bool DoubleTapRecognizer::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    emit doubleTapped(static_cast<QMouseEvent*>(event)->position().toPoint());
  }
  return false;
}

PinchRecognizer::PinchRecognizer(QWidget* target) : QObject(target) { target->installEventFilter(this); }

bool PinchRecognizer::eventFilter(QObject*, QEvent* event) {
  if (event->type() == QEvent::NativeGesture) {
    auto* gesture = static_cast<QNativeGestureEvent*>(event);
    if (gesture->gestureType() == Qt::ZoomNativeGesture) {
      // The native zoom value is a change in scale around zero, so 1 + value makes it a factor:
      // 0.1 gives 1.1.
      emit pinched(1.0 + gesture->value(), gesture->position().toPoint());
      return true;
    }
  } else if (event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (wheel->modifiers() & Qt::ControlModifier) {
      // One notch of 120 units gives 1.1, two give 1.21, one back gives 1/1.1; without Ctrl the
      // wheel event passes on.
      emit pinched(std::pow(kWheelStep, wheel->angleDelta().y() / 120.0), wheel->position().toPoint());
      return true;
    }
  }
  return false;
}

namespace {

void sendLeftButton(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
  if (!widget) return;
  QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

}  // namespace

void sendPressAndMove(QWidget* widget, QPoint from, QPoint to, int steps) {
  // The QPointer turns null if a handler deletes the widget mid-drag, and sendLeftButton then
  // sends nothing more.
  QPointer<QWidget> target(widget);
  sendLeftButton(target, QEvent::MouseButtonPress, from, Qt::LeftButton);
  for (int i = 1; i <= steps; ++i) {
    // From (0,0) to (100,0) in 5 steps moves through x 20, 40, 60, 80, 100, multiplying before the
    // integer division; with 0 steps only the press is sent.
    sendLeftButton(target, QEvent::MouseMove, from + (to - from) * i / steps, Qt::LeftButton);
  }
}

void sendRelease(QWidget* widget, QPoint at) { sendLeftButton(widget, QEvent::MouseButtonRelease, at, Qt::NoButton); }

void sendDrag(QWidget* widget, QPoint from, QPoint to, int steps) {
  QPointer<QWidget> target(widget);
  sendPressAndMove(target, from, to, steps);
  sendRelease(target, to);
}

void sendSwipe(QWidget* widget, SwipeDirection direction) {
  // On a 300-wide widget dx is 100, so a Left swipe covers 200 points from right of centre to left
  // of it, well past kMinDistance.
  const QPoint c = widget->rect().center();
  const QPoint dx(widget->width() / 3, 0);
  const QPoint dy(0, widget->height() / 3);
  constexpr int kSteps = 5;
  switch (direction) {
    case SwipeDirection::Left: sendDrag(widget, c + dx, c - dx, kSteps); break;
    case SwipeDirection::Right: sendDrag(widget, c - dx, c + dx, kSteps); break;
    case SwipeDirection::Up: sendDrag(widget, c + dy, c - dy, kSteps); break;
    case SwipeDirection::Down: sendDrag(widget, c - dy, c + dy, kSteps); break;
  }
}
