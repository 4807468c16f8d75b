/*
 * Drives ProgressDialog and AlertHandler over a plain screen presented on the harness window,
 * advancing the harness clock through show delays and presentation transitions. ProgressDialog is
 * presented only after its delay, and runs its shown completion when the transition ends. When
 * closed it runs each close completion once, whether or not it was ever presented, and is then
 * deleted from the event loop. AlertHandler queues error and question alerts on the main queue and
 * drops them when their presenter is gone. openURL hands the URL to QDesktopServices.
 */
#include <QDesktopServices>
#include <QLabel>
#include <QProgressBar>

#include <vector>

#include "platform/kit/AlertView.h"
#include "platform/kit/Presenter.h"
#include "platform/testing/UiHarness.h"
#include "ui/shared/AlertHandler.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/ProgressDialog.h"

namespace {

class PlainScreen : public Screen {
 public:
  PlainScreen() { setObjectName("plainScreen"); }
};

class DialogAndAlertTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    screen = new PlainScreen();
    presentOverWindow(screen);
  }
  // Held as a QPointer, so a screen a test dismisses reads as null instead of dangling.
  QPointer<PlainScreen> screen;
};

TEST_F(DialogAndAlertTest, DialogAppearsOnlyAfterItsDelay) {
  QPointer<ProgressDialog> dialog = new ProgressDialog("Processing pages", false);
  int shown = 0;
  // The last argument is the delay in seconds; 0.3 means presentation starts at 300 ms, as the
  // next checks show.
  dialog->show(screen, [&] { ++shown; }, 0.3);
  advance(299);
  EXPECT_EQ(Presenter::presentedOver(screen), nullptr);
  advance(1);
  EXPECT_EQ(Presenter::presentedOver(screen), dialog.data());
  EXPECT_EQ(shown, 0);  // the presentation is still running
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(shown, 1);
  dialog->progressBar()->setValue(40);
  // The box has a fixed 300 × 80 size and is centred on the screen.
  EXPECT_EQ(rectOf("progressDialogBox").size(), QSize(300, 80));
  EXPECT_EQ(rectOf("progressDialogBox").center(), screen->geometry().center());
  shot("progress-dialog");

  int closedCount = 0;
  dialog->close([&] { ++closedCount; });
  dialog->close([&] { ++closedCount; });  // already closed: at once, no second dismissal
  EXPECT_EQ(closedCount, 1);
  // The first close's completion waits for the dismissal transition. runUntilIdle then lets the
  // deferred deletion of the dialog happen.
  advance(Presenter::kTransitionMs);
  runUntilIdle();
  EXPECT_EQ(closedCount, 2);
  EXPECT_EQ(Presenter::presentedOver(screen), nullptr);
  EXPECT_TRUE(dialog.isNull());
}

TEST_F(DialogAndAlertTest, DialogClosedBeforeItsDelayIsNeverShownAndLosesNoCompletion) {
  QPointer<ProgressDialog> dialog = new ProgressDialog(QString(), true);
  QPointer<QProgressBar> bar = dialog->progressBar();
  int shown = 0;
  std::vector<int> closedOrder;
  dialog->show(screen, [&] { ++shown; }, 0.3);
  advance(100);
  // Closing before the delay cancels the pending presentation. The completion runs at once, since
  // there is nothing on screen to dismiss.
  dialog->close([&] { closedOrder.push_back(1); });
  EXPECT_EQ(closedOrder, std::vector<int>{1});
  ASSERT_FALSE(dialog.isNull());  // deleted later, from the event loop
  dialog->close([&] { closedOrder.push_back(2); });
  EXPECT_EQ(closedOrder, (std::vector<int>{1, 2}));
  // Well past the 0.3 s delay, to show that the cancelled presentation never fires.
  advance(1000);
  runUntilIdle();
  EXPECT_EQ(shown, 0);
  EXPECT_EQ(Presenter::presentedOver(screen), nullptr);
  EXPECT_TRUE(dialog.isNull());  // not left behind
  EXPECT_TRUE(bar.isNull());     // nor its bar, which never joined the view it did not load
}

