/*
 * Keeps a stack of screens under a navigation bar and slides between stacks. Every change goes
 * through transitionTo, which records old top, new top and previous stack in a Transition, sends
 * the will-calls, then completes at once, completes on the clock after the slide, or waits for an
 * interactive pop to be finished or cancelled. A new request first completes a running
 * non-interactive transition, while an interactive pop refuses other requests. Screens get
 * lifecycle calls only while the container has appeared, and those that left the stack are deleted
 * when the transition completes.
 */
#include "platform/kit/NavigationContainer.h"

#include <QPainter>
#include <QResizeEvent>
#include <QVariantAnimation>

#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"

namespace {

// How far the screen underneath moves while the top one slides across, as on the phone.
constexpr double kParallax = 0.3;

}  // namespace

NavigationContainer::NavigationContainer(Screen* root, QWidget* parent)
    : Screen(parent), m_bar(new NavigationBar(this)), m_content(new QWidget(this)), m_slide(new QVariantAnimation(this)) {
  m_content->setObjectName("navigationContent");
  m_slide->setStartValue(0.0);
  m_slide->setEndValue(1.0);
  m_slide->setDuration(kTransitionMs);
  connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) { slide(value.toDouble()); });
  connect(m_bar, &NavigationBar::backTapped, this, [this] { popScreen(true); });
  // The root goes in without a transition, so it gets no lifecycle calls until the container
  // appears.
  if (root) setStack({root});
  updateBar();
}

NavigationContainer::~NavigationContainer() = default;

QList<Screen*> NavigationContainer::screens() const {
  QList<Screen*> screens;
  // m_stack holds QPointers, so screens deleted elsewhere drop out here.
  for (const auto& screen : m_stack) {
    if (screen) screens.append(screen);
  }
  return screens;
}

Screen* NavigationContainer::topScreen() const {
  const QList<Screen*> stack = screens();
  return stack.isEmpty() ? nullptr : stack.last();
}

void NavigationContainer::setNavigationBarHidden(bool hidden) {
  m_barHidden = hidden;
  m_bar->setVisible(!hidden);
  layoutContent();
}

bool NavigationContainer::push(Screen* screen, bool animated) {
  if (!screen || isInteractivePopRunning() || screens().contains(screen)) return false;
  finishRunningTransition();
  transitionTo(screens() << screen, animated, true, false);
  return true;
}

bool NavigationContainer::popScreen(bool animated) {
  // beginInteractivePop reaches this with m_interactiveRequested set, which makes the pop
  // interactive; a back tap during such a pop is refused here.
  if (m_transition && m_transition->coordinator->isInteractive()) return false;
  finishRunningTransition();
  QList<Screen*> stack = screens();
  if (stack.size() < 2) return false;
  stack.removeLast();
  transitionTo(stack, animated, false, m_interactiveRequested);
  return true;
}

bool NavigationContainer::popToRoot(bool animated) {
  if (isInteractivePopRunning()) return false;
  finishRunningTransition();
  const QList<Screen*> stack = screens();
  if (stack.size() < 2) return false;
  transitionTo({stack.first()}, animated, false, false);
  return true;
}

void NavigationContainer::setScreens(const QList<Screen*>& stack, bool animated) {
  if (isInteractivePopRunning()) return;
  finishRunningTransition();
  // Forward when the new top is not yet in the stack: [A, B] over [A] slides B in, while [A] over
  // [A, B] slides B out.
  const bool forward = !stack.isEmpty() && !screens().contains(stack.last());
  transitionTo(stack, animated, forward, false);
}

bool NavigationContainer::beginInteractivePop() {
  if (m_transition || screens().size() < 2) return false;
  m_interactiveRequested = true;
  popScreen(true);
  m_interactiveRequested = false;
  return isInteractivePopRunning();
}

void NavigationContainer::updateInteractivePop(double progress) {
  if (isInteractivePopRunning()) slide(qBound(0.0, progress, 1.0));
}

