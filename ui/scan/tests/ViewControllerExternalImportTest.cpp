/*
 * Drives the photo-payment import screen over real files written once per suite into a temporary
 * directory: a one-page PDF and a three-page PDF that carry a payment code, an image without one,
 * and a damaged PDF; one test also writes an over-long PDF. The real core loads and searches the
 * files, while ImportAnalysisCore replaces the analysis with a fixed answer that takes a set time
 * on the test clock. Each test starts the screen through the flow container, then moves the clock
 * relative to the screen's start time to check the minimum display time, the analysis dialog's
 * delay, the error alerts and the layout.
 */
#include <QLabel>
#include <QTemporaryDir>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/barcode/tests/QrCodeImage.h"
#include "platform/coreapi/FaultingCore.h"
#include "platform/kit/ActivityIndicator.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/Presenter.h"
#include "platform/pdf/tests/PdfFixtures.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/EmptyResultScreen.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/scan/ViewControllerExternalImport.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/GiroCode.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"
#include "ui/shared/tests/FlowReports.h"

namespace {

// The reports are compared with GiroCode::buildPaymentJson of this same text, so the tests do not
// depend on the JSON's exact shape.
const QString kImportPayload =
    "BCD\n002\n1\nSCT\nABCDDEFFXXX\nExample Ltd\nDE00 1234 5678 9012 3456 78\nEUR12.50\n\nRF18\nInvoice 4711";

// The real core for loading files, with a scripted analysis: without the text-recognition worker the
// core's own analysis only waits for page texts that never come. The analysis takes analysisMs on the
// clock and reports whether its result is usable.
class ImportAnalysisCore : public FaultingCore {
 public:
  using FaultingCore::FaultingCore;
  std::optional<std::string> libAnalyze() override {
    // The count lets tests tell that a code found during the search skipped the analysis.
    ++analyses;
    // The sleep runs on the current clock, so the analysis uses up manual clock time, and tests
    // can place the dialog and the flow's end in time.
    Clock::current().sleepFor(analysisMs);
    return std::string("{\"IBAN\":\"DE89370400440532013000\"}");
  }
  // usable switches the validity answer between 1 and 0 for the whole analysis result.
  int libCheckAnalyzeResultValid(const std::string&) override { return usable ? 1 : 0; }

  std::atomic<int> analyses{0};
  // 0 by default: the analysis finishes without moving the clock.
  qint64 analysisMs = 0;
  bool usable = true;
};

class ExternalImportTest : public UiHarness {
 public:
  static void SetUpTestSuite() {
    UiHarness::SetUpTestSuite();
    files = new QTemporaryDir();
    const cv::Mat code = qr_test::codeImage(kImportPayload.toStdString(), 240);
    // QImage wraps the Mat's buffer without copying and takes code.step as bytes per line; copy()
    // then gives it its own pixels before code goes out of scope.
    QImage codeImage(code.data, code.cols, code.rows, static_cast<qsizetype>(code.step), QImage::Format_Grayscale8);
    codeImage = codeImage.copy();
    const auto codeAt = pdf_test::drawing(codeImage, QRectF(380, 620, 160, 160));
    const auto text = pdf_test::text({"Rechnung 4711", "Summe 12,50 EUR"});
    pdf_test::writePdf(path("one-page-code.pdf"), {pdf_test::a4([=](QPainter& p) { text(p); codeAt(p); })});
    // The code is only on the third page, so the search has to go past two pages of text to find
    // it.
    pdf_test::writePdf(path("code-on-page-3.pdf"), {pdf_test::a4(text), pdf_test::a4(text), pdf_test::a4(codeAt)});
    cv::Mat page(1200, 900, CV_8UC3, cv::Scalar(255, 255, 255));
    cv::putText(page, "Rechnung 4711", {80, 200}, cv::FONT_HERSHEY_SIMPLEX, 1.5, cv::Scalar(20, 20, 20), 3);
    cv::imwrite(path("no-code.png").toStdString(), page);
    QFile damaged(path("damaged.pdf"));
    damaged.open(QIODevice::WriteOnly);
    // Only a header and a line of text, so the file cannot be opened as a PDF.
    damaged.write("%PDF-1.7\nthe rest of this file was lost\n");
  }
  static void TearDownTestSuite() {
    delete files;
    files = nullptr;
    UiHarness::TearDownTestSuite();
  }
  static QString path(const QString& name) { return files->filePath(name); }

