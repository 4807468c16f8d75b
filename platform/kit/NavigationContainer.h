// A stack of screens under a navigation bar, itself a screen (it forwards its own appearance to the
// top screen). Push, pop, pop to root and replacing the stack run the platform's life cycle:
//   push B over A:  B.viewDidLoad, A.viewWillDisappear, B.viewWillAppear, A.viewDidDisappear, B.viewDidAppear
//   pop B to A:     B.viewWillDisappear, A.viewWillAppear, B.viewDidDisappear, A.viewDidAppear
// An animated transition completes after kTransitionMs on the process-wide clock. An interactive pop is
// driven through begin/update/finish/cancel; cancelled, it turns the will-calls back (A disappears, B
// appears again) and leaves the stack as it was. Screens leaving the stack are deleted (deleteLater)
// once their transition completed. Main thread only.
#pragma once

#include <QList>
#include <QPointer>

#include <memory>

#include "platform/kit/Screen.h"
#include "platform/kit/TransitionCoordinator.h"
#include "platform/runtime/Clock.h"

class NavigationBar;
class QVariantAnimation;

class NavigationContainer : public Screen {
  Q_OBJECT
 public:
  static constexpr int kTransitionMs = 350;

  explicit NavigationContainer(Screen* root = nullptr, QWidget* parent = nullptr);
  ~NavigationContainer() override;

  QList<Screen*> screens() const;
  Screen* topScreen() const;
  NavigationBar* navigationBar() const { return m_bar; }
  void setNavigationBarHidden(bool hidden);
  bool isNavigationBarHidden() const { return m_barHidden; }

  // A running transition finishes first; false while an interactive pop runs.
  bool push(Screen* screen, bool animated);
  // Pops the top screen (the back button and the interactive pop come here too, so a subclass can
  // handle back first). False when only the root is left.
  virtual bool popScreen(bool animated);
  bool popToRoot(bool animated);
  // Replaces the whole stack; screens not in the new stack are deleted.
  void setScreens(const QList<Screen*>& screens, bool animated);

  // The running transition, or null.
  TransitionCoordinator* transitionCoordinator() const { return m_transition ? m_transition->coordinator.get() : nullptr; }
  // Begins a back swipe: false when nothing can be popped or another transition runs.
  bool beginInteractivePop();
  bool isInteractivePopRunning() const { return m_transition && m_transition->coordinator->isInteractive(); }
  // Fraction 0..1 of the swipe; moves the screens only.
  void updateInteractivePop(double progress);
  void finishInteractivePop();
  void cancelInteractivePop();

 protected:
  // True inside popScreen when the pop is the start of a back swipe (beginInteractivePop).
  bool isInteractivePopStarting() const { return m_interactiveRequested; }
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private slots:
  void onNavigationItemChanged();

 private:
  struct Transition {
    QPointer<Screen> from;
    QPointer<Screen> to;
    bool animated = false;
    bool forward = true;
    QList<QPointer<Screen>> stackBefore;
    std::unique_ptr<TransitionCoordinator> coordinator;
    TimerHandle timer;
  };

  // Moves from the current top to the new stack.
  void transitionTo(const QList<Screen*>& stack, bool animated, bool forward, bool interactive);
  void completeTransition();
  void finishRunningTransition();
  void setStack(const QList<Screen*>& stack);
  void deleteScreensNotIn(const QList<QPointer<Screen>>& before);
  QRect contentRect() const;
  void layoutContent();
  void slide(double progress);
  void updateBar();

  NavigationBar* m_bar;
  QWidget* m_content;
  QList<QPointer<Screen>> m_stack;
  std::unique_ptr<Transition> m_transition;
  QVariantAnimation* m_slide;
  bool m_barHidden = false;
  bool m_appeared = false;
  bool m_interactiveRequested = false;
};
