// Device values the screens ask about: the idiom (phone unless the host or a test sets pad), the
// orientation (from a window's aspect: a desktop has no device orientation) and the safe-area insets
// (zero on a desktop; settable to a phone's 47 / 34 for screenshots). Main thread only.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

enum class DeviceIdiom { Phone, Pad };
enum class InterfaceOrientation { Portrait, Landscape };

class DeviceTraits {
 public:
  static DeviceIdiom idiom();
  static void setIdiom(DeviceIdiom idiom);
  static bool isPad() { return idiom() == DeviceIdiom::Pad; }

  // Portrait when the widget's window is at least as tall as it is wide.
  static InterfaceOrientation orientation(const QWidget* widget);

  static QMargins safeAreaInsets();
  // The part of widget's rectangle inside its window's safe area, in widget coordinates (a screen
  // below a navigation bar starts below the top inset already).
  static QRect safeAreaRect(const QWidget* widget);
  static void setSafeAreaInsets(const QMargins& insets);
};
