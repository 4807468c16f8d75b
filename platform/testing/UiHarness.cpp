/*
 * Implements the fixture's setup, input helpers, lookups and settle loop. SetUp swaps in the
 * test's clock, stub core, haptics, animation driver and settings before building the host window.
 * TearDown destroys the window and settles first, so the widgets' last events still see the test's
 * services, then clears those services. Each input helper sends its events directly to the found
 * widget and then calls runUntilIdle. advance settles, ticks the driver, moves the clock and
 * settles again, and runUntilIdle decides idleness from Dispatch's task counts and the clock's
 * parked sleepers.
 */
#include "platform/testing/UiHarness.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTest>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/coreapi/CoreApi.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/Haptics.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/UserDefaults.h"
#include "platform/runtime/Dispatch.h"
#include "platform/testing/RealCore.h"
#include "platform/testing/TestAnimationDriver.h"

namespace {

// How long runUntilIdle waits for the work to end in real time. Only a hang may reach it: a page's text
// recognition alone takes many seconds on a busy machine.
constexpr auto kIdleLimit = std::chrono::seconds(120) * ManualClock::kRealTimeStretch;
// The pauses between two looks at busy workers.
constexpr auto kFirstIdlePause = std::chrono::microseconds(200);
// Starting at 200 µs, the pause doubles on each busy look: 200, 400, 800, 1600, then 3200 µs from
// then on.
constexpr auto kLongestIdlePause = std::chrono::microseconds(3200);
const char* const kFontFolder = "/usr/share/fonts/truetype/liberation2/";

// Liberation Sans (Debian: fonts-liberation2) for metrics that do not depend on the machine.
void pinFont() {
  // addApplicationFont returns -1 on failure. Only the regular face decides whether the font is
  // pinned; a missing bold face leaves synthetic bold.
  const int regular = QFontDatabase::addApplicationFont(QString(kFontFolder) + "LiberationSans-Regular.ttf");
  QFontDatabase::addApplicationFont(QString(kFontFolder) + "LiberationSans-Bold.ttf");
  // Without the regular face the default application font stays, and text metrics then depend on
  // the machine.
  if (regular < 0) return;
  QFont font("Liberation Sans");
  font.setPixelSize(17);
  QApplication::setFont(font);
}

}  // namespace

UiHarness::UiHarness() = default;
UiHarness::~UiHarness() = default;

void UiHarness::SetUpTestSuite() {
  // Later suites reuse the existing application. argc and argv are static because QApplication
  // keeps referring to them for its whole life.
  if (QApplication::instance()) return;
  static int argc = 1;
  static char name[] = "velunora-ui-tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives for the whole test binary
  pinFont();
}

void UiHarness::SetUp() {
  // The services are swapped in before any widget exists, so the window and everything it builds
  // reach the test's clock, core and haptics.
  Clock::setCurrentForTest(&m_clock);
  CoreApi::setCurrentForTest(&m_core);
  Haptics::setCurrentForTest(&m_haptics);
  // The driver must exist before the window so that any animation the window starts runs on
  // m_clock.
  m_driver = std::make_unique<TestAnimationDriver>(m_clock);
  m_settingsDir = std::make_unique<QTemporaryDir>();
  // The settings file lives in a temporary directory owned by the fixture, so no test reads
  // another test's defaults.
  m_settings = std::make_unique<QSettings>(m_settingsDir->filePath("defaults.ini"), QSettings::IniFormat);
  UserDefaults::setStandardForTest(m_settings.get());
  Appearance::instance().setStyle(Appearance::Style::Light);
  DeviceTraits::setIdiom(DeviceIdiom::Phone);
  DeviceTraits::setSafeAreaInsets(QMargins());
  m_window = std::make_unique<QWidget>();
  m_window->setObjectName("hostWindow");
  m_window->setAutoFillBackground(true);
  m_window->resize(kWindowWidth, kWindowHeight);
  m_window->show();
  // Handles the show, resize and layout events, so every test starts from a settled window.
  runUntilIdle();
}

