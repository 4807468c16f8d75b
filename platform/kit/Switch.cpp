/*
 * Paints a checkable button as a pill-shaped track with a round thumb at a fixed 51 x 31.
 * QAbstractButton handles clicking and toggling.
 */
#include "platform/kit/Switch.h"

#include <QPainter>

#include "platform/kit/Appearance.h"

namespace {

constexpr int kThumbInset = 2;

}  // namespace

Switch::Switch(QWidget* parent) : QAbstractButton(parent), m_onTint(52, 199, 89), m_thumbTint(Qt::white) {
  setCheckable(true);
  // The fixed size makes rect() match the kWidth and kHeight used in painting.
  setFixedSize(kWidth, kHeight);
}

void Switch::setOnTintColor(const QColor& color) {
  m_onTint = color;
  update();
}

void Switch::setThumbTintColor(const QColor& color) {
  m_thumbTint = color;
  update();
}

void Switch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  // The off colour is read from SystemColors at each paint.
  painter.setBrush(isChecked() ? m_onTint : SystemColors::color(SystemColor::Fill));
  painter.drawRoundedRect(rect(), kHeight / 2.0, kHeight / 2.0);
  const int thumb = kHeight - 2 * kThumbInset;
  // The thumb is 31 - 4 = 27 wide. Checked puts it at x = 51 - 2 - 27 = 22; unchecked puts it at
  // 2.
  const int x = isChecked() ? kWidth - kThumbInset - thumb : kThumbInset;
  painter.setBrush(m_thumbTint);
  painter.drawEllipse(QRect(x, kThumbInset, thumb, thumb));
}
