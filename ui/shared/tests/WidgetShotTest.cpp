// Screenshots of the shared widgets as a phone shows them (safe-area insets 47 / 34), light and dark,
// kept as artefacts for review; each also checks that nothing is drawn in the wrong appearance.
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

#include <memory>

#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/Screen.h"
#include "platform/testing/UiHarness.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/BadgeButton.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/LabeledUISwitch.h"
#include "ui/shared/PaddingLabel.h"
#include "ui/shared/PrimaryButton.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/SecondaryButton.h"
#include "ui/shared/Toast.h"
#include "ui/shared/VelunoraTabBar.h"
#include "ui/shared/VelunoraTitleLabel.h"

namespace {

// Every widget of the shared set on one screen, placed by hand.
class GalleryScreen : public Screen {
 public:
  // Positions are offsets below the top safe-area inset; with the test's 47-pixel inset, the title
  // sits at y 55 and the primary button at y 99.
  GalleryScreen() {
    setObjectName("gallery");
    setAutoFillBackground(true);
    const QMargins safe = DeviceTraits::safeAreaInsets();
    auto* title = new VelunoraTitleLabel(false);
    title->setParent(this);
    title->setText("Scan");
    title->setGeometry(95, safe.top() + 8, 200, 28);
    auto* primary = new PrimaryButton();
    primary->setParent(this);
    primary->setTitle("Repeat scan");
    primary->setGeometry(16, safe.top() + 52, 358, 48);
    auto* secondary = new SecondaryButton();
    secondary->setParent(this);
    secondary->setTitle("Skip");
    secondary->setGeometry(16, safe.top() + 112, 358, 48);
    auto* padding = new PaddingLabel();
    padding->setParent(this);
    padding->setText("Hold the page steady");
    padding->setAutoFillBackground(true);
    // The padding label takes toast colours: black at alpha 150 behind white text.
    QPalette toastColours = padding->palette();
    toastColours.setColor(QPalette::Window, QColor(0, 0, 0, 150));
    toastColours.setColor(QPalette::WindowText, Qt::white);
    padding->setPalette(toastColours);
    padding->setGeometry(16, safe.top() + 176, 220, 36);
    auto* toggle = new LabeledUISwitch("Auto capture");
    toggle->setParent(this);
    toggle->setGeometry(16, safe.top() + 228, 220, 40);
    // The torch and finish buttons sit 300 below the inset, inside the dark band paintEvent draws
    // from 280 to 390 below it.
    auto* torch = new ButtonImageAboveText(true, QMargins(8, 8, 8, 8), Qt::white, Qt::yellow);
    torch->setParent(this);
    torch->setIcon("torch");
    torch->setText("Light");
    torch->setGeometry(16, safe.top() + 300, 72, 72);
    auto* finish = new BadgeButton(true, QMargins(8, 8, 8, 8));
    finish->setParent(this);
    finish->setIcon("finish");
    finish->setText("Done");
    finish->setGeometry(300, safe.top() + 300, 72, 72);
    // A two-character badge, so the capsule case is drawn.
    finish->updateBadge("12");
    auto* tabs = new VelunoraTabBar();
    tabs->setParent(this);
    int tag = 1;
    const std::pair<const char*, const char*> items[] = {{"Crop", "crop"},      {"Rotate", "rotateRight"},
                                                         {"Filter", "filter"},  {"Arrange", "pageArrangement"},
                                                         {"Retake", "retake"},  {"Add", "addOutlined"}};
    // Each item gets its caption and an icon looked up by name; tags count up from 1, so Crop is 1
    // and Add is 6.
    for (const auto& [title, icon] : items) tabs->addItem(title, Helper::templateImageWithFallback(icon), tag++);
    // The bar is 49 high plus the bottom inset and ends at the window's bottom edge; with the 34
    // inset it is 83 high.
    tabs->setGeometry(0, UiHarness::kWindowHeight - safe.bottom() - 49, UiHarness::kWindowWidth, 49 + safe.bottom());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Dark behind the white camera buttons, the surface colour elsewhere.
    QPainter painter(this);
    painter.fillRect(rect(), SystemColors::color(SystemColor::Background));
    // The band is 110 high from 280 below the top inset, enough to hold the 72-high buttons placed
    // at 300.
    painter.fillRect(QRect(0, 280 + DeviceTraits::safeAreaInsets().top(), width(), 110), QColor(40, 40, 40));
  }
};

class WidgetShotTest : public UiHarness {
 public:
  // Resets the current values and sets phone insets of 47 top and 34 bottom before any gallery is
  // built, because GalleryScreen reads the insets in its constructor.
  void SetUp() override {
    UiHarness::SetUp();
    CurrentValues::resetForTest();
    DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  }
  // Undoes each shared setting that SetUp and setDark change (the dark-mode flag, the style and
  // the insets) before the harness tears down, so later tests start light with no insets.
  void TearDown() override {
    CurrentValues::currentColorConfiguration()->hasDarkMode = false;
    Appearance::instance().setStyle(Appearance::Style::Light);
    DeviceTraits::setSafeAreaInsets(QMargins());
    UiHarness::TearDown();
  }
  // Sets the colour configuration's dark flag and the appearance style together, the same pairing
  // the other dark tests use.
  void setDark(bool dark) {
    CurrentValues::currentColorConfiguration()->hasDarkMode = dark;
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
  }
};

TEST_F(WidgetShotTest, WidgetsToastsDialogsAndAlertsInBothAppearances) {
  // Each appearance runs the same sequence on a fresh gallery: the widgets, then a toast, a
  // progress dialog and an error alert, each shot with a -light or -dark suffix.
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const QString suffix = dark ? "-dark" : "-light";
    setDark(dark);
    auto* gallery = new GalleryScreen();
    presentOverWindow(gallery);
    shot("widgets" + suffix);

    // The configuration has no view, so the toast goes to the top-most presented screen, the
    // gallery; reset() destroys it before the dialog is shown.
    std::unique_ptr<Toast> toast(Toast::text("Page saved", "3 pages", ToastConfiguration{}));
    toast->show();
    advance(1000);
    shot("toast" + suffix);
    toast.reset();

    auto* dialog = new ProgressDialog("Processing pages", false);
    dialog->show(gallery, {}, 0);
    // Waits one presenter transition so the dialog is fully in before its bar is set to 40 and
    // measured.
    advance(Presenter::kTransitionMs);
    dialog->progressBar()->setValue(40);
    EXPECT_EQ(dialog->progressBar()->height(), ProgressDialog::kBarHeight) << "a thin bar";
    shot("progress-dialog" + suffix);
    // Closing also takes one transition, which is waited out before the alert is shown.
    dialog->close({});
    advance(Presenter::kTransitionMs);

    AlertHandler::showError(gallery, "The page could not be loaded.", "trace");
    advance(1500);
    ASSERT_NE(alert(), nullptr);
    shot("error-alert" + suffix);
    // Dismisses the alert through its errorOkAction before the gallery goes.
    alert()->triggerAction("errorOkAction");
    advance(Presenter::kTransitionMs);

    gallery->dismiss(false);
    // Lets the gallery's dismissal finish, so the next appearance presents its gallery on an empty
    // window.
    runUntilIdle();
  }
}

}  // namespace
