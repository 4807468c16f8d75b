#include <QTemporaryDir>

#include <algorithm>
#include <memory>

#include "platform/coreapi/FaultingCore.h"
#include "platform/kit/AlertView.h"
#include "platform/kit/PhotoPicker.h"
#include "platform/kit/Presenter.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/UI.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ViewControllerPhotoPaymentOnboarding.h"
#include "ui/shared/tests/FlowReports.h"
#include "ui/shared/tests/StandInScreens.h"

namespace {

class EntryPointTest : public UiHarness {
 public:
  // The chooser hook only stores the picker and never shows it, so each case can finish or swipe
  // it away directly.
  void SetUp() override {
    UiHarness::SetUp();
    CurrentValues::resetForTest();
    stand_in::registerFactories();
    ScreenFactories::setBatchErrorReset([this] { ++batchErrorResets; });
    FilePicker::setChooserForTest([this](FilePicker* picker) { shownPicker = picker; });
    scanDelegate = std::make_shared<RecordingScanDelegate>(&log);
    paymentDelegate = std::make_shared<RecordingPaymentDelegate>(&log);
  }
  // Both hooks capture this, so they are cleared before the fixture goes away. The current core is
  // pointed back at the harness's core, because tests may have set a FaultingCore that lives on
  // their own stack.
  void TearDown() override {
    FilePicker::setChooserForTest({});
    ScreenFactories::setBatchErrorReset({});
    CoreApi::setCurrentForTest(&core());
    UiHarness::TearDown();
  }

  // This returns nullptr when nothing is presented or when the top presentation is not a
  // navigation flow.
  NavigationControllerVelunora* shownFlow() const {
    return qobject_cast<NavigationControllerVelunora*>(Presenter::topMostPresented(window()));
  }
  // Ends the flow on screen as its last screen would: dismissed, then finished.
  void finishShownFlow(const QString& paymentData = QString()) {
    QPointer<NavigationControllerVelunora> flow = shownFlow();
    ASSERT_NE(flow, nullptr);
    // The QPointer lets the completion skip finish if the flow was destroyed during the dismissal.
    Presenter::dismiss(flow, true, [flow, paymentData] {
      if (flow) flow->finish(paymentData);
    });
    // Advancing one transition lets the dismissal complete, so finish and the delegate's report
    // happen before the caller checks log.
    advance(Presenter::kTransitionMs);
  }