TEST_F(DialogAndAlertTest, IndeterminateDialogShowsSpinnerAndMessage) {
  auto* dialog = new ProgressDialog("Deleting pages", true);
  dialog->show(screen, {}, 0);
  advance(Presenter::kTransitionMs);
  ASSERT_NE(find("progressDialogSpinner"), nullptr);
  EXPECT_TRUE(find("progressDialogSpinner")->isVisible());
  EXPECT_EQ(find<QLabel>("progressDialogMessage")->text(), "Deleting pages");
  EXPECT_TRUE(find<QLabel>("progressDialogMessage")->font().bold());
  EXPECT_FALSE(dialog->progressBar()->isVisible());
}

TEST_F(DialogAndAlertTest, ErrorAlertTracesTheTraceTextAndShowsTheMessage) {
  struct Case {
    const char* traceText;
    const char* traced;
  };
  for (const Case& c : {Case{"ViewControllerEditImage didCrop() loading image failed",
                             "ViewControllerEditImage didCrop() loading image failed"},
                        Case{"", "The page could not be loaded."}}) {
    SCOPED_TRACE(c.traceText);
    StubCore recording;
    // The recording core becomes the current one for this case and is set back at the end of the
    // loop body, before it goes out of scope.
    CoreApi::setCurrentForTest(&recording);
    AlertHandler::showError(screen, "The page could not be loaded.", c.traceText);
    EXPECT_EQ(alert(), nullptr);  // presented through the main queue, never at once
    advance(Presenter::kTransitionMs);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->alertTitle(), Bundle::localizedString("Error"));
    EXPECT_EQ(alert()->message(), "The page could not be loaded.");
    EXPECT_EQ(alert()->actionIdentifiers(), QStringList{"errorOkAction"});
    // Each alert adds one trace line at level 3. With an empty trace text, the message itself is
    // traced instead.
    EXPECT_EQ(recording.traceLines(), (std::vector<StubCore::TraceLine>{{3, c.traced}}));
    if (*c.traceText) shot("error-alert");
    tap("errorOkAction");
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(alert(), nullptr);
    CoreApi::setCurrentForTest(&core());
  }
}

TEST_F(DialogAndAlertTest, QuestionAlertAnswersThroughItsHandler) {
  for (const char* action : {"questionCancelAction", "questionOkAction"}) {
    SCOPED_TRACE(action);
    std::vector<bool> answers;
    // The handler receives true only for the OK action and false for cancel.
    AlertHandler::showQuestion(screen, "Allow camera access?", [&](bool ok) { answers.push_back(ok); });
    advance(Presenter::kTransitionMs);
    ASSERT_NE(alert(), nullptr);
    // The question alert also uses the localized "Error" title.
    EXPECT_EQ(alert()->alertTitle(), Bundle::localizedString("Error"));
    EXPECT_EQ(alert()->actionIdentifiers(), (QStringList{"questionCancelAction", "questionOkAction"}));
    tap(action);
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(answers, std::vector<bool>{std::string(action) == "questionOkAction"});
  }
}

TEST_F(DialogAndAlertTest, AlertForAPresenterGoneBeforeItsTurnIsDropped) {
  AlertHandler::showError(screen, "gone", "");
  // Dismissing the presenter before the queued alert gets its turn makes the alert drop, so
  // nothing is presented.
  screen->dismiss(false);
  runUntilIdle();
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(alert(), nullptr);
}

// setUrlHandler invokes the handler by slot name, so this class needs Q_OBJECT, a real slot and
// the moc include at the end of the file.
class UrlRecorder : public QObject {
  Q_OBJECT
 public slots:
  void handle(const QUrl& url) { urls.push_back(url); }

 public:
  std::vector<QUrl> urls;
};

TEST_F(DialogAndAlertTest, OpenUrlRunsTheCompletionAtOnce) {
  UrlRecorder recorder;
  QDesktopServices::setUrlHandler("velunora-test", &recorder, "handle");
  bool done = false;
  AlertHandler::openURL(QUrl("velunora-test://settings"), [&] { done = true; });
  // The handler has already run inside openURL, so unsetting it before the checks loses neither
  // the completion nor the recorded URL.
  QDesktopServices::unsetUrlHandler("velunora-test");
  EXPECT_TRUE(done);
  EXPECT_EQ(recorder.urls, std::vector<QUrl>{QUrl("velunora-test://settings")});
}

}  // namespace

#include "DialogAndAlertTest.moc"
