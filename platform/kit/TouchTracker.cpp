/*
 * Filters the target's mouse events into single-finger touch signals. m_tracking is set by a left
 * press and cleared by the release or a lost grab.
 */
#include "platform/kit/TouchTracker.h"

#include <QMouseEvent>
#include <QWidget>

// Parented to the target, so it lives exactly as long as the target.
TouchTracker::TouchTracker(QWidget* target) : QObject(target) { target->installEventFilter(this); }

bool TouchTracker::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() != Qt::LeftButton) break;
      m_tracking = true;
      m_last = mouse->position();
      emit touchesBegan(m_last);
      break;
    }
    case QEvent::MouseMove:
      // Moves with no press held are ignored.
      if (!m_tracking) break;
      m_last = static_cast<QMouseEvent*>(event)->position();
      emit touchesMoved(m_last);
      break;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      // Releasing another button while tracking does not end the touch.
      if (!m_tracking || mouse->button() != Qt::LeftButton) break;
      m_tracking = false;
      m_last = mouse->position();
      emit touchesEnded(m_last);
      break;
    }
    case QEvent::UngrabMouse:
      if (!m_tracking) break;
      m_tracking = false;
      // UngrabMouse carries no position, so the last known one is reported.
      emit touchesCancelled(m_last);
      break;
    default:
      break;
  }
  // Returns false so the widget still receives every event.
  return false;
}
