/*
 * Presents a screen as an overlay child of the presenter's window and dismisses it again, keeping
 * the link both ways: a presenting Screen stores it in its own field, a host widget in a named
 * PresentationSlot child. present and dismiss run the will-calls at once and the did-calls plus
 * the completion in a closure, run at once or after kTransitionMs on the clock. A full-screen
 * presentation also runs the opposite calls on the presenter's appearanceTarget. An OverlayTracker
 * per window refits overlays on resize, and topMostPresented relies on child order to find the
 * newest overlay.
 */
#include "platform/kit/Presenter.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

#include "platform/kit/Screen.h"
#include "platform/runtime/Clock.h"

namespace {

// Holds what a plain widget (a host window) presents; screens keep it in their own field.
class PresentationSlot : public QObject {
 public:
  explicit PresentationSlot(QObject* owner) : QObject(owner) { setObjectName(kName); }
  static constexpr const char* kName = "velunoraPresentationSlot";
  QPointer<Screen> presented;
};

// Keeps a window's overlays over what they cover when the window is resized.
class OverlayTracker : public QObject {
 public:
  // As a child of the window it is deleted with the window, which removes the filter.
  explicit OverlayTracker(QWidget* window) : QObject(window) { setObjectName(kName); window->installEventFilter(this); }
  static constexpr const char* kName = "velunoraOverlayTracker";

  static void install(QWidget* window) {
    // The named direct-child lookup keeps repeated presentations from stacking a second filter on
    // one window.
    if (!window->findChild<OverlayTracker*>(kName, Qt::FindDirectChildrenOnly)) new OverlayTracker(window);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Any style but OverCurrentContext, or a missing presenter, covers the whole window;
// over-current-context maps the presenter's top-left into window coordinates and takes its size.
// An unparented screen gets an empty rect.
QRect overlayRect(const Screen* screen) {
  const QWidget* window = screen->parentWidget();
  const QWidget* presenter = screen->presentingWidget();
  if (!window) return QRect();
  if (screen->modalPresentationStyle() != PresentationStyle::OverCurrentContext || !presenter) return window->rect();
  return QRect(presenter->mapTo(window, QPoint(0, 0)), presenter->size());
}

bool OverlayTracker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize) {
    for (Screen* overlay : static_cast<QWidget*>(watched)->findChildren<Screen*>(Qt::FindDirectChildrenOnly)) {
      // Only Screen children with a presenting widget are treated as overlays; other Screen
      // children are left where they are.
      if (overlay->presentingWidget()) overlay->setGeometry(overlayRect(overlay));
    }
  }
  // Returning false lets the resize still reach the window itself.
  return false;
}

// The screen whose appearance a full-screen presentation over presenter changes: its outermost
// screen, stopping at an overlay (a presented screen) or the window. Null for a plain host widget.
Screen* appearanceTarget(QWidget* presenter) {
  Screen* target = nullptr;
  // A screen inside a NavigationContainer, for example, yields the container, which forwards
  // appearance to its top screen.
  for (QWidget* w = presenter; w; w = w->parentWidget()) {
    if (auto* screen = qobject_cast<Screen*>(w)) {
      target = screen;
      // A presented screen is the top of its own context, so the walk ends there instead of
      // reaching the content beneath.
      if (screen->presentingWidget()) break;
    }
    if (w->isWindow()) break;
  }
  return target;
}

}  // namespace

Screen* Presenter::presentedOver(const QWidget* widget) {
  if (!widget) return nullptr;
  if (auto* screen = qobject_cast<const Screen*>(widget)) return screen->presentedScreen();
  // A host widget with no slot child has never presented anything.
  auto* slot = widget->findChild<PresentationSlot*>(PresentationSlot::kName, Qt::FindDirectChildrenOnly);
  return slot ? slot->presented.data() : nullptr;
}

namespace {

void setPresentedOver(QWidget* presenter, Screen* presented) {
  auto* slot = presenter->findChild<PresentationSlot*>(PresentationSlot::kName, Qt::FindDirectChildrenOnly);
  // The slot is made on first use and kept; clearing stores null instead of deleting it.
  if (!slot) slot = new PresentationSlot(presenter);
  slot->presented = presented;
}

}  // namespace

