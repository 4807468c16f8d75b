/*
 * Lookup and layout helpers shared by the screens: image lookups try the library bundle before the
 * host's, traces go to the core through CoreApi, and the free functions walk the QObject parent
 * chain or gate a transition step.
 */
#include "ui/shared/Helper.h"

#include <QObject>

#include <cmath>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/Screen.h"
#include "platform/kit/TransitionCoordinator.h"
#include "ui/shared/Bundle.h"

namespace {

// Trace levels passed to libWriteTrace: 3 for a missing library image, 11 for an oversized icon.
constexpr int kTraceLevelError = 3;
constexpr int kTraceLevelWarning = 11;

}  // namespace

Image Helper::image(const QString& name) {
  Image found = Bundle::libraryImage(name);
  return found.isNull() ? Bundle::hostImage(name) : found;
}

Image Helper::templateImage(const QString& name) {
  Image found = Bundle::libraryImage(name);
  if (found.isNull()) {
    CoreApi::current().libWriteTrace(kTraceLevelError, "Helper templateImage() no image " + name.toStdString());
    return found;
  }
  return found.withTemplateRendering();
}

Image Helper::templateImageWithFallback(const QString& name) {
  Image found = image(name);
  return found.isNull() ? found : found.withTemplateRendering();
}

void Helper::warnIconSize(const Image& image, const QString& name) {
  const QSizeF size = image.pointSize();
  if (size.width() <= kMaxIconSize && size.height() <= kMaxIconSize) return;
  const QString max = QString::number(kMaxIconSize);
  // Sizes are truncated, not rounded: a 50.7 x 30 pt icon is reported as 50x30.
  const QString text = "Icon " + name + " is " + QString::number(static_cast<long long>(std::trunc(size.width()))) +
                       "x" + QString::number(static_cast<long long>(std::trunc(size.height()))) +
                       " pt and is shown in this size, max. " + max + "x" + max + " pt is recommended.";
  CoreApi::current().libWriteTrace(kTraceLevelWarning, text.toStdString());
}

Helper::ImageTitleInsets Helper::imageTitleSpacing(double spacing, Qt::LayoutDirection direction) {
  // Image and title each move by half the spacing in opposite directions, so spacing 8 puts them 8
  // points apart; right to left swaps the signs.
  const double h = spacing / 2;
  // QMarginsF is (left, top, right, bottom).
  if (direction == Qt::RightToLeft) return {QMarginsF(h, 0, -h, 0), QMarginsF(-h, 0, h, 0)};
  return {QMarginsF(-h, 0, h, 0), QMarginsF(h, 0, -h, 0)};
}

QWidget* activeKeyWindow() { return Presenter::keyWindow(); }

Screen* parentViewController(const QObject* object) {
  // The walk starts at the parent, so object itself is never returned even when it is a Screen; a
  // null object gives null.
  for (QObject* next = object ? object->parent() : nullptr; next; next = next->parent()) {
    if (auto* screen = qobject_cast<Screen*>(next)) return screen;
  }
  return nullptr;
}

void runUnlessCancelled(const TransitionContext& context, const std::function<void()>& action) {
  if (!context.isCancelled()) action();
}
