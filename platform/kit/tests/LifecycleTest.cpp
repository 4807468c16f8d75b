/*
 * Checks the order in which screens get their load, appear and disappear hooks across pushes,
 * pops, stack replacement, presentation, dismissal and interactive pops, along with the timing and
 * destruction that go with them. The fixture roots a navigation container on recording screen "A"
 * and shows it over the window. Every RecordingScreen appends "<name>.<hook>" to the fixture's
 * shared log, so each test compares that log with an expected list. The table-driven test rebuilds
 * the fixture for each case, settles the arrange step, clears the log and then runs only the act
 * step against the clock. Later tests advance the clock by hand to check when transitions finish,
 * how a cancelled interactive pop is reported, that popped screens and their queued work go away,
 * and how appearance and size changes reach a screen.
 */
#include <QPointer>

#include <functional>

#include "RecordingScreen.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/UiHarness.h"

namespace {

class LifecycleTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    root = new RecordingScreen("A", &log);
    container = new NavigationContainer(root);
    presentOverWindow(container);
    // Presenting the container already logs A's load and appear hooks; clearing here keeps them
    // out of every test's expected lists.
    log.clear();
  }
  // Each call makes a new recording screen that writes to the fixture's log; it is not deleted
  // here, and the tests hand it straight to a container or presenter.
  RecordingScreen* screen(const char* name) { return new RecordingScreen(name, &log); }

  // Shared by every RecordingScreen the fixture makes, in the order their hooks fire; the screens
  // append to it through a raw pointer.
  QStringList log;
  RecordingScreen* root = nullptr;
  NavigationContainer* container = nullptr;
};

// One row of the transition table: an optional arrange step, the act step, and the exact log that
// act must produce.
struct LifecycleCase {
  const char* name;
  // Builds the stack the case starts from (its calls are not logged).
  std::function<void(LifecycleTest&)> arrange;
  // Only hooks fired by this call and by the following kTransitionMs of clock are compared with
  // expected.
  std::function<void(LifecycleTest&)> act;
  QStringList expected;
};

