// Free touch tracking on one widget (its parent), the platform's touches began, moved, ended and
// cancelled for a single finger: a mouse press begins, moves with the button held move, the release
// ends, and a lost mouse grab (a popup, a window change) cancels. Positions are in the widget's
// coordinates. Observers see the events before the widget does and never consume them. Main thread.
#pragma once

#include <QObject>
#include <QPointF>

class QWidget;

class TouchTracker : public QObject {
  Q_OBJECT
 public:
  explicit TouchTracker(QWidget* target);

  bool isTracking() const { return m_tracking; }

 signals:
  void touchesBegan(QPointF position);
  void touchesMoved(QPointF position);
  void touchesEnded(QPointF position);
  void touchesCancelled(QPointF lastPosition);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool m_tracking = false;
  QPointF m_last;
};
