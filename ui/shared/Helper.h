// Small operations every screen uses: images by name (the library's first, then the host's), the
// warning for a host icon larger than 44 x 44 points, the key window, the image-title spacing of a
// button, the screen that owns a widget, and a step that runs only when an interactive transition
// was not cancelled. Main thread.
#pragma once

#include <QMarginsF>
#include <QString>

#include <functional>

#include "platform/kit/Image.h"

class QObject;
class QWidget;
class Screen;
struct TransitionContext;

class Helper {
 public:
  // Largest icon shown without a warning, in points.
  static constexpr int kMaxIconSize = 44;

  // The library's image of that name, else the host's, else a null image.
  static Image image(const QString& name);
  // The library's image in template rendering; every name passed here ships with the library, so a
  // missing one is traced and gives a null image.
  static Image templateImage(const QString& name);
  // The library's image, else the host's, in template rendering; null when neither has it.
  static Image templateImageWithFallback(const QString& name);
  // Writes a warning to the trace (level 11) when the image is wider or taller than 44 points.
  static void warnIconSize(const Image& image, const QString& name);

  // Edge insets (left, top, right, bottom) that space a button's image and title by spacing points.
  struct ImageTitleInsets {
    QMarginsF image;
    QMarginsF title;
  };
  static ImageTitleInsets imageTitleSpacing(double spacing, Qt::LayoutDirection direction);
};

// The key window: the active window, else the first visible top-level window; null when there is none.
QWidget* activeKeyWindow();
// The nearest screen among object's ancestors (not object itself), or null when there is none.
Screen* parentViewController(const QObject* object);
// Runs action unless the transition's interaction was cancelled.
void runUnlessCancelled(const TransitionContext& context, const std::function<void()>& action);