  void SetUp() override {
    UiHarness::SetUp();
    CurrentValues::resetForTest();
    // Wrapping the real core keeps file loading and the code search real; only the analysis is
    // scripted.
    analysis = std::make_unique<ImportAnalysisCore>(useRealCore());
    CoreApi::setCurrentForTest(analysis.get());
    delegate = std::make_shared<RecordingPaymentDelegate>(&log);
  }
  void TearDown() override {
    // The harness's core is made current again before the wrapper is destroyed, so the current
    // core never points at freed memory.
    CoreApi::setCurrentForTest(&core());
    UiHarness::TearDown();
    analysis.reset();
  }

  // A photo-payment flow around the import screen of file, as the entry point starts it, shown and
  // appeared; the screen's time starts now.
  ViewControllerExternalImport* start(const QString& file) {
    auto* screen = new ViewControllerExternalImport(QUrl::fromLocalFile(path(file)));
    auto* flow = new NavigationControllerVelunora(screen);
    CurrentValues::setPhotoPaymentMode(true);
    flow->photoPaymentDelegate = delegate;
    flow->scanConfig = &config;
    flow->configure();
    flow->presentOnTop();
    // After the presentation transition the screen has appeared, and its start time must equal the
    // clock's now at that moment.
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(screen->startTime(), clock().nowMs()) << "the time starts when the screen has appeared";
    return screen;
  }
  // Moves the clock to ms after the screen appeared.
  void advanceTo(const ViewControllerExternalImport* screen, qint64 ms) {
    // Example: start time 300, now 450, ms 500, so the clock advances by 350.
    advance(screen->startTime() + ms - clock().nowMs());
  }

  static QTemporaryDir* files;
  std::unique_ptr<ImportAnalysisCore> analysis;
  PhotoPaymentConfiguration config;
  QStringList log;
  std::shared_ptr<RecordingPaymentDelegate> delegate;
};

QTemporaryDir* ExternalImportTest::files = nullptr;

TEST_F(ExternalImportTest, PaymentCodeOfAOnePagePdfEndsTheFlowOneSecondAfterTheScreenAppeared) {
  ViewControllerExternalImport* screen = start("one-page-code.pdf");
  runUntilIdle();  // the code is found at once on the manual clock
  ASSERT_FALSE(screen->imageView()->image().isNull()) << "the first page is the preview";
  // The preview holds the first page rendered 4000 pixels high.
  EXPECT_EQ(screen->imageView()->image().pixels().height(), 4000);
  const double angle = screen->activityIndicator()->angle();
  advanceTo(screen, 500);
  // The spinner's angle changes between 0 and 500 ms, so the screen is still animating while it
  // holds the result back.
  EXPECT_NE(screen->activityIndicator()->angle(), angle) << "the window keeps running while it waits";
  advanceTo(screen, 999);
  EXPECT_TRUE(log.isEmpty()) << "the screen stays for its minimum time";
  advance(1);
  // The report reaches the delegate only after the flow's dismissal transition.
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log, QStringList{"payment:" + *GiroCode::buildPaymentJson(kImportPayload)});
  EXPECT_EQ(analysis->analyses, 0) << "a code needs no analysis";
  EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
}

TEST_F(ExternalImportTest, PdfOfSeveralPagesIsSearchedPageByPage) {
  ViewControllerExternalImport* screen = start("code-on-page-3.pdf");
  runUntilIdle();
  advanceTo(screen, 1000);
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log, QStringList{"payment:" + *GiroCode::buildPaymentJson(kImportPayload)});
  EXPECT_EQ(analysis->analyses, 0);
}

