// The capsule around a toast's content, placed in its superview by the toast's direction. Main thread only.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

class Toast;

// The capsule around a toast's content.
class AppleToastView : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kEdgeMargin = 10;
  static constexpr int kChildVertical = 10;
  static constexpr int kChildHorizontal = 25;

  explicit AppleToastView(QWidget* child);

  // Places the view in its parent for toast's direction; nothing without a parent.
  void install(Toast* toast);
  // The placement without the transform of a hidden toast.
  QRect restingGeometry() const;

  const int minHeight = 58;
  const int minWidth = 150;
  const QColor darkBackgroundColor = QColor::fromRgbF(0.13f, 0.13f, 0.13f);
  const QColor lightBackgroundColor = QColor::fromRgbF(0.99f, 0.99f, 0.99f);
  QWidget* const child;
  QPointer<Toast> toast;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void applyStyle();
};
