/*
 * Shows a short pill-shaped message over a widget, then slides or fades it away. Toast owns an
 * AppleToastView, which wraps any content widget (TextToastView for a title and an optional
 * subtitle), draws the capsule and its shadow, and works out where the toast rests in its parent.
 * show() parents the view, starts it fully hidden and animates one hidden-progress value down to
 * 0. hide() animates that value back to 1 and then deletes the view. setHiddenProgress turns the
 * value into a scaled, shifted geometry, and the view re-applies it whenever the parent resizes.
 * Frames run on the process-wide clock through Dispatch, and starting a new animation ends the
 * running one.
 */
#include "ui/public/Toast.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <QEasingCurve>

#include <memory>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/Screen.h"
#include "platform/runtime/Dispatch.h"
#include "ui/public/CurrentValues.h"

namespace {

// The hidden state: scaled to 0.9, then moved 100 points in the scaled space (90 on screen).
constexpr double kHiddenScale = 0.9;
constexpr double kHiddenOffset = 100;
// How far the shadow sits below the body; paintEvent also shortens the body by this much so both
// fit inside the widget.
constexpr int kShadowOffset = 4;

}  // namespace

AppleToastView::AppleToastView(QWidget* content) : child(content) {
  setObjectName("toast");
  child->setParent(this);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&Appearance::instance(), &Appearance::changed, this, [this] { applyStyle(); });
}

// Needs a parent already set: without one it only records the owner. The event filter on the
// parent lets its resize events reach eventFilter, and raise() puts the toast above siblings added
// earlier.
void AppleToastView::install(Toast* owner) {
  toast = owner;
  QWidget* superview = parentWidget();
  if (!superview) return;
  superview->installEventFilter(this);
  setGeometry(restingGeometry());
  raise();
  applyStyle();
}

// Width is the content plus horizontal padding, at least minWidth, but capped at the parent width
// minus both edge margins, so a narrow parent wins over minWidth. For example, content 400 wide in
// a 320-wide parent gives 320 - 2*kEdgeMargin. The toast is centred horizontally and, unless its
// direction pins it to the top or bottom safe-area inset, vertically as well.
QRect AppleToastView::restingGeometry() const {
  QWidget* superview = parentWidget();
  if (!superview) return QRect();
  const QSize content = child->sizeHint();
  const int widest = superview->width() - 2 * kEdgeMargin;
  const int width = std::min(std::max(content.width() + 2 * kChildHorizontal, minWidth), widest);
  const int height = std::max(content.height() + 2 * kChildVertical, minHeight);
  const QMargins safe = DeviceTraits::safeAreaInsets();
  int y = (superview->height() - height) / 2;
  if (toast && toast->direction() == Toast::Direction::top) y = safe.top();
  if (toast && toast->direction() == Toast::Direction::bottom) y = superview->height() - safe.bottom() - height;
  return QRect((superview->width() - width) / 2, y, width, height);
}

void AppleToastView::applyStyle() {
  child->setGeometry(rect().adjusted(kChildHorizontal, kChildVertical, -kChildHorizontal, -kChildVertical));
  update();
}

void AppleToastView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The same rect moved down by kShadowOffset becomes the shadow, drawn first so the body covers
  // all of it but its lower strip. A radius of half the height makes both ends full semicircles.
  const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -kShadowOffset);
  const double radius = capsule.height() / 2;
  painter.setBrush(QColor(0, 0, 0, qRound(0.08 * 255)));
  painter.drawRoundedRect(capsule.translated(0, kShadowOffset), radius, radius);
  painter.setBrush(Appearance::instance().isDark() ? darkBackgroundColor : lightBackgroundColor);
  painter.drawRoundedRect(capsule, radius, radius);
}

bool AppleToastView::eventFilter(QObject* watched, QEvent* event) {
  // A parent resize moves the resting geometry, so re-applying the stored progress keeps the toast
  // at the same point of its animation. The base result is returned, so the parent still handles
  // the event.
  if (watched == parentWidget() && event->type() == QEvent::Resize && toast) {
    toast->setHiddenProgress(toast->hiddenProgress());
  }
  return QWidget::eventFilter(watched, event);
}

TextToastView::TextToastView(const QString& title, const QString& subtitle) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* titleLabel = new QLabel(title);
  titleLabel->setObjectName("toastTitle");
  titleLabel->setFont(configuredBoldSystemFont(14));
  titleLabel->setAlignment(Qt::AlignCenter);
  QPalette titlePalette = titleLabel->palette();
  titlePalette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Label));
  titleLabel->setPalette(titlePalette);
  layout->addWidget(titleLabel, 1);
  // Only a null subtitle leaves out the second line; an empty but non-null one still adds an empty
  // label.
  if (!subtitle.isNull()) {
    auto* subtitleLabel = new QLabel(subtitle);
    subtitleLabel->setObjectName("toastSubtitle");
    subtitleLabel->setFont(configuredBoldSystemFont(12));
    subtitleLabel->setAlignment(Qt::AlignCenter);
    QPalette palette = subtitleLabel->palette();
    palette.setColor(QPalette::WindowText, SystemColors::color(SystemColor::Gray));
    subtitleLabel->setPalette(palette);
    layout->addWidget(subtitleLabel, 1);
  }
}

Toast* Toast::text(const QString& title, const QString& subtitle, const ToastConfiguration& config) {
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
  delete m_view.data();
}

// With no view, or no parent to show on, it returns without showing anything and schedules no
// auto-hide. The timer starts only when the show animation ends, so displayTime counts from full
// visibility, for example 2.5 s → 2500 ms; with autoHide off the timer fires and does nothing.
void Toast::show() {
  if (!m_view) return;
  QWidget* superview = m_config.view ? m_config.view : topViewController();
  if (!superview) return;
  m_view->setParent(superview);
  m_view->install(this);
  setHiddenProgress(1);
  m_view->show();
  animate(1, 0, false, [this] {
    m_closeTimer = Dispatch::after(qRound64(m_config.displayTime * 1000), this, [this] {
      if (m_config.autoHide) hide();
    });
  });
}

void Toast::hide(std::function<void()> completion) {
  m_closeTimer.cancel();
  const bool fade = m_direction == Direction::center;
  // Starts from the current progress, so hiding during the show reverses from where the toast is.
  // The new generation stops the show animation, whose done callback, and so the auto-hide timer,
  // then never runs.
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
  const QEasingCurve curve(to < from ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
  // Each call bumps the generation; a frame whose captured generation is out of date returns
  // without touching the view or calling done.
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
    // A zero or negative duration jumps to the end on the first frame. The opacity follows the raw
    // t, not the eased curve.
    const double t = durationMs <= 0 ? 1.0 : std::min(1.0, double(elapsed) / double(durationMs));
    setHiddenProgress(from + (to - from) * curve.valueForProgress(t));
    if (fade && m_fade) m_fade->setOpacity(1.0 - t);
    if (t >= 1.0) {
      done();
      return;
    }
    // Waits at most kFrameMs and never past the end: with a 250 ms duration and 240 ms elapsed,
    // the next frame comes at most 10 ms later.
    schedule(std::min<qint64>(kFrameMs, durationMs - elapsed), self.lock());
  };
  schedule(0, frame);
}
