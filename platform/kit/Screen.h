// A screen of the public layer: a widget with the view-controller life cycle. The hooks are called by
// the navigation container and the presenter (never from Qt's show and hide events, which also fire
// on minimising), in the platform's order; the layout and size-transition hooks come from resize
// events and the trait-change hook from Appearance::changed. Main thread only.
#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class NavigationContainer;

enum class PresentationStyle {
  FullScreen,          // covers the window; the presenting screen disappears
  OverFullScreen,      // covers the window over the presenting screen, which stays (alerts, sheets)
  OverCurrentContext,  // covers only the presenting screen, which stays (progress dialog, hints)
};

class Screen : public QWidget {
  Q_OBJECT
 public:
  explicit Screen(QWidget* parent = nullptr);
  ~Screen() override;

  // What the navigation bar shows while this screen is on top. Bar items and the title view belong
  // to the screen; the bar borrows them.
  QString title() const { return m_title; }
  void setTitle(const QString& title);
  QWidget* titleView() const { return m_titleView; }
  void setTitleView(QWidget* view);
  QList<QWidget*> leftBarItems() const;
  void setLeftBarItems(const QList<QWidget*>& items);
  QList<QWidget*> rightBarItems() const;
  void setRightBarItems(const QList<QWidget*>& items);
  bool hidesBackButton() const { return m_hidesBackButton; }
  void setHidesBackButton(bool hides);

  // The container whose stack holds this screen, or null.
  NavigationContainer* navigationContainer() const;
  // The screen (or host widget) this one is presented over, and the screen presented over this one.
  QWidget* presentingWidget() const { return m_presenting; }
  Screen* presentedScreen() const { return m_presented; }

  PresentationStyle modalPresentationStyle() const { return m_presentationStyle; }
  void setModalPresentationStyle(PresentationStyle style) { m_presentationStyle = style; }
  // Presents screen over this one (Presenter::present); the completion runs after the transition.
  bool present(Screen* screen, bool animated, std::function<void()> completion = {});
  // Dismisses the screen this one presents, or else this screen (or the presented screen holding it).
  void dismiss(bool animated, std::function<void()> completion = {});

  bool isViewLoaded() const { return m_loaded; }
  // Calls viewDidLoad once, before the screen first appears.
  void loadViewIfNeeded();

 signals:
  void navigationItemChanged();

 protected:
  virtual void viewDidLoad() {}
  virtual void viewWillAppear(bool /*animated*/) {}
  virtual void viewDidAppear(bool /*animated*/) {}
  virtual void viewWillDisappear(bool /*animated*/) {}
  virtual void viewDidDisappear(bool /*animated*/) {}
  virtual void viewDidLayoutSubviews() {}
  virtual void traitCollectionDidChange() {}
  virtual void viewWillTransition(const QSize& /*size*/) {}

  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class ScreenLifecycle;
  friend class Presenter;

  QString m_title;
  QPointer<QWidget> m_titleView;
  // Weak: an item on loan to the bar may go with the bar.
  QList<QPointer<QWidget>> m_leftItems;
  QList<QPointer<QWidget>> m_rightItems;
  bool m_hidesBackButton = false;
  bool m_loaded = false;
  PresentationStyle m_presentationStyle = PresentationStyle::FullScreen;
  QPointer<QWidget> m_presenting;
  QPointer<Screen> m_presented;
  bool m_beingDismissed = false;
};

// The container and the presenter drive the hooks through this; screens never call them themselves.
class ScreenLifecycle {
 public:
  static void willAppear(Screen* screen, bool animated);
  static void didAppear(Screen* screen, bool animated);
  static void willDisappear(Screen* screen, bool animated);
  static void didDisappear(Screen* screen, bool animated);
};