bool Presenter::present(QWidget* presenter, Screen* screen, bool animated, std::function<void()> completion) {
  if (!presenter || !screen || screen->m_presenting || presentedOver(presenter)) return false;
  QWidget* window = presenter->window();
  Screen* target = appearanceTarget(presenter);
  const bool covers = screen->modalPresentationStyle() == PresentationStyle::FullScreen;

  screen->m_presenting = presenter;
  if (auto* presentingScreen = qobject_cast<Screen*>(presenter)) {
    presentingScreen->m_presented = screen;
  } else {
    setPresentedOver(presenter, screen);
  }
  // Parenting to the window, not the presenter, puts the overlay above all the window's content;
  // overlayRect then limits it for over-context.
  screen->setParent(window);
  OverlayTracker::install(window);
  screen->setGeometry(overlayRect(screen));
  // Loading before the will-calls gives viewDidLoad first, as the header's order requires.
  screen->loadViewIfNeeded();
  if (covers && target) ScreenLifecycle::willDisappear(target, animated);
  ScreenLifecycle::willAppear(screen, animated);
  screen->show();
  screen->raise();

  // QPointers let a screen or target deleted during the animation be skipped instead of touched.
  auto finish = [animated, covers, target = QPointer<Screen>(target), screen = QPointer<Screen>(screen),
                 completion = std::move(completion)] {
    if (covers && target) ScreenLifecycle::didDisappear(target, animated);
    if (screen) ScreenLifecycle::didAppear(screen, animated);
    if (completion) completion();
  };
  if (animated) {
    Clock::current().after(kTransitionMs, screen, std::move(finish));
  } else {
    finish();
  }
  return true;
}

void Presenter::dismiss(Screen* screen, bool animated, std::function<void()> completion) {
  if (!screen || !screen->m_presenting || screen->m_beingDismissed) return;
  // Nested presentations unwind from the top: the screen this one presents goes unanimated and
  // without completion before this one's own will-calls.
  if (screen->m_presented) dismiss(screen->m_presented, false);  // what it presents goes first, at once
  QWidget* presenter = screen->m_presenting;
  Screen* target = appearanceTarget(presenter);
  const bool covers = screen->modalPresentationStyle() == PresentationStyle::FullScreen;
  // The flag rejects a second dismiss while the animation runs and excludes the screen from
  // topMostPresented.
  screen->m_beingDismissed = true;
  ScreenLifecycle::willDisappear(screen, animated);
  if (covers && target) ScreenLifecycle::willAppear(target, animated);

  auto finish = [animated, covers, target = QPointer<Screen>(target), presenter = QPointer<QWidget>(presenter),
                 screen, completion = std::move(completion)] {
    screen->hide();
    ScreenLifecycle::didDisappear(screen, animated);
    if (covers && target) ScreenLifecycle::didAppear(target, animated);
    // Only a presenter still alive has its link cleared.
    if (presenter) {
      if (auto* presentingScreen = qobject_cast<Screen*>(presenter.data())) {
        presentingScreen->m_presented = nullptr;
      } else {
        setPresentedOver(presenter, nullptr);
      }
    }
    screen->m_presenting = nullptr;
    // Deferred deletion keeps the screen alive for the completion below.
    screen->deleteLater();
    if (completion) completion();
  };
  if (animated) {
    Clock::current().after(kTransitionMs, screen, std::move(finish));
  } else {
    finish();
  }
}

Screen* Presenter::topMostPresented(const QWidget* window) {
  if (!window) return nullptr;
  Screen* top = nullptr;
  // Each presentation raises its overlay, so the last overlay child is the top-most one.
  for (Screen* overlay : window->findChildren<Screen*>(Qt::FindDirectChildrenOnly)) {
    // Later children overwrite earlier ones, so the last eligible child wins.
    if (overlay->presentingWidget() && !overlay->m_beingDismissed) top = overlay;
  }
  return top;
}

QWidget* Presenter::keyWindow() {
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    // Popups and tooltips are top-level widgets too but never count as the key window.
    if (widget->isVisible() && widget->isWindow() && !(widget->windowType() == Qt::Popup || widget->windowType() == Qt::ToolTip))
      return widget;
  }
  return nullptr;
}