TEST_F(LifecycleTest, OrderOfThePlatformForEveryTransition) {
  // In "pop to root" only C and A are told, never the buried B; "present over the context" leaves
  // A silent because A stays on screen; a cancelled interactive pop first runs both sides'
  // will-hooks, then reverses them.
  const std::vector<LifecycleCase> cases = {
      {"push", {}, [](LifecycleTest& t) { t.container->push(t.screen("B"), true); },
       {"B.viewDidLoad", "A.viewWillDisappear", "B.viewWillAppear", "A.viewDidDisappear", "B.viewDidAppear"}},
      {"pop", [](LifecycleTest& t) { t.container->push(t.screen("B"), false); },
       [](LifecycleTest& t) { t.container->popScreen(true); },
       {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}},
      {"pop to root",
       [](LifecycleTest& t) {
         t.container->push(t.screen("B"), false);
         t.container->push(t.screen("C"), false);
       },
       [](LifecycleTest& t) { t.container->popToRoot(true); },
       {"C.viewWillDisappear", "A.viewWillAppear", "C.viewDidDisappear", "A.viewDidAppear"}},
      {"replace the stack", [](LifecycleTest& t) { t.container->push(t.screen("B"), false); },
       [](LifecycleTest& t) { t.container->setScreens({t.root, t.screen("D")}, false); },
       {"D.viewDidLoad", "B.viewWillDisappear", "D.viewWillAppear", "B.viewDidDisappear", "D.viewDidAppear"}},
      {"present full screen", {},
       [](LifecycleTest& t) { t.root->present(t.screen("P"), true, [&t] { t.log.append("completion"); }); },
       {"P.viewDidLoad", "A.viewWillDisappear", "P.viewWillAppear", "A.viewDidDisappear", "P.viewDidAppear", "completion"}},
      {"present over the context", {},
       [](LifecycleTest& t) {
         Screen* p = t.screen("P");
         p->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
         t.root->present(p, true, [&t] { t.log.append("completion"); });
       },
       {"P.viewDidLoad", "P.viewWillAppear", "P.viewDidAppear", "completion"}},
      {"dismiss", [](LifecycleTest& t) { t.root->present(t.screen("P"), false); },
       [](LifecycleTest& t) { t.root->dismiss(true, [&t] { t.log.append("completion"); }); },
       {"P.viewWillDisappear", "A.viewWillAppear", "P.viewDidDisappear", "A.viewDidAppear", "completion"}},
      {"cancelled interactive pop", [](LifecycleTest& t) { t.container->push(t.screen("B"), false); },
       [](LifecycleTest& t) { t.interactivePop(true); },
       {"B.viewWillDisappear", "A.viewWillAppear", "A.viewWillDisappear", "A.viewDidDisappear", "B.viewWillAppear",
        "B.viewDidAppear"}},
      {"finished interactive pop", [](LifecycleTest& t) { t.container->push(t.screen("B"), false); },
       [](LifecycleTest& t) { t.interactivePop(false); },
       {"B.viewWillDisappear", "A.viewWillAppear", "B.viewDidDisappear", "A.viewDidAppear"}},
  };
  for (const LifecycleCase& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown and then SetUp rebuild the fixture, so each case starts from a fresh container
    // rooted on A.
    TearDown();
    SetUp();
    if (c.arrange) c.arrange(*this);
    // Lets the arrange step settle, so none of its hooks land in the log that act is judged by.
    runUntilIdle();
    log.clear();
    c.act(*this);
    // Advancing one full navigation transition is what lets the animated cases reach their
    // did-hooks and completions.
    advance(NavigationContainer::kTransitionMs);
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(LifecycleTest, AnimatedTransitionsCompleteOnTheClock) {
  container->push(screen("B"), true);
  // One millisecond short of the transition, B's did-appear hook has not fired; the last
  // millisecond fires it.
  advance(NavigationContainer::kTransitionMs - 1);
  EXPECT_FALSE(log.contains("B.viewDidAppear"));
  advance(1);
  EXPECT_TRUE(log.contains("B.viewDidAppear"));
  EXPECT_EQ(topScreen()->objectName(), "B");

  // A push during a running push completes the running one first.
  log.clear();
  container->push(screen("C"), true);
  // C is now 100 ms into its transition when D is pushed.
  advance(100);
  container->push(screen("D"), true);
  // Pushing D finishes C at once, so C's five hooks come before any of D's.
  EXPECT_EQ(log.mid(0, 5), (QStringList{"C.viewDidLoad", "B.viewWillDisappear", "C.viewWillAppear",
                                        "B.viewDidDisappear", "C.viewDidAppear"}));
  // Counted from D's push, this leaves D 101 ms short of a full transition; the next 101 ms
  // completes it.
  advance(NavigationContainer::kTransitionMs - 101);
  EXPECT_FALSE(log.contains("D.viewDidAppear"));
  advance(101);
  EXPECT_EQ(log.last(), "D.viewDidAppear");

  log.clear();
  // Presenting full screen from the root takes D, the top of the stack, off screen, so D and not A
  // gets the disappear hooks.
  root->present(screen("P"), true);
  advance(Presenter::kTransitionMs - 1);
  // 1 ms before the presenter's transition ends, only the load and will-hooks have fired.
  EXPECT_EQ(log, (QStringList{"P.viewDidLoad", "D.viewWillDisappear", "P.viewWillAppear"}));
  advance(1);
  EXPECT_EQ(log.mid(3), (QStringList{"D.viewDidDisappear", "P.viewDidAppear"}));
}

TEST_F(LifecycleTest, CancelledInteractivePopKeepsTheStackAndReportsNoCompletedPop) {
  container->push(screen("B"), false);
  // The coordinator exists only while the interactive pop runs.
  ASSERT_TRUE(container->beginInteractivePop());
  TransitionCoordinator* coordinator = container->transitionCoordinator();
  ASSERT_NE(coordinator, nullptr);
  EXPECT_TRUE(coordinator->isInteractive());
  EXPECT_TRUE(container->isInteractivePopRunning());
  QStringList reports;
  // Called once the interaction ends; a cancel must be reported as cancelled, and exactly once.
  coordinator->notifyWhenInteractionChanges([&](const TransitionContext& context) {
    reports.append(context.isCancelled() ? "cancelled" : "completed");
  });
  container->cancelInteractivePop();
  runUntilIdle();
  EXPECT_EQ(reports, QStringList{"cancelled"});
  ASSERT_EQ(container->screens().size(), 2);
  EXPECT_EQ(container->topScreen()->objectName(), "B");
  EXPECT_FALSE(container->isInteractivePopRunning());
  // After the cancel settles, the stack still holds A and B and no coordinator is left.
  EXPECT_EQ(container->transitionCoordinator(), nullptr);
}

// Work queued by a screen holds it weakly: once the screen is popped and destroyed, its late
// completions (a timer, a worker's result) do nothing.
TEST_F(LifecycleTest, PoppedScreenIsDestroyedAndItsQueuedWorkDoesNothing) {
  RecordingScreen* b = screen("B");
  container->push(b, false);
  QPointer<Screen> watch(b);
  bool timerRan = false;
  bool resultRan = false;
  // The timer is tied to b, so it must not run once b is gone; its body would otherwise touch a
  // deleted screen.
  Dispatch::after(2500, b, [&timerRan, b] {
    timerRan = true;
    b->setTitle("late");
  });
  // The worker captures this weak context rather than b itself, so the result it posts back to the
  // main thread is dropped once b is gone.
  Dispatch::Context weak(b);
  Dispatch::global([weak, &resultRan, b] {
    Clock::current().sleepFor(1000);  // longer than the pop
    Dispatch::main(weak, [&resultRan, b] {
      resultRan = true;
      b->setTitle("late");
    });
  });
  runUntilIdle();
  container->popScreen(true);
  advance(NavigationContainer::kTransitionMs);
  // One transition after the animated pop, the popped screen has been deleted.
  EXPECT_TRUE(watch.isNull());
  // 2500 ms more passes both the timer's deadline and the worker's sleep, yet neither body may
  // run.
  advance(2500);
  EXPECT_FALSE(timerRan);
  EXPECT_FALSE(resultRan);
}

TEST_F(LifecycleTest, ScreensLeavingTheStackAreDestroyedAfterTheirTransition) {
  QPointer<Screen> b(screen("B"));
  QPointer<Screen> c(screen("C"));
  container->push(b, false);
  container->push(c, false);
  container->popToRoot(true);
  runUntilIdle();
  // Right after the animated pop to root starts, C is still alive because its transition has not
  // ended.
  EXPECT_FALSE(c.isNull()) << "still sliding away";
  advance(NavigationContainer::kTransitionMs);
  // B was never on screen during the pop, yet it goes at the same point as C.
  EXPECT_TRUE(b.isNull());
  EXPECT_TRUE(c.isNull());
  EXPECT_EQ(container->screens(), QList<Screen*>{root});
}

}  // namespace

namespace {

// Records trait, size-transition and layout callbacks rather than life-cycle hooks, with the new
// size written as WIDTHxHEIGHT.
class TraitScreen : public Screen {
 public:
  QStringList calls;

 protected:
  void traitCollectionDidChange() override { calls.append("traitCollectionDidChange"); }
  void viewWillTransition(const QSize& size) override {
    calls.append(QString("viewWillTransition %1x%2").arg(size.width()).arg(size.height()));
  }
  void viewDidLayoutSubviews() override { calls.append("viewDidLayoutSubviews"); }
};

TEST_F(LifecycleTest, AppearanceChangeIsATraitChangeAndResizeASizeTransition) {
  auto* screen = new TraitScreen();
  container->push(screen, false);
  screen->calls.clear();
  Appearance::instance().setStyle(Appearance::Style::Dark);
  Appearance::instance().setStyle(Appearance::Style::Dark);  // no change, no call
  EXPECT_EQ(screen->calls, QStringList{"traitCollectionDidChange"});
  // The dark style turns the background system colour black.
  EXPECT_EQ(SystemColors::color(SystemColor::Background), QColor(0, 0, 0));
  screen->calls.clear();
  // Swapping width and height turns the window to landscape.
  window()->resize(kWindowHeight, kWindowWidth);
  runUntilIdle();
  // The screen is told of its content size, which is the window less the navigation bar: the new
  // width, and the new height minus NavigationBar::kHeight.
  const int contentHeight = kWindowWidth - NavigationBar::kHeight;
  EXPECT_EQ(screen->calls, (QStringList{QString("viewWillTransition %1x%2").arg(kWindowHeight).arg(contentHeight),
                                        "viewDidLayoutSubviews"}));
  EXPECT_EQ(DeviceTraits::orientation(screen), InterfaceOrientation::Landscape);
}

}  // namespace