void UiHarness::TearDown() {
  // The window goes first and its deferred deletions are settled while the services still point at
  // this test's objects. Only then are the services reset to null.
  m_window.reset();
  runUntilIdle();
  UserDefaults::setStandardForTest(nullptr);
  m_settings.reset();
  m_driver.reset();
  Haptics::setCurrentForTest(nullptr);
  CoreApi::setCurrentForTest(nullptr);
  Clock::setCurrentForTest(nullptr);
}

CoreApi& UiHarness::useRealCore() {
  // RealCore::start starts the core only once per binary, but each call swaps it in for this test;
  // TearDown's reset to null ends that.
  CoreApi& core = RealCore::start();
  CoreApi::setCurrentForTest(&core);
  return core;
}

QRect UiHarness::rectOf(const QString& id) const {
  QWidget* widget = find(id);
  if (!widget) return QRect();
  // mapTo adds up the offsets of every parent between the widget and the window, so the widget
  // must lie inside m_window.
  return QRect(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
}

QRect UiHarness::shownRectOf(const QWidget* widget) const {
  // Starts in the widget's own coordinates. Each step moves the rectangle into the parent's
  // coordinates and cuts it to the parent's rect. For example, a 100 x 50 widget at (300, 10) in a
  // 390-wide parent becomes (300, 10, 90, 50).
  QRect shown = widget->rect();
  for (const QWidget* clip = widget; clip && clip != m_window.get(); clip = clip->parentWidget()) {
    shown = QRect(clip->mapToParent(shown.topLeft()), shown.size());
    if (const QWidget* parent = clip->parentWidget()) shown &= parent->rect();
  }
  return shown;
}

void UiHarness::presentOverWindow(Screen* screen) {
  // Presented without animation, so a single settle is enough to show the screen.
  ASSERT_TRUE(Presenter::present(m_window.get(), screen, false));
  runUntilIdle();
}

void UiHarness::tap(const QString& id) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  // The click goes to the centre of the widget's own rect, in widget coordinates.
  QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  runUntilIdle();
}

void UiHarness::doubleTap(const QString& id) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  QTest::mouseDClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
  runUntilIdle();
}

void UiHarness::swipe(const QString& id, SwipeDirection direction) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  sendSwipe(widget, direction);
  runUntilIdle();
}

void UiHarness::drag(const QString& id, QPoint from, QPoint to) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  sendDrag(widget, from, to, 10);
  runUntilIdle();
}

