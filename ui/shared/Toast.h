// Toasts: a short text in a capsule that slides in from the top or bottom, or pops up in the centre,
// stays for its display time and leaves by itself. The caller holds the Toast; its view goes with it.
// Animations and the display time run on the process-wide clock. Main thread only.
#pragma once

#include <QColor>
#include <QGraphicsOpacityEffect>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

#include "platform/runtime/Clock.h"

#include "ui/shared/AppleToastView.h"

struct ToastConfiguration {
  enum class Direction : uint8_t { top = 0, bottom = 1, center = 2 };

  Direction direction = Direction::center;
  bool autoHide = true;
  double displayTime = 3.5;    // seconds
  double animationTime = 0.2;  // seconds
  QWidget* view = nullptr;     // receives the toast; null: the top-most presented screen
};

class Toast : public QObject {
  Q_OBJECT
 public:
  using Direction = ToastConfiguration::Direction;
  static constexpr qint64 kFrameMs = 16;

  // A text toast, not yet shown.
  static Toast* text(const QString& title, const QString& subtitle, const ToastConfiguration& config);
  // The top-most screen presented above the key window's root; null when nothing is presented (the
  // host's own window never receives a toast).
  static QWidget* topViewController();

  Toast(AppleToastView* view, const ToastConfiguration& config);
  ~Toast() override;

  // Adds the view (to config.view, else the top-most presented screen), animates it in and, once in,
  // starts the close timer: with autoHide the toast hides when it fires. With neither, nothing is shown.
  void show();
  // Animates the toast out (a centred toast also fades), removes its view, then runs completion.
  void hide(std::function<void()> completion = {});

  AppleToastView* view() const { return m_view; }
  const ToastConfiguration& config() const { return m_config; }
  Direction direction() const { return m_direction; }
  // How far the view is from its resting place: 0 at rest, 1 in the hidden state of its direction.
  double hiddenProgress() const { return m_hiddenProgress; }
  double opacity() const;

 private:
  friend class AppleToastView;  // follows a resize of the superview

  void setHiddenProgress(double progress);
  void animate(double from, double to, bool fade, std::function<void()> done);

  TimerHandle m_closeTimer;
  QPointer<AppleToastView> m_view;
  const ToastConfiguration m_config;
  const Direction m_direction;
  double m_hiddenProgress = 1;
  QPointer<QGraphicsOpacityEffect> m_fade;  // owned by the view
  int m_animationGeneration = 0;
};
