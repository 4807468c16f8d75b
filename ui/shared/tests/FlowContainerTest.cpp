/*
 * Runs NavigationControllerVelunora, the container around a scan or photo-payment flow, through
 * its reporting, titles, bar buttons, appearance, back handling and file analysis. startFlow
 * configures a container in one mode with the fixture's delegates and configuration, presents it
 * and lets the transition end. Each delegate writes lines such as "scan:true" or "payment:none"
 * into log, which the cases compare. Analysis goes through the current CoreApi, which tests
 * replace with ScoredCore or a blocking FaultingCore; TearDown sets it back to the harness core.
 */
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <vector>

#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/coreapi/FaultingCore.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/Presenter.h"
#include "platform/pdf/tests/PdfFixtures.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"
#include "ui/shared/VelunoraTitleLabel.h"
#include "ui/shared/tests/FlowReports.h"
#include "ui/shared/tests/StandInScreens.h"

namespace {

// A core whose analysis gives a chosen text and score; everything else goes to the wrapped core.
class ScoredCore : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  // Returns the chosen text, or nothing once json is reset, instead of running the wrapped core's
  // analysis.
  std::optional<std::string> libAnalyze() override { return json; }
  // The score ignores the text, so each case controls whether a result is usable through score
  // alone.
  int libCheckAnalyzeResultValid(const std::string&) override { return score; }

  std::optional<std::string> json = std::string("{\"IBAN\":\"DE89370400440532013000\"}");
  int score = 1;
};

class FlowContainerTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    // CurrentValues holds module-wide state such as the payment mode and the published
    // configuration, so each test starts from a reset.
    CurrentValues::resetForTest();
    stand_in::registerFactories();
    scanDelegate = std::make_shared<RecordingScanDelegate>(&log);
    paymentDelegate = std::make_shared<RecordingPaymentDelegate>(&log);
  }
  void TearDown() override {
    // Tests replace the current core with local objects; setting it back here keeps a destroyed
    // core from staying current.
    CoreApi::setCurrentForTest(&core());
    UiHarness::TearDown();
  }

  // A scan flow (or a photo payment) around root, configured and shown over the window.
  NavigationControllerVelunora* startFlow(Screen* root, bool photoPayment) {
    auto* flow = new NavigationControllerVelunora(root);
    if (photoPayment) {
      // The mode is set before configure. The first test shows that a flow keeps the mode it had
      // when configured, even when the module-wide mode changes later.
      CurrentValues::setPhotoPaymentMode(true);
      flow->photoPaymentDelegate = paymentDelegate;
      flow->scanConfig = &paymentConfig;
    } else {
      flow->scanDelegate = scanDelegate;
      flow->scanConfig = &scanConfig;
    }
    flow->configure();
    flow->presentOnTop();
    // Advancing past the presentation means the flow is fully shown when it is returned.
    advance(Presenter::kTransitionMs);
    return flow;
  }

  QStringList log;
  int backPresses = 0;
  std::shared_ptr<RecordingScanDelegate> scanDelegate;
  std::shared_ptr<RecordingPaymentDelegate> paymentDelegate;
  DocumentScannerConfiguration scanConfig;
  PhotoPaymentConfiguration paymentConfig;
};

