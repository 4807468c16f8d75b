/*
 * Draws twelve spokes turned by an angle that a looping animation advances in whole-spoke steps,
 * repainting at each change. One opacity effect on the widget carries both the instant
 * full-opacity start and the delayed fade, in which a clock timer starts a second animation that
 * feeds setOpacity. Each start or stop call first cancels a pending fade timer and stops a running
 * fade, so the latest call decides the opacity. Painting is skipped while an alert that does not
 * contain the indicator is the top presented screen in its window.
 */
#include "platform/kit/ActivityIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/Presenter.h"

namespace {

// Both the number of spokes drawn and the number of steps per turn: each step is 360 / 12 = 30
// degrees.
constexpr int kSpokes = 12;

// Whether an alert is up over the indicator: the top-most screen presented in its window is an alert
// that does not hold it.
bool underAlert(const QWidget* indicator) {
  const Screen* top = Presenter::topMostPresented(indicator->window());
  // A null top screen or one that is not an AlertView gives false, and so does an alert that
  // contains the indicator itself.
  return qobject_cast<const AlertView*>(top) && !top->isAncestorOf(indicator);
}

}  // namespace

ActivityIndicator::ActivityIndicator(Size size, QWidget* parent)
    : QWidget(parent), m_side(static_cast<int>(size)), m_turn(new QVariantAnimation(this)),
      m_fadeIn(new QVariantAnimation(this)), m_opacity(new QGraphicsOpacityEffect(this)),
      m_color(SystemColors::color(SystemColor::SecondaryLabel)) {
  // The effect starts fully opaque, so startAnimating needs no fade.
  m_opacity->setOpacity(1);
  setGraphicsEffect(m_opacity);
  m_fadeIn->setStartValue(0.0);
  m_fadeIn->setEndValue(1.0);
  connect(m_fadeIn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { setOpacity(value.toDouble()); });
  setFixedSize(m_side, m_side);
  m_turn->setStartValue(0.0);
  m_turn->setEndValue(360.0);
  m_turn->setDuration(kTurnMs);
  // A loop count of -1 keeps turning until stopAnimating stops it.
  m_turn->setLoopCount(-1);
  // Example: an animation value of 75 degrees gives floor(75 / 30) = 2, so m_angle is 60. The
  // drawn angle therefore changes twelve times per turn, about every 83 ms with kTurnMs at 1000,
  // though update runs on every value.
  connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    // Turns in steps of one spoke, as the platform's indicator does.
    m_angle = std::floor(value.toDouble() / (360.0 / kSpokes)) * (360.0 / kSpokes);
    update();
  });
  // Hidden until started, which matches m_hidesWhenStopped defaulting to true.
  setVisible(false);
}

void ActivityIndicator::startAnimatingFadingIn(qint64 delayMs, int fadeMs) {
  m_fadeTimer.cancel();
  m_fadeIn->stop();
  // The spinner turns and is visible but transparent during the delay, so an operation stopped
  // before delayMs never shows.
  setOpacity(0);
  // An indicator that is already turning keeps its angle instead of restarting from zero.
  if (!isAnimating()) {
    m_turn->start();
    setVisible(true);
  }
  m_fadeIn->setDuration(fadeMs);
  m_fadeTimer = Clock::current().after(delayMs, this, [this] { m_fadeIn->start(); });
}

double ActivityIndicator::opacity() const { return m_opacity->opacity(); }

void ActivityIndicator::setOpacity(double opacity) { m_opacity->setOpacity(opacity); }

void ActivityIndicator::startAnimating() {
  m_fadeTimer.cancel();
  m_fadeIn->stop();
  setOpacity(1);
  // An indicator that is already turning only snaps to full opacity.
  if (isAnimating()) return;
  m_turn->start();
  setVisible(true);
}

void ActivityIndicator::stopAnimating() {
  m_fadeTimer.cancel();
  m_fadeIn->stop();
  m_turn->stop();
  // With hidesWhenStopped false, the widget stays shown at its current opacity, frozen at the last
  // angle.
  if (m_hidesWhenStopped) setVisible(false);
}

bool ActivityIndicator::isAnimating() const { return m_turn->state() == QAbstractAnimation::Running; }

void ActivityIndicator::setHidesWhenStopped(bool hides) {
  m_hidesWhenStopped = hides;
  if (hides && !isAnimating()) setVisible(false);
}

void ActivityIndicator::setColor(const QColor& color) {
  m_color = color;
  update();
}

void ActivityIndicator::setBackground(int side, const QColor& colour, double radius) {
  // The background can only enlarge the widget, never shrink it below m_side. The spokes stay
  // centred because painting translates to the widget centre, while their length still comes from
  // m_side.
  setFixedSize(std::max(side, m_side), std::max(side, m_side));
  m_background = colour;
  m_backgroundRadius = radius;
  update();
}

void ActivityIndicator::paintEvent(QPaintEvent*) {
  // An alert says how the work the indicator stands for ended (or asks before it goes on): spokes
  // turning on through its dimmed backdrop would contradict it.
  if (underAlert(this)) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The default transparent background skips the box.
  if (m_background.alpha() > 0) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_background);
    painter.drawRoundedRect(QRectF(rect()), m_backgroundRadius, m_backgroundRadius);
  }
  painter.translate(width() / 2.0, height() / 2.0);
  painter.rotate(m_angle);
  const double radius = m_side / 2.0;
  QPen pen(m_color);
  // Medium (20) gives a pen width of 2.0, Large (37) gives 3.7.
  pen.setWidthF(qMax(2.0, m_side / 10.0));
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < kSpokes; ++i) {
    QColor spoke = m_color;
    // Spoke 0 keeps the colour's full alpha, spoke 6 keeps 0.625 of it, spoke 11 keeps 0.3125.
    // Each spoke is rotated 30 degrees back from the one before, so the fade trails behind the
    // leading spoke.
    spoke.setAlphaF(m_color.alphaF() * (1.0 - 0.75 * i / kSpokes));  // the leading spoke is darkest
    pen.setColor(spoke);
    painter.setPen(pen);
    // Each spoke runs from half to nine tenths of the half-side, which is 5 to 9 px for Medium.
    painter.drawLine(QPointF(0, -radius * 0.5), QPointF(0, -radius * 0.9));
    painter.rotate(-360.0 / kSpokes);
  }
}
