// GoogleTest fixture that runs screens headless on the manual clock.
// Workers in tests: start them through Dispatch::global or a SerialQueue (their tasks are counted, so
// runUntilIdle and advance know when they are done or parked) and let them wait only in
// Clock::sleepFor. A bare std::thread or QThread is invisible to that count: advance then waits for it
// only up to a real-time limit and fails the test with a message instead of hanging the suite. Each test gets a fresh host window
// (390 x 844, a phone's size in points), the manual clock with the animation driver, its own settings
// file, light appearance, phone idiom, zero safe-area insets, recording haptics and a recording StubCore
// (or the real core, useRealCore). Widgets are
// found by objectName (the accessibility identifier) in the window and its overlays; input helpers
// settle the event queue afterwards. QApplication is made once per test binary.
#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

#include "platform/coreapi/StubCore.h"
#include "platform/kit/Gestures.h"
#include "platform/runtime/ManualClock.h"
#include "platform/testing/RecordingHaptics.h"

// Readable texts in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

class AlertView;
class CoreApi;
class NavigationContainer;
class Screen;
class TestAnimationDriver;

class UiHarness : public ::testing::Test {
 public:
  static constexpr int kWindowWidth = 390;
  static constexpr int kWindowHeight = 844;

 public:
  UiHarness();
  ~UiHarness() override;
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  QWidget* window() const { return m_window.get(); }
  ManualClock& clock() { return m_clock; }
  StubCore& core() { return m_core; }
  RecordingHaptics& haptics() { return m_haptics; }
  QSettings& settings() { return *m_settings; }
  // Puts the process's real core (RealCore) in place of the recording stub for this test.
  CoreApi& useRealCore();

  // The visible widget with that objectName (else any), or null.
  template <class T = QWidget>
  T* find(const QString& id) const {
    T* any = nullptr;
    for (T* w : m_window->findChildren<T*>(id)) {
      if (w->isVisibleTo(m_window.get())) return w;
      if (!any) any = w;
    }
    return any;
  }
  // Position and size in window coordinates; an empty rectangle when there is no such widget.
  QRect rectOf(const QString& id) const;
  // The part of widget the window shows, clipped by the window and every widget around it, in window
  // coordinates: rectOf's whole rectangle when nothing cuts it off.
  QRect shownRectOf(const QWidget* widget) const;

  // Presents screen over the host window without animation.
  void presentOverWindow(Screen* screen);

  void tap(const QString& id);
  void doubleTap(const QString& id);
  void swipe(const QString& id, SwipeDirection direction);
  // Press at from, move in steps, release at to (widget coordinates).
  void drag(const QString& id, QPoint from, QPoint to);
  void longPress(const QString& id);
  // A native zoom gesture by scale (1.5 zooms in by half) at the widget's centre.
  void pinch(const QString& id, double scale);
  // A back swipe on the top-most navigation container: begun, half-way, then finished or cancelled.
  void interactivePop(bool cancel);

  // The top-most alert or sheet, or null.
  AlertView* alert() const;
  // The screen the user sees: the top of the top-most container, or the top-most presented screen.
  Screen* topScreen() const;
  NavigationContainer* topContainer() const;

  // Moves the clock (timers, sleepers, animations) and settles.
  void advance(qint64 ms);
  // Processes events until no main-queue task is pending and every worker task is done or parked on
  // the clock; fails the test when that does not happen within a few seconds of real time.
  void runUntilIdle();
  // Writes the window with its overlays as <name>.png to the shot folder; returns the path.
  QString shot(const QString& name);

 private:
  ManualClock m_clock;
  StubCore m_core;
  RecordingHaptics m_haptics;
  std::unique_ptr<TestAnimationDriver> m_driver;
  std::unique_ptr<QTemporaryDir> m_settingsDir;
  std::unique_ptr<QSettings> m_settings;
  std::unique_ptr<QWidget> m_window;
};