void NavigationContainer::finishInteractivePop() {
  if (!isInteractivePopRunning()) return;
  // Ended with false here and with true in cancelInteractivePop; completion then sends the
  // did-calls and deletes the popped screen.
  m_transition->coordinator->endInteraction(false);
  completeTransition();
}

void NavigationContainer::cancelInteractivePop() {
  if (!isInteractivePopRunning()) return;
  // Taken out of m_transition first, so calls made from the callbacks below find no transition
  // running.
  std::unique_ptr<Transition> transition = std::move(m_transition);
  transition->coordinator->endInteraction(true);
  Screen* from = transition->from;
  Screen* to = transition->to;
  // The platform turns the will-calls back: the screen that was to appear disappears again.
  if (m_appeared) {
    if (to) ScreenLifecycle::willDisappear(to, true);
    if (to) ScreenLifecycle::didDisappear(to, true);
    if (from) ScreenLifecycle::willAppear(from, true);
    if (from) ScreenLifecycle::didAppear(from, true);
  }
  // Only the stack changes back and nothing is deleted, so the popped screen is top again.
  m_stack = transition->stackBefore;
  if (to) to->hide();
  // Puts the popped screen back at x 0 after the drag moved it.
  if (from) from->setGeometry(contentRect());
  updateBar();
  transition->coordinator->complete();
}

void NavigationContainer::transitionTo(const QList<Screen*>& stack, bool animated, bool forward, bool interactive) {
  auto transition = std::make_unique<Transition>();
  transition->from = topScreen();
  transition->to = stack.isEmpty() ? nullptr : stack.last();
  transition->animated = animated || interactive;
  transition->forward = forward;
  transition->stackBefore = m_stack;
  transition->coordinator = std::make_unique<TransitionCoordinator>(interactive);
  Screen* from = transition->from;
  Screen* to = transition->to;

  setStack(stack);
  // Same top before and after, e.g. setScreens([A, C]) over [A, B, C]: no slide or lifecycle
  // calls, only B is deleted and the bar refreshed.
  if (from == to) {
    deleteScreensNotIn(transition->stackBefore);
    updateBar();
    return;
  }
  // Loaded before its will-appear call and before it is sized and shown.
  if (to) to->loadViewIfNeeded();
  m_transition = std::move(transition);
  if (m_appeared) {
    if (from) ScreenLifecycle::willDisappear(from, m_transition->animated);
    if (to) ScreenLifecycle::willAppear(to, m_transition->animated);
  }
  if (to) {
    to->setGeometry(contentRect());
    to->show();
  }
  // Forward, the incoming screen is raised to slide over the old one; backward, the leaving screen
  // stays above the one revealed beneath.
  if (forward && to) to->raise();
  if (!forward && from) from->raise();
  updateBar();
  // An interactive pop stops at progress 0 and waits for updateInteractivePop, then
  // finishInteractivePop or cancelInteractivePop.
  if (interactive) {
    slide(0);
    return;
  }
  if (!animated) {
    completeTransition();
    return;
  }
  slide(0);
  m_slide->start();
  // Completion comes from the clock after kTransitionMs, not from the animation;
  // completeTransition stops the animation either way.
  m_transition->timer = Clock::current().after(kTransitionMs, this, [this] { completeTransition(); });
}

void NavigationContainer::completeTransition() {
  if (!m_transition) return;
  std::unique_ptr<Transition> transition = std::move(m_transition);
  // Stopped so no further frames run; an early completion also cancels the pending timer next.
  m_slide->stop();
  transition->timer.cancel();
  Screen* from = transition->from;
  Screen* to = transition->to;
  if (from) from->hide();
  if (to) to->setGeometry(contentRect());
  if (m_appeared) {
    if (from) ScreenLifecycle::didDisappear(from, transition->animated);
    if (to) ScreenLifecycle::didAppear(to, transition->animated);
  }
  transition->coordinator->complete();
  // Compared with the stack before, so every screen that left, e.g. all but the root after
  // popToRoot, is deleted later.
  deleteScreensNotIn(transition->stackBefore);
}

void NavigationContainer::finishRunningTransition() {
  if (m_transition && !m_transition->coordinator->isInteractive()) completeTransition();
}