void UiHarness::longPress(const QString& id) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  const QPoint c = widget->rect().center();
  const QPoint global = widget->mapToGlobal(c);
  QMouseEvent press(QEvent::MouseButtonPress, c, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // The button stays held while the clock moves by the recognizer's full duration, so its timer is
  // due before the release arrives.
  advance(LongPressRecognizer::kDurationMs);
  if (!widget) return;
  QMouseEvent release(QEvent::MouseButtonRelease, c, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
  runUntilIdle();
}

void UiHarness::pinch(const QString& id, double scale) {
  QWidget* widget = find(id);
  ASSERT_NE(widget, nullptr) << "no widget " << id.toStdString();
  const QPointF c = widget->rect().center();
  // Qt's zoom native gesture carries the change of scale, not the scale itself: 1.5 is sent as
  // 0.5.
  QNativeGestureEvent zoom(Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 2, c, c,
                           widget->mapToGlobal(c), scale - 1.0, QPointF(), 0);
  QApplication::sendEvent(widget, &zoom);
  runUntilIdle();
}

void UiHarness::interactivePop(bool cancel) {
  NavigationContainer* container = topContainer();
  ASSERT_NE(container, nullptr) << "no navigation container";
  ASSERT_TRUE(container->beginInteractivePop()) << "nothing to pop";
  // Settles the start of the pop before the container is moved half-way with 0.5.
  runUntilIdle();
  container->updateInteractivePop(0.5);
  if (cancel) {
    container->cancelInteractivePop();
  } else {
    container->finishInteractivePop();
  }
  runUntilIdle();
}


NavigationContainer* UiHarness::topContainer() const {
  // A presented container takes precedence. Otherwise the loop keeps the last visible container in
  // findChildren order.
  if (auto* container = qobject_cast<NavigationContainer*>(Presenter::topMostPresented(m_window.get()))) return container;
  NavigationContainer* found = nullptr;
  for (auto* container : m_window->findChildren<NavigationContainer*>()) {
    if (container->isVisibleTo(m_window.get())) found = container;
  }
  return found;
}

AlertView* UiHarness::alert() const {
  return qobject_cast<AlertView*>(Presenter::topMostPresented(m_window.get()));
}

Screen* UiHarness::topScreen() const {
  Screen* top = Presenter::topMostPresented(m_window.get());
  // For a container, the screen the user sees is its own top screen, not the container itself.
  if (auto* container = qobject_cast<NavigationContainer*>(top)) return container->topScreen();
  return top;
}

void UiHarness::advance(qint64 ms) {
  runUntilIdle();
  m_driver->tick();  // registers animations started since the last tick
  // unsettledSteps counts clock steps whose woken workers did not park again or finish in real
  // time. Any growth during this advance means such a worker ran, and it is reported as a failure
  // instead of hanging the suite.
  const int unsettledBefore = m_clock.unsettledSteps();
  m_clock.advance(ms);
  if (m_clock.unsettledSteps() != unsettledBefore) {
    ADD_FAILURE() << "advance(" << ms << "): woken workers did not park again or finish within the real-time "
                  << "limit; start workers through Dispatch::global or a SerialQueue and let them wait only in "
                  << "Clock::sleepFor";
  }
  // Settles what the fired timers and woken workers posted to the main thread.
  runUntilIdle();
}

void UiHarness::runUntilIdle() {
  // The limit is computed once per call and stretched by the clock's real-time factor, so one hang
  // ends the whole wait.
  const auto limit = std::chrono::steady_clock::now() + kIdleLimit;
  auto pause = kFirstIdlePause;
  for (;;) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Objects queued with deleteLater are only destroyed through this explicit call, because no
    // event loop is running here.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // What the work just run posted to Qt's own objects (an animation started there registers with
    // the animation timer through a posted call): sent now, else it would wait for the next advance.
    QCoreApplication::sendPostedEvents();
    // A worker task parked in Clock::sleepFor cannot move until the clock does, so it counts as
    // settled. For example, 2 busy with 1 parked is not idle, but 1 busy with 1 parked is.
    const bool idle = Dispatch::pendingMainTasks() == 0 && Dispatch::busyWorkerTasks() <= m_clock.parkedSleepers();
    if (idle) return;
    // Checked only after a full pass, so the last pass still delivers its events before the
    // failure is reported.
    if (std::chrono::steady_clock::now() > limit) {
      ADD_FAILURE() << "not idle: " << Dispatch::pendingMainTasks() << " main tasks, " << Dispatch::busyWorkerTasks()
                    << " worker tasks, " << m_clock.parkedSleepers() << " parked";
      return;
    }
    // Worker threads are running: give them the processor instead of spinning, the longer the more
    // work they have (a page's recognition takes seconds, and each look costs an event-loop pass).
    std::this_thread::sleep_for(pause);
    // Doubles the pause but caps it at kLongestIdlePause.
    pause = std::min(pause * 2, kLongestIdlePause);
  }
}

QString UiHarness::shot(const QString& name) {
  // The environment variable overrides the folder fixed at build time.
  QString folder = qEnvironmentVariable("VELUNORA_SHOT_DIR", VELUNORA_DEFAULT_SHOT_DIR);
  QDir().mkpath(folder);
  const QString path = QDir(folder).filePath(name + ".png");
  // grab renders the window with every child overlay at the device pixel ratio, which is why the
  // tests scale coordinates by it.
  const bool saved = m_window->grab().save(path, "PNG");
  EXPECT_TRUE(saved) << "cannot write " << path.toStdString();
  // The path is returned even when the save failed; the failure is already recorded against the
  // test.
  return path;
}
