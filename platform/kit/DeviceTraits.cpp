#include "platform/kit/DeviceTraits.h"

#include <QWidget>

namespace {

DeviceIdiom g_idiom = DeviceIdiom::Phone;
QMargins g_safeArea;

}  // namespace

DeviceIdiom DeviceTraits::idiom() { return g_idiom; }
void DeviceTraits::setIdiom(DeviceIdiom idiom) { g_idiom = idiom; }

InterfaceOrientation DeviceTraits::orientation(const QWidget* widget) {
  const QWidget* window = widget ? widget->window() : nullptr;
  if (!window || window->height() >= window->width()) return InterfaceOrientation::Portrait;
  return InterfaceOrientation::Landscape;
}

QMargins DeviceTraits::safeAreaInsets() { return g_safeArea; }
void DeviceTraits::setSafeAreaInsets(const QMargins& insets) { g_safeArea = insets; }

QMargins DeviceTraits::safeAreaInsets(const QWidget* widget) {
  const QWidget* window = widget->window();
  const QRect safe = window->rect().marginsRemoved(g_safeArea);
  const QRect inWindow(widget->mapTo(window, QPoint(0, 0)), widget->size());
  return QMargins(qMax(0, safe.left() - inWindow.left()), qMax(0, safe.top() - inWindow.top()),
                  qMax(0, inWindow.right() - safe.right()), qMax(0, inWindow.bottom() - safe.bottom()));
}
