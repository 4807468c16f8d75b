// Modal presentation inside the host window, as on the phone: a presented screen is an overlay child
// of the presenter's window (full screen covers the window, over-context covers only the presenter),
// so screenshots hold it and nothing depends on a window manager. Life cycle:
//   present S over P (full screen):  S.viewDidLoad, P.viewWillDisappear, S.viewWillAppear,
//                                    P.viewDidDisappear, S.viewDidAppear, completion
//   dismiss S:                        S.viewWillDisappear, P.viewWillAppear, S.viewDidDisappear,
//                                    P.viewDidAppear, completion; S is deleted afterwards
// Over-context and over-full-screen presentations leave P's appearance alone. Animated transitions
// complete after kTransitionMs on the process-wide clock. Main thread only.
#pragma once

#include <functional>

class QWidget;
class Screen;

class Presenter {
 public:
  static constexpr int kTransitionMs = 300;

  // Presents screen (in its modalPresentationStyle) over presenter, a screen or a host widget. False,
  // as on the phone, when presenter already presents a screen or screen is already presented.
  static bool present(QWidget* presenter, Screen* screen, bool animated, std::function<void()> completion = {});
  // Dismisses screen and whatever it presents; the completion runs after the transition.
  static void dismiss(Screen* screen, bool animated, std::function<void()> completion = {});

  // The screen presented over widget, or null.
  static Screen* presentedOver(const QWidget* widget);
  // The top-most screen presented in window's chain (following presented screens), or null.
  static Screen* topMostPresented(const QWidget* window);
  // The key window: the active window, else the first visible top-level window, else null.
  static QWidget* keyWindow();
};