TEST_F(ExternalImportTest, ImageWithoutCodeGoesToTheAnalysisAndItsResultDecidesTheWayOn) {
  struct Case {
    const char* name;
    bool usable;
    bool emptyResultScreen;
    QStringList reports;  // empty: the no-result screen is shown
  };
  // This is libAnalyze's fixed answer, with the prefix that RecordingPaymentDelegate puts on a
  // payment report.
  const QString stored = "payment:{\"IBAN\":\"DE89370400440532013000\"}";
  // A usable result is reported. An unusable one shows the no-result screen when one is
  // configured, and is reported anyway when none is.
  const std::vector<Case> cases = {
      {"usable result", true, true, {stored}},
      {"no usable result, no-result screen configured", false, true, {}},
      {"no usable result, none configured", false, false, {stored}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One fixture runs all three flows, so the log, the count and the core's answer are reset for
    // each case.
    log.clear();
    analysis->analyses = 0;
    analysis->usable = c.usable;
    analysis->analysisMs = 200;  // the file is worked on in 200 ms
    // nullptr means no no-result screen is configured for this case.
    config.setEmptyResultScreen(c.emptyResultScreen ? new EmptyResultScreen(&config) : nullptr);
    QPointer<ViewControllerExternalImport> screen = start("no-code.png");
    runUntilIdle();
    EXPECT_FALSE(screen->imageView()->image().isNull());
    // By 200 ms the single analysis has run, yet the screen stays on top until the one-second
    // minimum.
    advanceTo(screen, 200);
    runUntilIdle();
    EXPECT_EQ(analysis->analyses, 1);
    advanceTo(screen, 999);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(topScreen(), screen.data());
    advance(1);
    advance(Presenter::kTransitionMs);
    EXPECT_EQ(log, c.reports);
    if (c.reports.isEmpty()) {
      auto* noResult = qobject_cast<ViewControllerPhotoPaymentEmptyResult*>(topScreen());
      ASSERT_NE(noResult, nullptr);
      EXPECT_TRUE(noResult->fromExternalImport);
      // Dismissing the no-result screen's container leaves nothing presented for the next case.
      Presenter::dismiss(qobject_cast<Screen*>(noResult->navigationContainer()), false);
    } else {
      EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
    }
    runUntilIdle();
  }
}

TEST_F(ExternalImportTest, AnalysisDialogAppearsOnlyAfterOneHundredSeconds) {
  analysis->usable = true;
  // The analysis runs for 101 s, just past the dialog's 100 s threshold.
  analysis->analysisMs = 101000;
  const qint64 begun = clock().nowMs();  // the search ends and the analysis starts at once on this clock
  start("no-code.png");
  runUntilIdle();
  // At 99.9 s after the start no progress dialog is shown.
  advance(begun + 99900 - clock().nowMs());
  EXPECT_EQ(qobject_cast<ProgressDialog*>(Presenter::topMostPresented(window())), nullptr);
  // At 100 s plus one transition the dialog is fully presented.
  advance(begun + 100000 + Presenter::kTransitionMs - clock().nowMs());
  auto* dialog = qobject_cast<ProgressDialog*>(Presenter::topMostPresented(window()));
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->message(), CurrentValues::currentTextConfiguration()->textScanProgress);
  EXPECT_TRUE(dialog->indeterminate());
  // At 101 s the analysis returns; then one transition takes the dialog away and another the flow.
  advance(begun + 101000 - clock().nowMs());
  runUntilIdle();
  advance(Presenter::kTransitionMs);  // the dialog leaves
  advance(Presenter::kTransitionMs);  // the flow leaves
  // Exactly one report follows.
  EXPECT_EQ(log.size(), 1);
}

TEST_F(ExternalImportTest, PdfThatDoesNotOpenGoesStraightToTheAnalysisWhichShowsTheImportError) {
  ViewControllerExternalImport* screen = start("damaged.pdf");
  runUntilIdle();
  // A file that does not open yields no preview.
  EXPECT_TRUE(screen->imageView()->image().isNull());
  advance(Presenter::kTransitionMs);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedString("ErrorPDFImport"));
  EXPECT_EQ(analysis->analyses, 0) << "nothing loaded, nothing analysed";
  tap("errorOkAction");
  advance(Presenter::kTransitionMs);
  advance(Presenter::kTransitionMs);
  // The delegate logs a cancelled photo payment as payment:none.
  EXPECT_EQ(log, QStringList{"payment:none"}) << "the flow ends as cancelled";
}