  QStringList log;
  std::shared_ptr<RecordingScanDelegate> scanDelegate;
  std::shared_ptr<RecordingPaymentDelegate> paymentDelegate;
  QPointer<FilePicker> shownPicker;
  int batchErrorResets = 0;
};

TEST_F(EntryPointTest, EveryStartOfAScanGivesExactlyOneReport) {
  // FaultingCore wraps the real core so that one case can make the page-stack reset fail while
  // every other call passes through.
  CoreApi& real = useRealCore();
  FaultingCore faulting(real);
  CoreApi::setCurrentForTest(&faulting);
  struct Case {
    const char* name;
    qint64 source;
    std::function<void(EntryPointTest*)> afterStart;
    QString expected;
  };
  const QList<QUrl> photos = {QUrl::fromLocalFile("/photos/a.jpg"), QUrl::fromLocalFile("/photos/b.jpg")};
  // Builds a step that checks the flow's single root screen by object name, along with its
  // status-bar preference, and then ends the flow.
  auto checkRoot = [](const char* objectName, bool hidesStatusBar) {
    return [=](EntryPointTest* t) {
      NavigationControllerVelunora* flow = t->shownFlow();
      ASSERT_NE(flow, nullptr);
      EXPECT_EQ(flow->topScreen()->objectName(), objectName);
      EXPECT_EQ(flow->prefersStatusBarHidden(), hidesStatusBar);
      EXPECT_EQ(flow->screens().size(), 1);
      t->finishShownFlow();
    };
  };
  // Builds a step that checks the picker's selection limit, picks the given photos and advances
  // two transitions. When the pick is empty, nothing more is shown and the step stops. Otherwise
  // the edit screen must hold exactly the picked URLs.
  auto pick = [photos](int limit, QList<QUrl> picked) {
    return [=](EntryPointTest* t) {
      ASSERT_NE(t->shownPicker, nullptr);
      EXPECT_EQ(t->shownPicker->selectionLimit(), limit);
      t->shownPicker->finishPicking(picked);
      t->advance(Presenter::kTransitionMs);
      t->advance(Presenter::kTransitionMs);
      if (picked.isEmpty()) return;
      NavigationControllerVelunora* flow = t->shownFlow();
      ASSERT_NE(flow, nullptr);
      auto* edit = qobject_cast<stand_in::ViewControllerEditImage*>(flow->topScreen());
      ASSERT_NE(edit, nullptr);
      EXPECT_EQ(edit->importedImages, picked);
      EXPECT_FALSE(flow->prefersStatusBarHidden());
      t->finishShownFlow();
    };
  };
  // Source 0 and source 4 open the camera, and source 1 opens the edit screen directly. Source 2
  // picks one photo and source 3 picks several. A cancelled or swiped-away picker reports false.
  const std::vector<Case> cases = {
      {"camera", 0, checkRoot("scanScreen", true), "scan:true"},
      {"camera with import", 4, checkRoot("scanScreen", true), "scan:true"},
      {"given images", 1, checkRoot("editScreen", false), "scan:true"},
      {"one photo", 2, pick(1, {photos.first()}), "scan:true"},
      {"several photos", 3, pick(0, photos), "scan:true"},
      {"picker cancelled", 2, pick(1, {}), "scan:false"},
      {"picker swiped away", 3,
       [](EntryPointTest* t) {
         ASSERT_NE(t->shownPicker, nullptr);
         t->shownPicker->dismissBySwipe();
         t->advance(Presenter::kTransitionMs);
       },
       "scan:false"},
      {"page stack does not reset", 0,
       [](EntryPointTest* t) { EXPECT_EQ(t->shownFlow(), nullptr) << "nothing is shown"; }, "scan:false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    batchErrorResets = 0;
    // Only the case with this name arms the failure, and it makes libInitScanStapel fail on one
    // call.
    const bool failReset = std::string(c.name) == "page stack does not reset";
    if (failReset) faulting.failCall("libInitScanStapel", 1);
    DocumentScannerConfiguration config;
    config.source = c.source;
    UI::scanDocument(scanDelegate, &config);
    advance(Presenter::kTransitionMs);
    // The batch-error reset runs once for each start whose page stack resets, and not at all when
    // the reset fails.
    EXPECT_EQ(batchErrorResets, failReset ? 0 : 1);
    c.afterStart(this);
    runUntilIdle();
    EXPECT_EQ(log, QStringList{c.expected});
    // Every case has to end with nothing presented, so the next case starts from a clean window.
    EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
  }
}

TEST_F(EntryPointTest, PhotoPaymentStartsTheCameraOrTheImportOfItsFile) {
  for (bool external : {false, true}) {
    SCOPED_TRACE(external ? "external file" : "camera");
    log.clear();
    PhotoPaymentConfiguration config;
    // An empty introduction lets the flow be presented directly, with no pager in front of it.
    config.onboarding()->setItems({});
    if (external) config.externalURL = QUrl::fromLocalFile("/imports/invoice.pdf");
    UI::startPhotoPayment(paymentDelegate, &config);
    advance(Presenter::kTransitionMs);
    NavigationControllerVelunora* flow = shownFlow();
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(CurrentValues::isPhotoPaymentMode());
    EXPECT_TRUE(flow->prefersStatusBarHidden());
    if (external) {
      auto* import = qobject_cast<stand_in::ViewControllerExternalImport*>(flow->topScreen());
      ASSERT_NE(import, nullptr);
      EXPECT_EQ(import->fileURL, config.externalURL);
    } else {
      EXPECT_EQ(flow->topScreen()->objectName(), "scanScreen");
    }
    const std::vector<std::string> calls = core().calls();
    // The harness core records each call as text. The payment start has to configure the scan with
    // exactly these arguments.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "libSetScanConfig(100,9)"), calls.end());
    finishShownFlow("{\"IBAN\":\"DE89370400440532013000\"}");
    EXPECT_EQ(log, QStringList{"payment:{\"IBAN\":\"DE89370400440532013000\"}"});
  }
}

// When the page stack cannot be reset, the payment ends at once: the delegate gets "payment:none"
// and no flow is presented.
TEST_F(EntryPointTest, APaymentWhosePageStackDoesNotResetReportsNoTextAndSetsNothing) {
  FaultingCore faulting(core());
  faulting.failCall("libInitScanStapel", 1);
  CoreApi::setCurrentForTest(&faulting);
  PhotoPaymentConfiguration config;
  UI::startPhotoPayment(paymentDelegate, &config);
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(log, QStringList{"payment:none"});
  EXPECT_EQ(shownFlow(), nullptr);
  // rfind with position 0 acts as a prefix test, so no recorded call may begin with
  // libSetScanConfig.
  for (const std::string& call : core().calls()) EXPECT_EQ(call.rfind("libSetScanConfig", 0), std::string::npos);
}

// Each pairing starts two flows and expects the first to be destroyed. The first reports false for
// a scan and none for a payment, before the second flow is finished.
TEST_F(EntryPointTest, ASecondFlowEndsTheFirstOfTheSameOrTheOtherKind) {
  struct Case {
    const char* name;
    bool firstIsPayment;
    bool secondIsPayment;
    QStringList expected;
  };
  const Case cases[] = {
      {"scan, then scan", false, false, {"first:false", "second:true"}},
      {"scan, then payment", false, true, {"first:false", "second:{}"}},
      {"payment, then scan", true, false, {"first:none", "second:true"}},
      {"payment, then payment", true, true, {"first:none", "second:{}"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    DocumentScannerConfiguration scanConfig;
    PhotoPaymentConfiguration paymentConfig;
    paymentConfig.onboarding()->setItems({});
    auto start = [&](bool payment, const QString& name) {
      if (payment) {
        UI::startPhotoPayment(std::make_shared<RecordingPaymentDelegate>(&log, name), &paymentConfig);
      } else {
        UI::scanDocument(std::make_shared<RecordingScanDelegate>(&log, name), &scanConfig);
      }
      advance(Presenter::kTransitionMs);
    };
    start(c.firstIsPayment, "first");
    QPointer<NavigationControllerVelunora> first = shownFlow();
    ASSERT_NE(first, nullptr);
    start(c.secondIsPayment, "second");
    runUntilIdle();
    EXPECT_TRUE(first.isNull());
    // Only the first flow has reported at this point; the second reports when finishShownFlow ends
    // it.
    EXPECT_EQ(log.size(), 1);
    finishShownFlow(c.secondIsPayment ? "{}" : QString());
    EXPECT_EQ(log, c.expected);
  }
}

TEST_F(EntryPointTest, IntroductionComesOncePerInstallationBeforeACameraFlowAndResetBringsItBack) {
  PhotoPaymentConfiguration config;
  // A fresh configuration carries seven introduction items, and runs 0 and 2 must show them.
  ASSERT_EQ(config.onboarding()->items().size(), 7);
  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE(run);
    log.clear();
    // Run 0 shows the pager and marks it as shown, so run 1 skips it. Run 2 resets that mark first
    // and sees the pager again.
    if (run == 2) config.onboarding()->reset(true, false);
    UI::startPhotoPayment(paymentDelegate, &config);
    advance(Presenter::kTransitionMs);
    auto* pager = qobject_cast<ViewControllerPhotoPaymentOnboarding*>(topScreen());
    if (run == 1) {
      EXPECT_EQ(pager, nullptr) << "shown once";
      ASSERT_NE(shownFlow(), nullptr);
    } else {
      ASSERT_NE(pager, nullptr);
      // The setting is written as soon as the pager is presented, before the skip is tapped.
      EXPECT_TRUE(settings().value("OnboardingShown").toBool()) << "marked when presented";
      EXPECT_EQ(shownFlow(), nullptr) << "the flow waits for the introduction";
      tap("onboardingSkipButton");
      advance(Presenter::kTransitionMs);
      ASSERT_NE(shownFlow(), nullptr);
    }
    finishShownFlow("{}");
    EXPECT_EQ(log, QStringList{"payment:{}"});
  }
  // An edit-screen start never shows it.
  config.onboarding()->reset(true, false);
  // Source 1 starts on the edit screen. Even with the default items, no pager is shown and the
  // setting stays unset.
  DocumentScannerConfiguration scan;
  scan.source = 1;
  scan.onboarding()->setItems(Onboarding::defaultItems());
  UI::scanDocument(scanDelegate, &scan);
  advance(Presenter::kTransitionMs);
  EXPECT_NE(shownFlow(), nullptr);
  EXPECT_FALSE(settings().value("OnboardingShown").toBool());
}

}  // namespace
