/*
 * Tests modal presentation on top of a navigation container: where overlays sit, chains of
 * presented screens, alerts and action sheets, and the navigation bar. The fixture roots the
 * container on recording screen "A" and shows it over the window. makeAlert builds an alert or
 * sheet whose two actions log "cancel" and "ok" into the same list the screen hooks write to;
 * unlike the lifecycle fixture, this one keeps its setup entries in the log. Widgets are found by
 * object name through the harness helpers rectOf, tap and find. Drawing is checked on window grabs
 * with drawsColour and drawsIn.
 */
#include <QLabel>
#include <QPushButton>

#include "RecordingScreen.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/testing/InkRows.h"
#include "platform/testing/UiHarness.h"

namespace {

class PresenterTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    root = new RecordingScreen("A", &log);
    container = new NavigationContainer(root);
    presentOverWindow(container);
  }
  // Actions are added with cancel first; an action sheet moves cancel to the end, as the sheet
  // test checks.
  AlertView* makeAlert(AlertView::Style style) {
    auto* alertView = new AlertView("Error", "The page could not be loaded.", style);
    // The third argument is the action's identifier, which tap and triggerAction look it up by.
    alertView->addAction("Cancel", AlertView::ActionStyle::Cancel, "cancelAction", [this] { log.append("cancel"); });
    alertView->addAction("OK", AlertView::ActionStyle::Default, "errorOkAction", [this] { log.append("ok"); });
    return alertView;
  }

  QStringList log;
  RecordingScreen* root = nullptr;
  NavigationContainer* container = nullptr;
};

TEST_F(PresenterTest, OverlaysCoverTheWindowOrOnlyTheirPresenter) {
  EXPECT_EQ(container->geometry(), window()->rect());
  auto* context = new RecordingScreen("Hint", &log);
  context->setModalPresentationStyle(PresentationStyle::OverCurrentContext);
  ASSERT_TRUE(root->present(context, false));
  // An over-current-context presentation takes its presenter's rectangle, below the bar, not the
  // whole window.
  EXPECT_EQ(rectOf("Hint"), rectOf("A"));
  EXPECT_EQ(rectOf("A").top(), NavigationBar::kHeight) << "the screen sits below the bar";

  // After the resize, both the container and the overlay follow the new size.
  window()->resize(600, 500);
  runUntilIdle();
  EXPECT_EQ(container->geometry(), QRect(0, 0, 600, 500)) << "overlays follow the window";
  EXPECT_EQ(rectOf("Hint"), rectOf("A"));
}

TEST_F(PresenterTest, ChainOfPresentedScreensAndItsTop) {
  auto* first = new RecordingScreen("First", &log);
  auto* second = new RecordingScreen("Second", &log);
  ASSERT_TRUE(root->present(first, false));
  // The root already presents First, so a second present from it fails.
  EXPECT_FALSE(root->present(new RecordingScreen("Refused", &log), false)) << "one presentation at a time";
  ASSERT_TRUE(first->present(second, false));
  EXPECT_EQ(Presenter::topMostPresented(window()), second);
  EXPECT_EQ(root->presentedScreen(), first);
  EXPECT_EQ(second->presentingWidget(), first);

  // Dismissing the first takes the second with it.
  QPointer<Screen> watchFirst(first), watchSecond(second);
  // Dismissing from the root removes First and Second, which First presents, together.
  root->dismiss(false);
  runUntilIdle();
  EXPECT_TRUE(watchFirst.isNull());
  EXPECT_TRUE(watchSecond.isNull());
  // With nothing presented, the container itself is the top of the window.
  EXPECT_EQ(Presenter::topMostPresented(window()), container);
  EXPECT_EQ(root->presentedScreen(), nullptr);
}

TEST_F(PresenterTest, AlertActionIsTappedByIdentifierAndRunsAfterTheDismissal) {
  AlertView* alertView = makeAlert(AlertView::Style::Alert);
  ASSERT_TRUE(root->present(alertView, true));
  advance(Presenter::kTransitionMs);
  ASSERT_EQ(alert(), alertView);
  EXPECT_EQ(alert()->alertTitle(), "Error");
  EXPECT_EQ(alert()->actionIdentifiers(), (QStringList{"cancelAction", "errorOkAction"}));
  // Unlike a full-screen presentation, an alert does not make A disappear.
  EXPECT_FALSE(log.contains("A.viewWillDisappear")) << "an alert leaves the screen under it on screen";
  // An unknown identifier runs nothing and returns false.
  EXPECT_FALSE(alertView->triggerAction("nope"));

  tap("errorOkAction");
  tap("errorOkAction");  // a second tap while it goes does nothing
  // The handler runs only once the dismissal transition has ended, and only once for both taps.
  EXPECT_FALSE(log.contains("ok")) << "the handler waits for the dismissal";
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log.filter("ok").size(), 1);
  EXPECT_EQ(alert(), nullptr);
}

