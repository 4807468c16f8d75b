// A round magnifying glass with a cross-hair: draws viewToMagnify enlarged 2.5 times around the touch
// point, so the finger does not hide the spot it places. It follows the touch, sits beside it towards
// the middle of the view, or docks in the top-left or top-right corner and changes corners when the
// finger comes near. Its owner sets the touch point, shouldDisplay and asks for a redraw. Transparent
// for the mouse. Main thread only.
#pragma once

#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <optional>

class Magnifier : public QWidget {
  Q_OBJECT
 public:
  enum class magnifierPosition : int64_t { followTouch = 0, fixed = 1, docked = 2, towardsCenter = 3 };
  enum class magnifierDockPosition : int64_t { topLeft = 0, topRight = 1 };
  // The case of raw, or nothing.
  static std::optional<magnifierPosition> positionFromRaw(int64_t raw);
  static std::optional<magnifierDockPosition> dockPositionFromRaw(int64_t raw);

  Magnifier();

  QPointF touchPointOffset{0, 0};
  double touchPaddingForMagMovement = 32;
  double scale = 2.5;
  double _radius = 0;
  double magPadding = 8;
  double padding = 0;
  bool shouldDisplay = false;
  bool scaleAtTouchPoint = true;
  bool isDrawing = false;
  bool needsDraw = false;
  magnifierPosition magPosition = magnifierPosition::docked;
  magnifierDockPosition dockPosition = magnifierDockPosition::topLeft;
  QPointer<QWidget> viewToMagnify;
  QPainterPath crossPath;

  QPointF touchPoint() const { return _touchPoint; }
  // Stores p and moves the glass for the position mode.
  void setTouchPoint(QPointF p);
  // The base frame, then the cross-hair and radius follow it.
  void setFrame(const QRect& frame);
  QPointF centre() const { return m_centre; }
  // 0 while hidden, 1 while shown.
  double alpha() const { return m_alpha; }
  // The draw pass; painter may be null (no graphics context): the glass then only shows or hides and
  // switches its dock.
  void draw(QPainter* painter);
  void setNeedsDisplay() { update(); }
  void layoutCross();
  void toggleDockIfCovered();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void setCentre(QPointF centre);

  QPointF _touchPoint{0, 0};
  QPointF m_centre;
  double m_alpha = 1;
};