void NavigationContainer::setStack(const QList<Screen*>& stack) {
  m_stack.clear();
  for (Screen* screen : stack) {
    // Only newly adopted screens are hidden; the old top keeps its visibility, so it stays shown
    // through the slide until completion hides it.
    if (screen->parentWidget() != m_content) {
      screen->setParent(m_content);
      screen->hide();
    }
    connect(screen, &Screen::navigationItemChanged, this, &NavigationContainer::onNavigationItemChanged,
            Qt::UniqueConnection);
    m_stack.append(screen);
  }
}

void NavigationContainer::onNavigationItemChanged() {
  // Changes from screens below the top are ignored; updateBar picks them up when that screen
  // becomes top.
  if (sender() == topScreen()) updateBar();
}

void NavigationContainer::deleteScreensNotIn(const QList<QPointer<Screen>>& before) {
  const QList<Screen*> now = screens();
  for (const auto& screen : before) {
    if (screen && !now.contains(screen.data())) {
      screen->hide();
      screen->deleteLater();
    }
  }
}

void NavigationContainer::paintEvent(QPaintEvent*) {
  // The bar reaches up behind the status bar, as on the phone.
  const int top = DeviceTraits::safeAreaInsets().top();
  if (m_barHidden || top <= 0) return;
  QPainter painter(this);
  // With a top inset of 47, the band from y 0 to 46 takes the bar's colour; layoutContent puts the
  // bar itself at y 47.
  painter.fillRect(QRect(0, 0, width(), top), m_bar->backgroundColor());
}

QRect NavigationContainer::contentRect() const { return QRect(QPoint(0, 0), m_content->size()); }

void NavigationContainer::layoutContent() {
  const int top = DeviceTraits::safeAreaInsets().top();
  m_bar->setGeometry(0, top, width(), NavigationBar::kHeight);
  // With inset 47 the content starts at 91 under a shown bar, or at 0 with the bar hidden.
  const int contentTop = m_barHidden ? 0 : top + NavigationBar::kHeight;
  m_content->setGeometry(0, contentTop, width(), qMax(0, height() - contentTop));
  if (Screen* top = topScreen()) top->setGeometry(contentRect());
}

void NavigationContainer::slide(double progress) {
  if (!m_transition) return;
  const int w = m_content->width();
  Screen* from = m_transition->from;
  Screen* to = m_transition->to;
  if (m_transition->forward) {
    // Forward at progress 0.5 on 400-wide content: to sits at x 200, from at -60.
    if (to) to->move(qRound(w * (1.0 - progress)), 0);
    if (from) from->move(qRound(-w * kParallax * progress), 0);
  } else {
    if (from) from->move(qRound(w * progress), 0);
    // Backward mirrors it: from slides right to x w while to comes in from -0.3 w to 0.
    if (to) to->move(qRound(-w * kParallax * (1.0 - progress)), 0);
  }
}

void NavigationContainer::updateBar() { m_bar->showItem(topScreen(), screens().size() > 1); }

void NavigationContainer::viewWillAppear(bool animated) {
  // Set first: from here on, transitions forward lifecycle calls to their screens.
  m_appeared = true;
  if (Screen* top = topScreen()) {
    top->loadViewIfNeeded();
    top->setGeometry(contentRect());
    top->show();
    ScreenLifecycle::willAppear(top, animated);
  }
}

void NavigationContainer::viewDidAppear(bool animated) {
  if (Screen* top = topScreen()) ScreenLifecycle::didAppear(top, animated);
}

void NavigationContainer::viewWillDisappear(bool animated) {
  if (Screen* top = topScreen()) ScreenLifecycle::willDisappear(top, animated);
}

void NavigationContainer::viewDidDisappear(bool animated) {
  if (Screen* top = topScreen()) ScreenLifecycle::didDisappear(top, animated);
  m_appeared = false;
}

void NavigationContainer::resizeEvent(QResizeEvent* event) {
  layoutContent();
  Screen::resizeEvent(event);
}
