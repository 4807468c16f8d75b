/*
 * Shows a view as a toast over a screen and moves it between its resting place and a hidden state
 * by a single progress value. show parents the view, puts it in the hidden state and animates to
 * 0, then arms the close timer; hide animates back to 1, fading centred toasts, and deletes the
 * view. Each animation is a chain of timed frames on the process-wide clock, and a generation
 * counter lets a newer animation silently end an older one.
 */
#include "ui/shared/Toast.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>

#include <memory>

#include "platform/kit/Presenter.h"
#include "platform/kit/Screen.h"
#include "platform/runtime/Dispatch.h"
#include "ui/shared/TextToastView.h"

namespace {

// The hidden state: scaled to 0.9, then moved 100 points in the scaled space (90 on screen).
constexpr double kHiddenScale = 0.9;
constexpr double kHiddenOffset = 100;

}  // namespace

Toast* Toast::text(const QString& title, const QString& subtitle, const ToastConfiguration& config) {
  // The caller owns the returned Toast; nothing is shown until show is called.
  return new Toast(new AppleToastView(new TextToastView(title, subtitle)), config);
}

QWidget* Toast::topViewController() {
  QWidget* window = Presenter::keyWindow();
  if (!window) return nullptr;
  return Presenter::topMostPresented(window);
}

Toast::Toast(AppleToastView* view, const ToastConfiguration& config)
    : m_view(view), m_config(config), m_direction(config.direction) {}

Toast::~Toast() {
  m_closeTimer.cancel();
  // The view goes with the Toast even if it is still on screen.
  delete m_view.data();
}

void Toast::show() {
  if (!m_view) return;
  QWidget* superview = m_config.view ? m_config.view : topViewController();
  if (!superview) return;
  m_view->setParent(superview);
  m_view->install(this);
  // Set before the view appears, so its first paint is already in the hidden state.
  setHiddenProgress(1);
  m_view->show();
  animate(1, 0, false, [this] {
    // The close timer starts only once the show animation has finished; a hide during that
    // animation prevents it from ever starting.
    m_closeTimer = Dispatch::after(qRound64(m_config.displayTime * 1000), this, [this] {
      if (m_config.autoHide) hide();
    });
  });
}

void Toast::hide(std::function<void()> completion) {
  // Cancelled first, so a pending auto-hide cannot run a second hide after this one.
  m_closeTimer.cancel();
  const bool fade = m_direction == Direction::center;
  // Starts from the current progress, so hiding in the middle of a show reverses from where the
  // view is.
  animate(m_hiddenProgress, 1, fade, [this, completion = std::move(completion)] {
    if (m_view) m_view->deleteLater();
    if (completion) completion();
  });
}

double Toast::opacity() const { return m_fade ? m_fade->opacity() : 1.0; }

void Toast::setHiddenProgress(double progress) {
  m_hiddenProgress = progress;
  if (!m_view || !m_view->parentWidget()) return;
  const QRect rest = m_view->restingGeometry();
  const double scale = 1 - (1 - kHiddenScale) * progress;
  double offset = 0;
  // Example, top toast at progress 0.5: scale 0.95 and the centre moves up 45; at 1 the scale is
  // 0.9 and the offset is 90.
  if (m_direction == Direction::top) offset = -kHiddenOffset * kHiddenScale * progress;
  if (m_direction == Direction::bottom) offset = kHiddenOffset * kHiddenScale * progress;
  const QSizeF size = QSizeF(rest.size()) * scale;
  const QPointF centre = QRectF(rest).center() + QPointF(0, offset);
  m_view->setGeometry(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size).toRect());
}

void Toast::animate(double from, double to, bool fade, std::function<void()> done) {
  if (fade && m_view && !m_fade) {
    m_fade = new QGraphicsOpacityEffect(m_view);
    m_fade->setOpacity(1);
    m_view->setGraphicsEffect(m_fade);
  }
  const qint64 startMs = Clock::current().nowMs();
  const qint64 durationMs = qRound64(m_config.animationTime * 1000);
  // Showing (decreasing progress) eases out, hiding eases in.
  const QEasingCurve curve(to < from ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  // Frames check this number, so starting another animation stops this one and skips its done
  // callback.
  const int generation = ++m_animationGeneration;
  // Frames on the process-wide clock, so that tests see exact times; a newer animation ends this one.
  auto frame = std::make_shared<std::function<void()>>();
  auto schedule = [this](qint64 ms, const std::shared_ptr<std::function<void()>>& next) {
    Dispatch::after(ms, this, [next] { (*next)(); });
  };
  *frame = [this, from, to, fade, startMs, durationMs, curve, generation, schedule,
            self = std::weak_ptr<std::function<void()>>(frame), done = std::move(done)] {
    if (generation != m_animationGeneration) return;
    const qint64 elapsed = Clock::current().nowMs() - startMs;
    const double t = durationMs <= 0 ? 1.0 : std::min(1.0, double(elapsed) / double(durationMs));
    setHiddenProgress(from + (to - from) * curve.valueForProgress(t));
    if (fade && m_fade) m_fade->setOpacity(1.0 - t);
    if (t >= 1.0) {
      done();
      return;
    }
    // Waits at most one frame, but never past the end: with 200 ms and 190 elapsed, the last frame
    // comes 10 ms later.
    schedule(std::min<qint64>(kFrameMs, durationMs - elapsed), self.lock());
  };
  schedule(0, frame);
}