// Whether image draws a pixel close to colour (antialiased text reaches it only in its strokes).
bool drawsColour(const QImage& image, const QColor& colour) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
          qAbs(c.blue() - colour.blue()) < 40) {
        return true;
      }
    }
  }
  return false;
}

// Whether anything is drawn in rect of the window's picture: a pixel that differs from its top left one.
bool drawsIn(const QImage& picture, const QRect& rect) { return inkRows(picture, rect, 30).any(); }

TEST_F(PresenterTest, SpinnerIsNotDrawnWhileAnAlertIsUpAndTurnsAgainAfter) {
  auto* spinner = new ActivityIndicator(ActivityIndicator::Size::Large, root);
  spinner->setObjectName("spinner");
  spinner->move(24, 120);  // clear of the centred alert's panel
  spinner->startAnimating();
  advance(100);
  // 100 ms after starting, the spinner has drawn something inside its own rectangle.
  EXPECT_TRUE(drawsIn(window()->grab().toImage(), rectOf("spinner")));

  AlertView* alertView = makeAlert(AlertView::Style::Alert);
  ASSERT_TRUE(root->present(alertView, true));
  advance(Presenter::kTransitionMs + 100);
  // A full transition plus 100 ms after the alert is presented, nothing differs inside the
  // spinner's rectangle.
  EXPECT_FALSE(drawsIn(window()->grab().toImage(), rectOf("spinner")));

  // Triggered directly, without a tap; the spinner must keep turning and be drawn again once the
  // alert is gone.
  alertView->triggerAction("errorOkAction");
  advance(Presenter::kTransitionMs + 100);
  EXPECT_TRUE(spinner->isAnimating());
  EXPECT_TRUE(drawsIn(window()->grab().toImage(), rectOf("spinner")));
}

TEST_F(PresenterTest, AlertsAndSheetsDrawTintedActionsOnARoundedPanelInBothAppearances) {
  // Top and bottom safe-area insets of 47 and 34; the sheet's cancel action must keep clear of the
  // bottom one.
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  for (Appearance::Style style : {Appearance::Style::Light, Appearance::Style::Dark}) {
    const bool dark = style == Appearance::Style::Dark;
    SCOPED_TRACE(dark ? "dark" : "light");
    Appearance::instance().setStyle(style);
    for (AlertView::Style kind : {AlertView::Style::Alert, AlertView::Style::ActionSheet}) {
      AlertView* view = makeAlert(kind);
      // Only the sheet gets a destructive action, which must be drawn in red.
      if (kind == AlertView::Style::ActionSheet) view->addAction("Delete", AlertView::ActionStyle::Destructive, "deleteAction");
      ASSERT_TRUE(root->present(view, false));
      const QImage pixels = window()->grab().toImage();
      // Inside the hairlines and the rounded corners: every pixel is the panel's or the tint's blue, none
      // grey or black.
      const int corner = AlertView::kAlertCornerRadius;
      // The OK action's rectangle shrunk by the corner radius at the sides and bottom and by one
      // pixel at the top, to skip the hairlines and the rounded corners.
      const QImage ok = pixels.copy(rectOf("errorOkAction").adjusted(corner, 1, -corner, -corner));
      EXPECT_TRUE(drawsColour(ok, SystemColors::color(SystemColor::Tint)));
      const QColor panelColour = SystemColors::color(SystemColor::SecondaryBackground);
      int notTinted = 0;
      for (int y = 0; y < ok.height(); ++y) {
        for (int x = 0; x < ok.width(); ++x) {
          const QColor c = ok.pixelColor(x, y);
          const int offPanel = qAbs(c.red() - panelColour.red()) + qAbs(c.blue() - panelColour.blue());
          // A pixel counts as untinted when its red and blue are more than 60 off the panel's in
          // total and its blue is not at least 40 above its red; a grey pixel, with equal red and
          // blue, is counted whenever it is that far from the panel.
          if (offPanel > 60 && c.blue() < c.red() + 40) ++notTinted;
        }
      }
      EXPECT_EQ(notTinted, 0);
      const QRect panel = rectOf("alertPanel");
      // The panel's top-left pixel lies in the cut-off corner, while a pixel 20 in and 2 down is
      // plain panel.
      EXPECT_NE(pixels.pixelColor(panel.topLeft()), panelColour) << "the corner is rounded off";
      EXPECT_EQ(pixels.pixelColor(panel.left() + 20, panel.top() + 2), panelColour);
      if (kind == AlertView::Style::Alert) {
        EXPECT_EQ(rectOf("cancelAction").top(), rectOf("errorOkAction").top()) << "two actions side by side";
        EXPECT_EQ(rectOf("cancelAction").height(), AlertView::kAlertActionHeight);
      } else {
        EXPECT_TRUE(drawsColour(pixels.copy(rectOf("deleteAction")), SystemColors::color(SystemColor::Red)));
        // The sheet's cancel action starts one sheet margin below the last other action.
        EXPECT_EQ(rectOf("cancelAction").top(), rectOf("deleteAction").bottom() + 1 + AlertView::kSheetMargin)
            << "the cancel action sits apart";
        // Cancel's bottom edge sits one sheet margin above the 34-pixel bottom inset.
        EXPECT_EQ(rectOf("cancelAction").bottom(), window()->height() - 1 - 34 - AlertView::kSheetMargin);
      }
      shot(QString("%1-%2").arg(kind == AlertView::Style::Alert ? "alert" : "sheet", dark ? "dark" : "light"));
      // The cancel action closes the alert so the next style or appearance can be presented from
      // the root.
      ASSERT_TRUE(view->triggerAction("cancelAction"));
      advance(Presenter::kTransitionMs);
      ASSERT_EQ(alert(), nullptr);
    }
  }
  // Sets the light style and zero insets again, so later tests start from them.
  Appearance::instance().setStyle(Appearance::Style::Light);
  DeviceTraits::setSafeAreaInsets(QMargins());
}