TEST_F(ExternalImportTest, PdfOfMoreThanOneHundredPagesIsRefusedBeforeItsPagesAreSearched) {
  // A payment code on page 1: searching before counting would end the flow with its data.
  std::vector<pdf_test::Page> pages(101, pdf_test::a4());
  const cv::Mat code = qr_test::codeImage(kImportPayload.toStdString(), 240);
  const QImage codeImage =
      QImage(code.data, code.cols, code.rows, static_cast<qsizetype>(code.step), QImage::Format_Grayscale8).copy();
  pages.front() = pdf_test::a4(pdf_test::drawing(codeImage, QRectF(380, 620, 160, 160)));
  ASSERT_TRUE(pdf_test::writePdf(path("overlong.pdf"), pages));
  start("overlong.pdf");
  runUntilIdle();
  advance(Presenter::kTransitionMs);
  ASSERT_NE(alert(), nullptr) << log.join(",").toStdString();
  EXPECT_EQ(alert()->message(), Bundle::localizedFormat("ErrorPDFTooManyPages", 100));
  EXPECT_EQ(analysis->analyses, 0);
  // The core's last error names the file and both page counts.
  const std::string error = analysis->libGetLastError(nullptr);
  EXPECT_NE(error.find("overlong.pdf has 101 pages, at most 100 can be read"), std::string::npos) << error;
  tap("errorOkAction");
  advance(Presenter::kTransitionMs);
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log, QStringList{"payment:none"}) << "the flow ends as cancelled";
}

TEST_F(ExternalImportTest, StackIsCentredInTheSafeAreaAndThePreviewTakesAtMostFourFifths) {
  // Insets of 47 at the top and 34 at the bottom make the safe area differ from the window.
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  analysis->analysisMs = 5000;
  ViewControllerExternalImport* screen = start("no-code.png");
  runUntilIdle();
  const QRect safe = DeviceTraits::safeAreaRect(screen);
  const QRect title = screen->titleLabel()->geometry();
  const QRect spinner = screen->activityIndicator()->geometry();
  const QRect image = screen->imageView()->geometry();
  EXPECT_EQ(screen->titleLabel()->text(), Bundle::localizedString("InfoImportFromExternal"));
  EXPECT_EQ(screen->title(), Bundle::localizedString("PhotoPaymentTitle"));
  // The preview keeps 16 pixels to each side of the safe area and takes 80 % of its height.
  EXPECT_EQ(image.left(), safe.left() + 16);
  EXPECT_EQ(image.right(), safe.right() - 16);
  EXPECT_EQ(image.height(), static_cast<int>(safe.height() * 0.8));
  EXPECT_EQ(spinner.size(), QSize(37, 37));
  EXPECT_EQ(spinner.center().x(), image.center().x());
  EXPECT_EQ(title.center().x(), image.center().x());
  // QRect::bottom() is top + height - 1, so the + 1 turns it into the next row, and the gap is
  // exactly 16.
  EXPECT_EQ(spinner.top(), title.bottom() + 1 + 16);
  EXPECT_EQ(image.top(), spinner.bottom() + 1 + 16);
  // Equal space above the title and below the preview, within one pixel of rounding.
  EXPECT_LE(std::abs((title.top() - safe.top()) - (safe.bottom() - image.bottom())), 1) << "centred vertically";
  EXPECT_EQ(screen->palette().color(QPalette::Window),
            CurrentValues::currentColorConfiguration()->pair(ColorConfiguration::Role::SurfaceBelowImage).light);
  shot("external-import-light");
  Appearance::instance().setStyle(Appearance::Style::Dark);
  EXPECT_EQ(screen->palette().color(QPalette::Window),
            CurrentValues::currentColorConfiguration()->pair(ColorConfiguration::Role::SurfaceBelowImage).dark);
  shot("external-import-dark");
  // Light is set again so that later tests start from the default style.
  Appearance::instance().setStyle(Appearance::Style::Light);
  // The 5000 ms analysis finishes and the flow ends, so TearDown finds no work still running.
  advanceTo(screen, 5000);
  runUntilIdle();
  advance(Presenter::kTransitionMs);
}

}  // namespace