TEST_F(FlowContainerTest, FinishAndCancelReportOnceThroughTheModeTheFlowWasConfiguredIn) {
  struct Case {
    const char* name;
    bool photoPayment;
    std::function<void(NavigationControllerVelunora*)> end;
    QStringList expected;
  };
  // A payment finish with text reports that text. With no text it falls back to the stored
  // analyzeResult, and then to "none". Cancel reports "none" even when a result is stored.
  // Whichever of finish or cancel comes first is the only report.
  const Case cases[] = {
      {"scan finish", false, [](auto* f) { f->finish(); }, {"scan:true"}},
      {"scan cancel", false, [](auto* f) { f->cancel(); }, {"scan:false"}},
      {"payment text", true, [](auto* f) { f->finish("{\"a\":1}"); }, {"payment:{\"a\":1}"}},
      {"payment stored result", true,
       [](auto* f) {
         f->analyzeResult = "{\"stored\":1}";
         f->finish();
       },
       {"payment:{\"stored\":1}"}},
      {"payment nothing analysed", true, [](auto* f) { f->finish(); }, {"payment:none"}},
      {"payment cancel with a stored result", true,
       [](auto* f) {
         f->analyzeResult = "{\"stored\":1}";
         f->cancel();
       },
       {"payment:none"}},
      {"cancel then a late finish", true,
       [](auto* f) {
         f->cancel();
         f->finish("{\"late\":1}");
       },
       {"payment:none"}},
      {"finish then cancel", false,
       [](auto* f) {
         f->finish();
         f->cancel();
       },
       {"scan:true"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    const size_t tracesBefore = core().traceLines().size();
    auto* flow = startFlow(new stand_in::ViewControllerScan(), c.photoPayment);
    // The module-wide mode changing under the flow does not change whom it reports to.
    CurrentValues::setPhotoPaymentMode(!c.photoPayment);
    int completions = 0;
    c.end(flow);
    flow->cancel([&] { ++completions; });  // always late here: reports nothing, still completes
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(log, c.expected);
    EXPECT_GT(core().traceLines().size(), tracesBefore) << "a late report is traced";
    // Dismissed without animation and drained, so the next case starts with nothing presented.
    Presenter::dismiss(flow, false);
    runUntilIdle();
  }
}

TEST_F(FlowContainerTest, ASecondFlowEndsTheFirstOnceAsCancelledBeforeItIsShown) {
  struct Case {
    const char* name;
    bool firstIsPayment;
    bool secondIsPayment;
    QStringList expected;
  };
  // The expected lines follow the first flow's mode, whatever the second flow is. A scan flow's
  // delegate logs false and a payment flow's delegate logs none.
  const Case cases[] = {
      {"scan over scan", false, false, {"first:false"}},
      {"payment over payment", true, true, {"first:none"}},
      {"scan over payment", true, false, {"first:none"}},
      {"payment over scan", false, true, {"first:false"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    auto firstScan = std::make_shared<RecordingScanDelegate>(&log, "first");
    auto firstPayment = std::make_shared<RecordingPaymentDelegate>(&log, "first");
    // The mode the first flow is not in gets a delegate labelled "wrong", so any report to it
    // would show up in log.
    scanDelegate = c.firstIsPayment ? std::make_shared<RecordingScanDelegate>(&log, "wrong") : firstScan;
    paymentDelegate = c.firstIsPayment ? firstPayment : std::make_shared<RecordingPaymentDelegate>(&log, "wrong");
    // The first container is given both delegates: only the one of its own mode may hear of it.
    auto* first = startFlow(new stand_in::ViewControllerScan(), c.firstIsPayment);
    // Both delegates are given after startFlow, since startFlow sets only the delegate of its own
    // mode.
    first->scanDelegate = scanDelegate;
    first->photoPaymentDelegate = paymentDelegate;
    QPointer<NavigationControllerVelunora> firstWatch(first);
    // New delegates for the second flow, labelled so that its reports cannot be mistaken for the
    // first flow's.
    scanDelegate = std::make_shared<RecordingScanDelegate>(&log, "second");
    paymentDelegate = std::make_shared<RecordingPaymentDelegate>(&log, "second");
    // Built by hand instead of with startFlow, so the log can be checked right after presentOnTop,
    // before any transition time passes.
    auto* second = new NavigationControllerVelunora(new stand_in::ViewControllerScan());
    if (c.secondIsPayment) CurrentValues::setPhotoPaymentMode(true);
    second->scanDelegate = scanDelegate;
    second->photoPaymentDelegate = paymentDelegate;
    second->scanConfig = c.secondIsPayment ? static_cast<BaseScannerConfiguration*>(&paymentConfig) : &scanConfig;
    second->configure();
    second->presentOnTop();
    EXPECT_EQ(log, c.expected) << "told before the new flow is presented";
    advance(Presenter::kTransitionMs);
    runUntilIdle();
    EXPECT_EQ(log, c.expected);
    // The replaced container has been deleted, and the second flow is now the top presented one.
    EXPECT_TRUE(firstWatch.isNull());
    EXPECT_EQ(Presenter::topMostPresented(window()), second);
    Presenter::dismiss(second, false);
    runUntilIdle();
  }
}

TEST_F(FlowContainerTest, TitleOfEveryScreenAndTheDocumentTitleThatOverridesThem) {
  TextConfiguration* texts = scanConfig.textConfig();
  texts->textTitleScanPage = "Scan";
  texts->textTitleEditPage = "Edit";
  texts->textTitleFilterPage = "Filter";
  texts->textTitleCroppingPage = "Crop";
  texts->textTitleArrangementPage = "Arrange";
  texts->textTitleConfirmationPage = "Confirm";
  texts->textTitleScanTipsPage = "Tips";
  paymentConfig.textConfig()->textTitleScanPage = "Scan";
  auto* emptyResult = new EmptyResultScreen(&paymentConfig);
  emptyResult->title = "Nothing found";
  paymentConfig.setEmptyResultScreen(emptyResult);
  auto confirming = [] {
    auto* screen = new stand_in::ViewControllerPageArrangement();
    screen->isInConfirmationMode = true;
    return static_cast<Screen*>(screen);
  };
  struct Case {
    const char* name;
    std::function<Screen*()> make;
    bool payment;
    QString expected;  // null: no title view, and the unsupported line
  };
  // Each screen type takes its page title from the text configuration. The confirmation case is
  // the arrangement screen in confirmation mode. The no-result screen takes the title of the
  // configured empty-result screen.
  const std::vector<Case> cases = {
      {"scan", [] { return new stand_in::ViewControllerScan(); }, false, "Scan"},
      {"edit", [] { return new stand_in::ViewControllerEditImage(); }, false, "Edit"},
      {"filter", [] { return new stand_in::ViewControllerFilter(); }, false, "Filter"},
      {"cropping", [] { return new stand_in::ViewControllerPageCropping(); }, false, "Crop"},
      {"arrangement", [] { return new stand_in::ViewControllerPageArrangement(); }, false, "Arrange"},
      {"confirmation", confirming, false, "Confirm"},
      {"no result", [] { return new ViewControllerPhotoPaymentEmptyResult(false); }, true, "Nothing found"},
      {"unsupported", [] { return new stand_in::UnknownScreen(); }, false, QString()},
  };
  // When the document title is set it replaces every screen's title, including that of the screen
  // type with no title of its own.
  for (bool documentTitle : {false, true}) {
    texts->textDocumentTitle = documentTitle ? "Invoice" : QString();
    paymentConfig.textConfig()->textDocumentTitle = texts->textDocumentTitle;
    // Phone idiom, so setForIpad is expected to be false in every case below.
    DeviceTraits::setIdiom(DeviceIdiom::Phone);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (documentTitle ? " with document title" : ""));
      // The title text is read from the published configuration, so the matching one is published
      // for each case.
      CurrentValues::publish(c.payment ? static_cast<BaseScannerConfiguration*>(&paymentConfig) : &scanConfig);
      std::unique_ptr<Screen> screen(c.make());
      // The unsupported case is recognized by the line setTitleOnDemand prints to stdout, which is
      // captured here.
      testing::internal::CaptureStdout();
      NavigationControllerVelunora::setTitleOnDemand(screen.get());
      const std::string out = testing::internal::GetCapturedStdout();
      auto* title = qobject_cast<VelunoraTitleLabel*>(screen->titleView());
      const QString expected = documentTitle ? "Invoice" : c.expected;
      if (expected.isNull()) {
        EXPECT_EQ(title, nullptr);
        EXPECT_EQ(out, "setTitleOnDemand unsupported viewcontroller provided\n");
        continue;
      }
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->text(), expected);
      EXPECT_FALSE(title->setForIpad);
      EXPECT_EQ(out, "");
    }
  }
  // The scan screen's title is set for a pad only without a document title.
  texts->textDocumentTitle = QString();
  CurrentValues::publish(&scanConfig);
  stand_in::ViewControllerScan scan;
  NavigationControllerVelunora::setTitleOnDemand(&scan);
  ASSERT_NE(scan.titleView(), nullptr);
  // Without a document title, setForIpad follows whatever CurrentValues::isIpad reports.
  EXPECT_EQ(static_cast<VelunoraTitleLabel*>(scan.titleView())->setForIpad, CurrentValues::isIpad());
  // An empty title leaves the title view as it was.
  QWidget* before = scan.titleView();
  texts->textTitleScanPage = "";
  NavigationControllerVelunora::setTitleOnDemand(&scan);
  EXPECT_EQ(scan.titleView(), before);
}

TEST_F(FlowContainerTest, BarButtonTakesTitleIconTintAndAFontPerStyle) {
  // Colours and text sizes are read from the published configuration, so it is published first.
  CurrentValues::publish(&scanConfig);
  // The first colour is used without dark mode and the second with it, as the plain item below
  // shows.
  scanConfig.colorConfig()->setColorTopBarForeground(QColor(200, 10, 10), QColor(10, 200, 10));
  VelunoraButton withIcon("Close", "cross");
  BarButtonItem done(BarButtonItem::Style::Done);
  // A Done item takes the button's title and icon, the first foreground colour, and a bold
  // 17-pixel font.
  NavigationControllerVelunora::configureBarButtonItem(&done, &withIcon, false);
  EXPECT_EQ(done.title(), "Close");
  EXPECT_FALSE(done.image().isNull());
  EXPECT_EQ(done.tintColor(), QColor(200, 10, 10));
  EXPECT_TRUE(done.font().bold());
  EXPECT_EQ(done.font().pixelSize(), 17);

  VelunoraButton missingIcon(QString(), "noSuchIcon");
  scanConfig.textConfig()->textSizeTopToolbar = 14.0;
  scanConfig.colorConfig()->hasDarkMode = true;
  BarButtonItem plain;
  // An icon that does not exist leaves the image null, and an empty title stays empty. With
  // hasDarkMode set, the tint is the second colour. textSizeTopToolbar gives a 14-pixel font,
  // which is not bold for the plain style.
  NavigationControllerVelunora::configureBarButtonItem(&plain, &missingIcon, true);
  EXPECT_TRUE(plain.title().isEmpty());
  EXPECT_TRUE(plain.image().isNull());
  EXPECT_EQ(plain.tintColor(), QColor(10, 200, 10)) << "white only on a pad";
  EXPECT_FALSE(plain.font().bold());
  EXPECT_EQ(plain.font().pixelSize(), 14);
}

TEST_F(FlowContainerTest, ConfigurePublishesTheFlowAndFollowsTheAppearance) {
  scanConfig.source = 4;
  scanConfig.colorConfig()->setColorTopBarBackground(QColor(1, 2, 3), QColor(4, 5, 6));
  auto* flow = startFlow(new stand_in::ViewControllerScan(), false);
  // configure publishes the flow's configuration and its colour configuration into CurrentValues,
  // and the source value set above makes isCameraSource report true.
  EXPECT_EQ(CurrentValues::currentScanConfiguration(), &scanConfig);
  EXPECT_EQ(CurrentValues::currentColorConfiguration(), scanConfig.colorConfig());
  EXPECT_TRUE(CurrentValues::isCameraSource());
  EXPECT_EQ(flow->navigationBar()->backgroundColor(), QColor(1, 2, 3));
  // The flow follows the appearance style at once. Dark mode is set on the flow and on its colour
  // configuration, and the bar switches to the second background colour.
  Appearance::instance().setStyle(Appearance::Style::Dark);
  EXPECT_TRUE(flow->hasDarkMode);
  EXPECT_TRUE(scanConfig.colorConfig()->hasDarkMode);
  EXPECT_EQ(flow->navigationBar()->backgroundColor(), QColor(4, 5, 6));
  // With true, the bar foreground becomes white.
  flow->updateBarAppearance(true);
  EXPECT_EQ(flow->navigationBar()->foregroundColor(), QColor(Qt::white));
  // Appearance is a single shared instance, so the style is set back to light before the test
  // ends.
  Appearance::instance().setStyle(Appearance::Style::Light);
  // With the scan screen on top the flow allows only portrait; pushing the filter screen widens
  // the allowed orientations.
  EXPECT_EQ(flow->supportedInterfaceOrientations(), NavigationControllerVelunora::Orientations::Portrait);
  flow->push(new stand_in::ViewControllerFilter(), false);
  EXPECT_EQ(flow->supportedInterfaceOrientations(), NavigationControllerVelunora::Orientations::AllButUpsideDown);
  shot("flow-container");
}

TEST_F(FlowContainerTest, BackFromTheEditScreenRunsItsBackHandlingUnlessTheSwipeIsCancelled) {
  // One flow serves all three cases. Each case must end back at the scan root, which the last
  // check confirms.
  auto* flow = startFlow(new stand_in::ViewControllerScan(), false);
  struct Case {
    const char* name;
    std::function<void(FlowContainerTest*, NavigationControllerVelunora*)> leave;
    int expected;
  };
  // interactivePop(true) is a swipe that is abandoned and leaves the edit screen on top. Only the
  // edit screen's own pop counts, not the pop of a screen pushed above it.
  const Case cases[] = {
      {"back button", [](auto*, auto* f) { f->popScreen(false); }, 1},
      {"cancelled swipe, then a finished one",
       [](auto* t, auto* f) {
         t->interactivePop(true);
         EXPECT_EQ(t->backPresses, 0) << "a cancelled swipe";
         EXPECT_EQ(qobject_cast<stand_in::ViewControllerEditImage*>(f->topScreen()) != nullptr, true);
         t->interactivePop(false);
         // The finished swipe needs the container's transition time before the pop completes.
         t->advance(NavigationContainer::kTransitionMs);
       },
       1},
      {"a screen above the edit screen",
       [](auto* t, auto* f) {
         f->push(new stand_in::ViewControllerFilter(), false);
         f->popScreen(false);
         EXPECT_EQ(t->backPresses, 0) << "only the edit screen's own pop";
         f->popScreen(false);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backPresses = 0;
    auto* edit = new stand_in::ViewControllerEditImage();
    // The edit screen counts each run of its back handling in the fixture's counter.
    edit->backPresses = &backPresses;
    flow->push(edit, false);
    runUntilIdle();
    c.leave(this, flow);
    runUntilIdle();
    EXPECT_EQ(backPresses, c.expected);
    EXPECT_EQ(flow->screens().size(), 1);
  }
}

TEST_F(FlowContainerTest, AnalysisScoreDecidesBetweenHostAndTheNoResultScreen) {
  ScoredCore scored(core());
  CoreApi::setCurrentForTest(&scored);
  struct Case {
    int score;
    bool usable;
  };
  // In this table, negative scores and 8 or 16 on their own are not usable, while 1, 2, 4 and 1 +
  // 8 are usable.
  const Case cases[] = {{-2, false}, {-1, false}, {8, false}, {16, false},
                        {1, true},   {2, true},   {4, true},  {1 + 8, true}};
  // Each score runs both without and with a configured no-result screen, since only the path
  // without a completion uses that screen.
  for (bool withEmptyScreen : {false, true}) {
    paymentConfig.setEmptyResultScreen(withEmptyScreen ? new EmptyResultScreen(&paymentConfig) : nullptr);
    for (const Case& c : cases) {
      SCOPED_TRACE(QString("score %1%2").arg(c.score).arg(withEmptyScreen ? ", no-result screen" : "").toStdString());
      scored.score = c.score;
      // With a completion the caller decides.
      log.clear();
      // With a completion, the result goes only to the caller. The text is still stored in
      // analyzeResult, and no delegate hears of it.
      auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
      std::optional<bool> noResult;
      flow->analyzeFile(QUrl(), nullptr, flow->topScreen(), false, [&](bool none) { noResult = none; });
      runUntilIdle();
      EXPECT_EQ(noResult, !c.usable);
      EXPECT_EQ(flow->analyzeResult, QString::fromStdString(*scored.json));
      EXPECT_TRUE(log.isEmpty());
      // Without one the container decides.
      auto* dialog = new ProgressDialog("Analysing", true);
      // The second analysis runs on the same flow, this time with a progress dialog already shown
      // over its top screen.
      dialog->show(flow->topScreen(), {}, 0);
      advance(Presenter::kTransitionMs);
      flow->analyzeFile(QUrl(), dialog, flow->topScreen(), false);
      advance(Presenter::kTransitionMs);
      advance(NavigationContainer::kTransitionMs);
      // Only an unusable score with a no-result screen keeps the flow open: it pushes that screen
      // and tells the host nothing. The flow is dismissed here so that the check below holds in
      // every case.
      if (!c.usable && withEmptyScreen) {
        EXPECT_TRUE(log.isEmpty());
        EXPECT_NE(qobject_cast<ViewControllerPhotoPaymentEmptyResult*>(flow->topScreen()), nullptr);
        Presenter::dismiss(flow, false);
      } else {
        EXPECT_EQ(log, QStringList{"payment:" + QString::fromStdString(*scored.json)})
            << "usable or not, the host gets the text";
      }
      runUntilIdle();
      // Either the report or the dismissal above has removed the flow.
      EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
    }
  }
  // No analysis text at all: not usable, and the host hears of no text.
  scored.json.reset();
  // The no-result screen is cleared, so an unusable result goes to the host.
  paymentConfig.setEmptyResultScreen(nullptr);
  log.clear();
  auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
  flow->analyzeFile(QUrl(), nullptr, flow->topScreen(), false);
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log, QStringList{"payment:none"});
}

TEST_F(FlowContainerTest, AFlowClosedWhileItsAnalysisRunsReportsOnlyTheCancel) {
  ScoredCore scored(core());
  // slow wraps scored, so once the 500 ms block ends the call still returns ScoredCore's text.
  FaultingCore slow(static_cast<CoreApi&>(scored));
  slow.blockCall("libAnalyze", 500);
  CoreApi::setCurrentForTest(&slow);
  auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
  // The flow may be deleted by the dismissal, so the completion checks a QPointer before it calls
  // cancel.
  QPointer<NavigationControllerVelunora> watch(flow);
  flow->analyzeFile(QUrl(), nullptr, flow->topScreen(), false);
  // The user closes the flow while the analysis waits.
  Presenter::dismiss(flow, true, [watch] {
    if (watch) watch->cancel();
  });
  advance(Presenter::kTransitionMs);
  // Lets the blocked analysis finish after the flow is gone. Its text must not reach the host;
  // only the cancel does.
  advance(500);
  runUntilIdle();
  EXPECT_EQ(log, QStringList{"payment:none"});
}

TEST_F(FlowContainerTest, FilesRunThroughTheRealCoreAndAFileThatDoesNotLoadShowsTheImportError) {
  CoreApi& real = useRealCore();
  // The files load in the real core; the analysis is scripted, since without the text-recognition
  // worker the core's analysis only waits for page texts that never come.
  ScoredCore scored(real);
  CoreApi::setCurrentForTest(&scored);
  QTemporaryDir folder;
  const QString photo = QString(VELUNORA_RESOURCE_DIR) + "/../examples/photos/page-1.jpg";
  const QString pdf = folder.filePath("invoice.pdf");
  // A one-page A4 PDF carrying two text lines.
  ASSERT_TRUE(pdf_test::writePdf(pdf, {pdf_test::a4(pdf_test::text({"Rechnung Nr. 4711", "Summe 12,50 EUR"}))}));
  for (const QString& file : {photo, pdf}) {
    SCOPED_TRACE(file.toStdString());
    log.clear();
    auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
    // The real core's page stack is set up before each file, so libNPages below counts only that
    // file's page.
    ASSERT_TRUE(real.libInitScanStapel());
    // true marks an external import. The failure cases below show that this decides whether an
    // import error ends the flow.
    flow->analyzeFile(QUrl::fromLocalFile(file), nullptr, flow->topScreen(), true);
    runUntilIdle();
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_EQ(real.libNPages(), 1) << "the file's page is in the core";
    EXPECT_EQ(log, QStringList{"payment:" + QString::fromStdString(*scored.json)});
  }

  // A payment code in a PDF ends the flow with its data before anything is loaded or analysed.
  CurrentValues::publish(&paymentConfig);
  const std::string epc = "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00123456789012345678\nEUR12.50\n\n\nInvoice 4711";
  const cv::Mat code = qr_test::codeImage(epc, 400);
  // The QImage wraps the matrix's buffer, using step[0] as its row stride. copy() gives the image
  // its own pixels, independent of the matrix.
  const QImage codeImage =
      QImage(code.data, code.cols, code.rows, static_cast<qsizetype>(code.step[0]), QImage::Format_Grayscale8).copy();
  const QString withCode = folder.filePath("code.pdf");
  ASSERT_TRUE(pdf_test::writePdf(withCode, {pdf_test::a4(pdf_test::drawing(codeImage, QRectF(300, 500, 200, 200)))}));
  log.clear();
  auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
  flow->analyzeFile(QUrl::fromLocalFile(withCode), nullptr, flow->topScreen(), true);
  runUntilIdle();
  advance(Presenter::kTransitionMs);
  ASSERT_EQ(log.size(), 1);
  // The account number from the code's payload appears in the one report the flow makes.
  EXPECT_TRUE(log.first().contains("DE00123456789012345678")) << log.first().toStdString();

  // A file that does not load: the localized error (a photo cut short says it is damaged, a PDF of more
  // than 100 pages names the limit, refused before its code on page 1 is found); after an external
  // import OK ends the flow.
  std::vector<pdf_test::Page> overlong(101, pdf_test::a4());
  // 101 pages with the payment code only on page 1, so the page limit has to be checked before the
  // code is searched for.
  overlong.front() = pdf_test::a4(pdf_test::drawing(codeImage, QRectF(300, 500, 200, 200)));
  ASSERT_TRUE(pdf_test::writePdf(folder.filePath("overlong.pdf"), overlong));
  // The QFile closes when the lambda returns, so the bytes are on disk before the flow reads the
  // file.
  const auto write = [&folder](const QString& name, const QByteArray& bytes) {
    QFile file(folder.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName();
  };
  QFile whole(photo);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  const QByteArray photoBytes = whole.readAll();
  // broken.pdf is written twice with the same content, once for each import kind. cut.jpg keeps
  // only the first 3/5 of the photo's bytes.
  const struct {
    QString file;
    QString message;
    bool external;
  } failures[] = {
      {write("broken.pdf", "not a pdf"), Bundle::localizedString("ErrorPDFImport"), false},
      {write("broken.pdf", "not a pdf"), Bundle::localizedString("ErrorPDFImport"), true},
      {write("empty.pdf", ""), Bundle::localizedString("ErrorPDFImport"), true},
      {write("empty.jpg", ""), Bundle::localizedString("ErrorDocumentImport"), true},
      {write("cut.jpg", photoBytes.left(photoBytes.size() * 3 / 5)), Bundle::localizedString("ErrorDocumentDamaged"),
       false},
      {folder.filePath("overlong.pdf"), Bundle::localizedFormat("ErrorPDFTooManyPages", 100), false},
  };
  for (const auto& [broken, message, external] : failures) {
    SCOPED_TRACE(broken.toStdString() + (external ? " external import" : " import on a screen"));
    log.clear();
    auto* flow = startFlow(new stand_in::ViewControllerScan(), true);
    flow->analyzeFile(QUrl::fromLocalFile(broken), nullptr, flow->topScreen(), external);
    runUntilIdle();
    advance(Presenter::kTransitionMs);
    ASSERT_NE(alert(), nullptr) << log.join(",").toStdString();
    EXPECT_EQ(alert()->message(), message);
    // A failed load leaves no page from the file in the real core.
    EXPECT_EQ(real.libNPages(), 0) << "nothing of the file stays in the core";
    EXPECT_EQ(alert()->actionIdentifiers(), QStringList{"errorOkAction"});
    tap("errorOkAction");
    // Two transitions: one for the alert to leave, and one for any dismissal of the flow that
    // follows it.
    advance(Presenter::kTransitionMs);
    advance(Presenter::kTransitionMs);
    // After an external import, OK ends the flow with no text and nothing stays presented.
    // Otherwise the flow stays on its screen and is dismissed here.
    if (external) {
      EXPECT_EQ(log, QStringList{"payment:none"});
      EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
    } else {
      EXPECT_TRUE(log.isEmpty()) << "the user stays on the screen that imported";
      EXPECT_EQ(Presenter::topMostPresented(window()), flow);
      Presenter::dismiss(flow, false);
      runUntilIdle();
    }
  }
}

}  // namespace
