/*
 * Draws a rounded capsule with a soft drop shadow behind a content widget and positions the
 * capsule inside the widget's parent. The constructor adopts the content as a child. install
 * records the toast, watches the parent for events and places the view at restingGeometry, which
 * centres it horizontally and picks the vertical position from the toast's direction. applyStyle
 * lays the content inside the capsule's padding, and it runs again on every appearance change.
 * When the parent resizes, the event filter sets the toast's hidden progress to its current value
 * again.
 */
#include "ui/shared/AppleToastView.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "ui/shared/Toast.h"

namespace {
// The shadow is drawn this many pixels below the capsule. The capsule is shortened by the same
// amount, so the shadow stays inside the widget's rect.
constexpr int kToastShadowOffset = 4;
}  // namespace

AppleToastView::AppleToastView(QWidget* content) : child(content) {
  setObjectName("toast");
  child->setParent(this);
  setAttribute(Qt::WA_TranslucentBackground);
  connect(&Appearance::instance(), &Appearance::changed, this, [this] { applyStyle(); });
}

void AppleToastView::install(Toast* owner) {
  toast = owner;
  QWidget* superview = parentWidget();
  // Without a parent there is nothing to watch or measure, so the view stays unplaced, though the
  // toast is already recorded.
  if (!superview) return;
  superview->installEventFilter(this);
  setGeometry(restingGeometry());
  raise();
  applyStyle();
}

QRect AppleToastView::restingGeometry() const {
  QWidget* superview = parentWidget();
  if (!superview) return QRect();
  const QSize content = child->sizeHint();
  const int widest = superview->width() - 2 * kEdgeMargin;
  // The width is clamped to the parent's width last, so on a narrow parent it can fall below
  // minWidth. Example: content 80 wide gives 80 + 50 = 130, which is raised to 150; in a 300-wide
  // parent the limit is 280, so the result is 150.
  const int width = std::min(std::max(content.width() + 2 * kChildHorizontal, minWidth), widest);
  const int height = std::max(content.height() + 2 * kChildVertical, minHeight);
  const QMargins safe = DeviceTraits::safeAreaInsets();
  // This vertical centre applies when there is no toast or its direction is neither top nor
  // bottom.
  int y = (superview->height() - height) / 2;
  if (toast && toast->direction() == Toast::Direction::top) y = safe.top();
  if (toast && toast->direction() == Toast::Direction::bottom) y = superview->height() - safe.bottom() - height;
  return QRect((superview->width() - width) / 2, y, width, height);
}

void AppleToastView::applyStyle() {
  // The content gets the whole widget less 25 on the left and right and 10 on the top and bottom.
  child->setGeometry(rect().adjusted(kChildHorizontal, kChildVertical, -kChildHorizontal, -kChildVertical));
  update();
}

void AppleToastView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  const QRectF capsule = QRectF(rect()).adjusted(0, 0, 0, -kToastShadowOffset);
  // Half the height as radius makes the ends fully round.
  const double radius = capsule.height() / 2;
  painter.setBrush(QColor(0, 0, 0, qRound(0.08 * 255)));
  painter.drawRoundedRect(capsule.translated(0, kToastShadowOffset), radius, radius);
  painter.setBrush(Appearance::instance().isDark() ? darkBackgroundColor : lightBackgroundColor);
  painter.drawRoundedRect(capsule, radius, radius);
}

bool AppleToastView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize && toast) {
    toast->setHiddenProgress(toast->hiddenProgress());
  }
  // The event is never consumed here, so the parent still handles its resize.
  return QWidget::eventFilter(watched, event);
}
