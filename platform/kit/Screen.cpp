/*
 * Screen keeps the navigation-bar state a screen shows (title, title view, bar items, back-button
 * flag) and emits navigationItemChanged after each change. Bar items and the title view are
 * adopted as hidden children and held by QPointer, so one that is destroyed elsewhere is simply
 * skipped. dismiss chooses its target from the presented and presenting links, then passes it to
 * Presenter. The hooks run through ScreenLifecycle, which loads the view before the first
 * appearance. Layout and trait hooks fire only once the view is loaded.
 */
#include "platform/kit/Screen.h"

#include <QResizeEvent>

#include "platform/kit/Appearance.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"

Screen::Screen(QWidget* parent) : QWidget(parent) {
  // The screen is the connection's context, so the connection ends with the screen. Before the
  // view loads, appearance changes are ignored, so a subclass never sees one ahead of viewDidLoad.
  connect(&Appearance::instance(), &Appearance::changed, this, [this] {
    if (m_loaded) traitCollectionDidChange();
  });
}

Screen::~Screen() {
  // Items on loan to the navigation bar are not our children then; they go with their screen.
  for (const auto& item : m_leftItems + m_rightItems) delete item.data();
  delete m_titleView.data();
}

void Screen::setTitle(const QString& title) {
  m_title = title;
  emit navigationItemChanged();
}

void Screen::setTitleView(QWidget* view) {
  // Setting the same view again keeps it; a different view replaces the old one, which is deleted.
  if (m_titleView && m_titleView != view) delete m_titleView.data();
  m_titleView = view;
  // A view that already has a parent keeps it; an orphan becomes a child and goes with the screen.
  // It stays hidden until the bar shows it.
  if (view && !view->parent()) view->setParent(this);
  if (view) view->hide();
  emit navigationItemChanged();
}

namespace {

// Items missing from the new list are deleted, and kept items survive: old [a, b] and new [b, c]
// delete a, keep b and adopt c. Every entry in items must be non-null.
void adopt(Screen* screen, QList<QPointer<QWidget>>& mine, const QList<QWidget*>& items) {
  for (const auto& old : mine) {
    if (old && !items.contains(old.data())) delete old.data();
  }
  mine.clear();
  for (QWidget* item : items) {
    if (!item->parent()) item->setParent(screen);
    item->hide();
    mine.append(item);
  }
}

// Drops items that have already been destroyed, such as one that went with the bar.
QList<QWidget*> alive(const QList<QPointer<QWidget>>& items) {
  QList<QWidget*> result;
  for (const auto& item : items) {
    if (item) result.append(item);
  }
  return result;
}

}  // namespace

QList<QWidget*> Screen::leftBarItems() const { return alive(m_leftItems); }
QList<QWidget*> Screen::rightBarItems() const { return alive(m_rightItems); }

void Screen::setLeftBarItems(const QList<QWidget*>& items) {
  adopt(this, m_leftItems, items);
  emit navigationItemChanged();
}

void Screen::setRightBarItems(const QList<QWidget*>& items) {
  adopt(this, m_rightItems, items);
  emit navigationItemChanged();
}

void Screen::setHidesBackButton(bool hides) {
  m_hidesBackButton = hides;
  emit navigationItemChanged();
}

NavigationContainer* Screen::navigationContainer() const {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* container = qobject_cast<NavigationContainer*>(w)) {
      // An ancestor container counts only if its stack lists this screen; otherwise the walk goes
      // on upwards.
      if (container->screens().contains(const_cast<Screen*>(this))) return container;
    }
  }
  return nullptr;
}

bool Screen::present(Screen* screen, bool animated, std::function<void()> completion) {
  return Presenter::present(this, screen, animated, std::move(completion));
}

void Screen::dismiss(bool animated, std::function<void()> completion) {
  // A screen that presents another dismisses that one first.
  if (m_presented) {
    Presenter::dismiss(m_presented, animated, std::move(completion));
    return;
  }
  // Otherwise the first screen at or above this one that has a presenting widget is dismissed. If
  // there is none, nothing happens and the completion is not called.
  for (QWidget* w = this; w; w = w->parentWidget()) {
    auto* screen = qobject_cast<Screen*>(w);
    if (screen && screen->m_presenting) {
      Presenter::dismiss(screen, animated, std::move(completion));
      return;
    }
  }
}

void Screen::loadViewIfNeeded() {
  if (m_loaded) return;
  // The flag is set before the hook, so a call made again from inside viewDidLoad returns at once.
  m_loaded = true;
  viewDidLoad();
}

void Screen::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (!m_loaded) return;
  // The first resize has an invalid old size and only lays out. Going from 400x300 to 300x400
  // calls viewWillTransition(300x400), then viewDidLayoutSubviews.
  if (event->oldSize().isValid() && event->oldSize() != event->size()) viewWillTransition(event->size());
  viewDidLayoutSubviews();
}

void ScreenLifecycle::willAppear(Screen* screen, bool animated) {
  screen->loadViewIfNeeded();
  screen->viewWillAppear(animated);
}
void ScreenLifecycle::didAppear(Screen* screen, bool animated) { screen->viewDidAppear(animated); }
void ScreenLifecycle::willDisappear(Screen* screen, bool animated) { screen->viewWillDisappear(animated); }
void ScreenLifecycle::didDisappear(Screen* screen, bool animated) { screen->viewDidDisappear(animated); }
