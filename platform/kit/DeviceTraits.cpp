/*
 * Keeps the device idiom and safe-area insets as process-wide values set by the host, and derives
 * orientation and a widget's safe rectangle from its top-level window.
 */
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
  // A null widget or a square window counts as portrait.
  if (!window || window->height() >= window->width()) return InterfaceOrientation::Portrait;
  return InterfaceOrientation::Landscape;
}

QMargins DeviceTraits::safeAreaInsets() { return g_safeArea; }
void DeviceTraits::setSafeAreaInsets(const QMargins& insets) { g_safeArea = insets; }

QRect DeviceTraits::safeAreaRect(const QWidget* widget) {
  const QWidget* window = widget->window();
  const QRect safe = window->rect().marginsRemoved(g_safeArea);
  const QRect own(widget->mapTo(window, QPoint(0, 0)), widget->size());
  // Example: a 400x800 window with a 40 px top inset, and a widget at (0,20) of 400x100, intersect
  // to (0,40,400,80); in widget coordinates that is (0,20,400,80).
  return own.intersected(safe).translated(-own.topLeft());
}