TEST_F(PresenterTest, SheetSitsAtTheBottomOnAPhoneAndBesideItsSourceOnAPad) {
  auto* source = new QPushButton("Import", root);
  source->setObjectName("importButton");
  source->setGeometry(20, 100, 80, 30);
  source->show();
  for (DeviceIdiom idiom : {DeviceIdiom::Phone, DeviceIdiom::Pad}) {
    SCOPED_TRACE(idiom == DeviceIdiom::Pad ? "pad" : "phone");
    // The idiom alone decides where the sheet goes; the source widget is the same in both rounds.
    DeviceTraits::setIdiom(idiom);
    AlertView* sheet = makeAlert(AlertView::Style::ActionSheet);
    sheet->addAction("Delete", AlertView::ActionStyle::Destructive, "deleteAction");
    sheet->setSourceWidget(source);
    ASSERT_TRUE(root->present(sheet, false));
    // The sheet reorders its actions: cancel, added first by makeAlert, comes last.
    EXPECT_EQ(sheet->actionIdentifiers(), (QStringList{"errorOkAction", "deleteAction", "cancelAction"}))
        << "cancel goes last";
    const QRect panel = rectOf("alertPanel");
    if (idiom == DeviceIdiom::Phone) {
      // On a phone the sheet spans the window width less a margin on each side and sits one margin
      // above the bottom.
      EXPECT_EQ(panel.bottom(), window()->height() - 1 - AlertView::kSheetMargin);
      EXPECT_EQ(panel.width(), window()->width() - 2 * AlertView::kSheetMargin);
    } else {
      EXPECT_EQ(panel.width(), AlertView::kPopoverWidth);
      // On a pad it is a popover of fixed width, starting one margin below the source button.
      EXPECT_EQ(panel.top(), rectOf("importButton").bottom() + 1 + AlertView::kSheetMargin);
    }
    tap("cancelAction");
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(alert(), nullptr);
  }
  // Each round's cancel tap logged once.
  EXPECT_EQ(log.filter("cancel").size(), 2);
}

TEST_F(PresenterTest, NavigationBarShowsTheTopScreensItemAndItsBackButtonPops) {
  root->setTitle("Pages");
  auto* close = new QPushButton("Close");
  close->setObjectName("closeButton");
  root->setRightBarItems({close});
  runUntilIdle();
  EXPECT_EQ(find<QLabel>("navigationTitle")->text(), "Pages");
  // The root has nothing to go back to, so the back button is hidden.
  EXPECT_FALSE(find("navigationBackButton")->isVisibleTo(window()));
  // A right bar item sits one item spacing in from the window's right edge.
  EXPECT_EQ(rectOf("closeButton").right(), window()->width() - 1 - NavigationBar::kItemSpacing);

  auto* next = new RecordingScreen("B", &log);
  next->setTitle("Filter");
  container->push(next, false);
  EXPECT_EQ(find<QLabel>("navigationTitle")->text(), "Filter");
  EXPECT_TRUE(find("navigationBackButton")->isVisibleTo(window()));
  // The bar shows only the top screen's items, so the root's Close button is hidden while B is on
  // top.
  EXPECT_FALSE(close->isVisibleTo(window())) << "the root's item went back with its screen";
  next->setTitle("Filter 2");
  // A title change on the top screen shows in the bar at once.
  EXPECT_EQ(find<QLabel>("navigationTitle")->text(), "Filter 2");

  tap("navigationBackButton");
  advance(NavigationContainer::kTransitionMs);
  EXPECT_EQ(container->topScreen(), root);
  // After the pop, the root's item and title come back.
  EXPECT_TRUE(close->isVisibleTo(window()));
  EXPECT_EQ(find<QLabel>("navigationTitle")->text(), "Pages");
}

TEST_F(PresenterTest, SafeAreaMovesTheBarDown) {
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  window()->resize(UiHarness::kWindowWidth, UiHarness::kWindowHeight + 1);
  runUntilIdle();
  // The screen starts below the 47-pixel top inset plus the bar.
  EXPECT_EQ(rectOf("A").top(), 47 + NavigationBar::kHeight);
}

}  // namespace
