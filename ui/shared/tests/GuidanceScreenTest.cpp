// The no-result screen, the introduction pager, the edge-detection hint and the scan tips: their cases on
// the manual clock, their geometry by identifier on a phone (safe-area insets 47 / 34) and their
// screenshots, light and dark.
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include <memory>

#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/NavigationBar.h"
#include "platform/kit/PageDots.h"
#include "platform/kit/Presenter.h"
#include "platform/kit/SnappingPager.h"
#include "platform/testing/UiHarness.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/Onboarding.h"
#include "ui/public/PhotoPaymentConfiguration.h"
#include "ui/public/ScanTips.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/Helper.h"
#include "ui/shared/NavigationControllerVelunora.h"
#include "ui/shared/PrimaryButton.h"
#include "ui/shared/ScanTipsCell.h"
#include "ui/shared/SecondaryButton.h"
#include "ui/shared/ShrinkToFitLabel.h"
#include "ui/shared/ViewControllerEdgeDetectionDialog.h"
#include "ui/shared/ViewControllerPhotoPaymentEmptyResult.h"
#include "ui/shared/ViewControllerPhotoPaymentOnboarding.h"
#include "ui/shared/ViewControllerScanTips.h"
#include "ui/shared/tests/FlowReports.h"
#include "ui/shared/tests/StandInScreens.h"

namespace {

// kSafeBottomEdge is compared with bottom() + 1, because QRect::bottom() is the last row inside a
// rect (top + height - 1).
constexpr int kSafeTop = 47;
constexpr int kSafeBottom = 34;
constexpr int kSafeBottomEdge = UiHarness::kWindowHeight - kSafeBottom;  // first row below the safe area

class GuidanceScreenTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    // Drops any configuration or mode left from an earlier test.
    CurrentValues::resetForTest();
    stand_in::registerFactories();
    DeviceTraits::setSafeAreaInsets(QMargins(0, kSafeTop, 0, kSafeBottom));
    // The delegate appends to log, which lives as long as the fixture.
    paymentDelegate = std::make_shared<RecordingPaymentDelegate>(&log);
  }
  void TearDown() override {
    setDark(false);
    DeviceTraits::setSafeAreaInsets(QMargins());
    UiHarness::TearDown();
  }
  // Switches the system style and the current colour configuration's flag together, so screens
  // built afterwards agree with the flag.
  void setDark(bool dark) {
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    CurrentValues::currentColorConfiguration()->hasDarkMode = dark;
  }
  // A photo-payment flow on its scan screen, configured and shown.
  NavigationControllerVelunora* startPayment() {
    // The mode, delegate and configuration are set before configure is called. The wait lets the
    // presentation finish on the manual clock, so the flow is on screen when it is returned.
    auto* flow = new NavigationControllerVelunora(new stand_in::ViewControllerScan());
    CurrentValues::setPhotoPaymentMode(true);
    flow->photoPaymentDelegate = paymentDelegate;
    flow->scanConfig = &paymentConfig;
    flow->configure();
    flow->presentOnTop();
    advance(Presenter::kTransitionMs);
    return flow;
  }
  // The introduction pager over the window for the current configuration; closes count its completions.
  ViewControllerPhotoPaymentOnboarding* showPager() {
    // Tests compare completions to see how often closing the pager reported.
    auto* pager = new ViewControllerPhotoPaymentOnboarding([this] { ++completions; });
    presentOverWindow(pager);
    return pager;
  }

  QStringList log;
  std::shared_ptr<RecordingPaymentDelegate> paymentDelegate;
  PhotoPaymentConfiguration paymentConfig;
  int completions = 0;
};

// Runs the same checks in light and then dark, each time with a fresh flow that is dismissed at
// the end, so the next pass starts with nothing presented.
TEST_F(GuidanceScreenTest, NoResultScreenGeometryAndLooks) {
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    auto* flow = startPayment();
    setDark(dark);
    flow->push(new ViewControllerPhotoPaymentEmptyResult(false), false);
    runUntilIdle();
    // Content starts under the safe area and the navigation bar: 47 plus the bar's height.
    const int top = kSafeTop + NavigationBar::kHeight;
    const QRect bar = rectOf("errorContainerView");
    EXPECT_EQ(bar.topLeft(), QPoint(0, top));
    EXPECT_EQ(bar.width(), kWindowWidth);
    EXPECT_LE(bar.height(), 70);
    const QRect icon = rectOf("errorImageView");
    EXPECT_EQ(icon.size(), QSize(24, 24));
    EXPECT_EQ(icon.left(), 16);
    EXPECT_LE(qAbs(icon.center().y() - bar.center().y()), 1) << "centred in the bar";
    const QRect label = rectOf("errorLabel");
    // The label starts after margin, icon and gap: 16 + 24 + 16 = 56.
    EXPECT_EQ(label.left(), 16 + 24 + 16);
    EXPECT_EQ(label.right() + 1, kWindowWidth - 16);
    EXPECT_EQ(label.top(), top + 8);
    const QRect heading = rectOf("usefulTipsLabel");
    EXPECT_EQ(heading.top(), bar.bottom() + 1 + 16);
    EXPECT_EQ(heading.left(), 16);
    EXPECT_EQ(heading.width(), kWindowWidth - 32);
    // The button sits 16 above the first row below the safe area; the table fills the space
    // between heading and button, with 16 on each side.
    const QRect button = rectOf("repeatScanEmptyResultButton");
    EXPECT_EQ(button.bottom() + 1, kSafeBottomEdge - 16);
    EXPECT_EQ(button.left(), 16);
    EXPECT_EQ(button.width(), kWindowWidth - 32);
    const QRect table = rectOf("emptyResultTable");
    EXPECT_EQ(table.top(), heading.bottom() + 1 + 16);
    EXPECT_EQ(table.left(), 0);
    EXPECT_EQ(table.width(), kWindowWidth);
    EXPECT_EQ(table.bottom() + 1, button.top() - 16);
    auto* screen = qobject_cast<ViewControllerPhotoPaymentEmptyResult*>(flow->topScreen());
    ASSERT_NE(screen, nullptr);
    // The five rows are the default tips of the no-result screen.
    EXPECT_EQ(screen->tableView()->numberOfRows(), 5);
    auto* title = qobject_cast<QLabel*>(screen->titleView());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), paymentConfig.emptyResultScreen()->title);
    EXPECT_EQ(rectOf("scanTipsImage").size(), QSize(48, 48));
    shot(QString("no-result-%1").arg(dark ? "dark" : "light"));
    Presenter::dismiss(flow, false);
    runUntilIdle();
  }
}

TEST_F(GuidanceScreenTest, NoResultWarningShrinksToFitItsBar) {
  startPayment()->push(new ViewControllerPhotoPaymentEmptyResult(false), false);
  runUntilIdle();
  ShrinkToFitLabel* label = find<ShrinkToFitLabel>("errorLabel");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->fittedFont().pixelSize(), 15) << "the warning as shipped fits";
  const QSize box = label->contentsRect().size();
  // The long word repeated twice; the assertion below makes sure it is too wide at 15, so the case
  // really needs shrinking.
  const QString word = QString("Datenextraktionsergebniswarnung").repeated(2);
  ASSERT_GT(QFontMetrics(label->font()).horizontalAdvance(word), box.width()) << "the word must not fit at 15";
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"a word wider than the bar", word},
      {"more lines than the bar holds", QString("No payment data was found on this page. ").repeated(6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    label->setText(c.text);
    const QFont fitted = label->fittedFont();
    EXPECT_LT(fitted.pixelSize(), 15);
    // Measures the text at the fitted font, wrapped inside the label's content box: a word that
    // cannot break shows up as extra width, and too many lines as extra height.
    const QRect needed = QFontMetrics(fitted).boundingRect(QRect(QPoint(), box), Qt::TextWordWrap, c.text);
    EXPECT_LE(needed.width(), box.width()) << "nothing cut at the side";
    EXPECT_LE(needed.height(), box.height()) << "nothing cut below";
  }
}

TEST_F(GuidanceScreenTest, NoResultItemsTitleRepeatAndClose) {
  // The screen takes its title and items from the flow's configuration, so emptying them before
  // the push decides what it shows.
  EmptyResultScreen* content = paymentConfig.emptyResultScreen();
  content->title = QString();
  content->setItems({});
  auto* flow = startPayment();
  auto* screen = new ViewControllerPhotoPaymentEmptyResult(false);
  flow->push(screen, false);
  runUntilIdle();
  EXPECT_EQ(screen->tableView()->numberOfRows(), 0) << "an empty list: an empty table";
  EXPECT_EQ(screen->titleView(), nullptr) << "no title, no title view";
  // Refilling the items and reloading the table brings back the five default rows.
  content->setItems(EmptyResultScreen::defaultItems());
  screen->tableView()->reloadData();
  EXPECT_EQ(screen->tableView()->numberOfRows(), 5);

  // Repeat after a camera scan goes back to the scan screen, with the pages deleted.
  Screen* scan = flow->screens().first();
  tap("repeatScanEmptyResultButton");
  // The button is disabled at the tap, so a second tap during the transition cannot start another
  // repeat.
  EXPECT_FALSE(find("repeatScanEmptyResultButton")->isEnabled());
  advance(NavigationContainer::kTransitionMs);
  EXPECT_EQ(flow->screens(), QList<Screen*>{scan});
  const std::vector<std::string> calls = core().calls();
  // The scanned pages are released through the library call the harness core records.
  EXPECT_NE(std::find(calls.begin(), calls.end(), "libFreeAllScannedPages()"), calls.end());

  // Repeat after an external import: a fresh scan screen is the only one.
  flow->push(new ViewControllerPhotoPaymentEmptyResult(true), false);
  tap("repeatScanEmptyResultButton");
  advance(NavigationContainer::kTransitionMs);
  ASSERT_EQ(flow->screens().size(), 1);
  EXPECT_NE(flow->screens().first(), scan);
  EXPECT_EQ(flow->screens().first()->objectName(), "scanScreen");

  // Close reports a cancelled payment although an analysis text is stored.
  flow->analyzeResult = "{\"stored\":1}";
  flow->push(new ViewControllerPhotoPaymentEmptyResult(false), false);
  tap("closeEmptyResultButton");
  advance(Presenter::kTransitionMs);
  // The delegate gets a null string, so the log reads "payment:none", and the whole flow is
  // dismissed.
  EXPECT_EQ(log, QStringList{"payment:none"});
  EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
}

TEST_F(GuidanceScreenTest, PagerWithOneItemHasNoIndicatorNoSkipAndClosesOnce) {
  // With a single item the first page is also the last: no dots, no skip, and next shows the
  // finish title.
  paymentConfig.onboarding()->setItems({Onboarding::defaultItems().first()});
  CurrentValues::publish(&paymentConfig);
  ViewControllerPhotoPaymentOnboarding* pager = showPager();
  EXPECT_TRUE(pager->pageControl()->isHidden());
  EXPECT_TRUE(pager->skipButton()->isHidden());
  EXPECT_EQ(pager->nextButton()->title(), paymentConfig.onboarding()->buttonFinish()->title);
  pager->nextButtonClicked();
  pager->nextButtonClicked();  // a second tap before the pager is gone
  runUntilIdle();
  EXPECT_EQ(completions, 1) << "however often it is tapped";
  EXPECT_EQ(Presenter::topMostPresented(window()), nullptr);
}

TEST_F(GuidanceScreenTest, PagerStepsBackAndNextAndFollowsASwipe) {
  Onboarding* onboarding = paymentConfig.onboarding();
  onboarding->setItems(Onboarding::defaultItems().mid(0, 3));
  // A back button is set so that the bar holds three buttons.
  onboarding->setButtonBack(new VelunoraButton("Back", QString()));
  CurrentValues::publish(&paymentConfig);
  ViewControllerPhotoPaymentOnboarding* pager = showPager();
  // Three buttons of equal width in the bar (to the pixel the division leaves).
  const int skip = rectOf("onboardingSkipButton").width();
  EXPECT_LE(qAbs(rectOf("onboardingBackButton").width() - skip), 1);
  EXPECT_LE(qAbs(rectOf("onboardingNextButton").width() - skip), 1);
  EXPECT_EQ(pager->nextButton()->title(), onboarding->buttonNext()->title);

  tap("onboardingBackButton");
  EXPECT_EQ(pager->currentIndex(), 0) << "back on the first page does nothing";
  tap("onboardingNextButton");
  advance(SnappingPager::kScrollMs);
  EXPECT_EQ(pager->currentIndex(), 1);
  EXPECT_EQ(pager->pageControl()->currentPage(), 1);
  // The content offset is the index times the viewport width: one width for page 1, two for page
  // 2.
  const int pageWidth = pager->collectionView()->viewport()->width();
  EXPECT_EQ(pager->collectionView()->contentOffsetX(), pageWidth);
  tap("onboardingNextButton");
  advance(SnappingPager::kScrollMs);
  EXPECT_EQ(pager->currentIndex(), 2);
  // On the last page skip is hidden and next becomes finish; stepping back restores both.
  EXPECT_TRUE(pager->skipButton()->isHidden());
  EXPECT_EQ(pager->nextButton()->title(), onboarding->buttonFinish()->title);
  tap("onboardingBackButton");
  advance(SnappingPager::kScrollMs);
  EXPECT_EQ(pager->currentIndex(), 1);
  EXPECT_FALSE(pager->skipButton()->isHidden());
  EXPECT_EQ(pager->collectionView()->contentOffsetX(), pageWidth);

  // A left swipe goes forward one page and a right swipe goes back.
  swipe("onboardingPager", SwipeDirection::Left);
  advance(SnappingPager::kScrollMs);
  EXPECT_EQ(pager->currentIndex(), 2);
  EXPECT_EQ(pager->collectionView()->contentOffsetX(), 2 * pageWidth);
  EXPECT_EQ(pager->nextButton()->title(), onboarding->buttonFinish()->title);
  swipe("onboardingPager", SwipeDirection::Right);
  advance(SnappingPager::kScrollMs);
  EXPECT_EQ(pager->currentIndex(), 1);

  // A turn of the device keeps the page.
  window()->resize(kWindowHeight, kWindowWidth);
  // Width and height are swapped; the offset is recomputed from the new viewport width, not kept
  // in pixels.
  runUntilIdle();
  EXPECT_EQ(pager->currentIndex(), 1);
  EXPECT_EQ(pager->collectionView()->contentOffsetX(), pager->collectionView()->viewport()->width());
  // Restores the upright window for the rest of the test.
  window()->resize(kWindowWidth, kWindowHeight);
  runUntilIdle();

  // A view without width cannot tell a page: the index stays.
  int target = 500;
  pager->collectionView()->resize(0, pager->collectionView()->height());
  // A drag that ends at 500 over a zero-width view gives no page to move to.
  pager->scrollViewWillEndDragging(0, &target);
  EXPECT_EQ(pager->currentIndex(), 1);

  tap("onboardingSkipButton");
  runUntilIdle();
  EXPECT_EQ(completions, 1);
}

TEST_F(GuidanceScreenTest, PagerButtonsChangeOverAThirdOfASecond) {
  Onboarding* onboarding = paymentConfig.onboarding();
  onboarding->setItems(Onboarding::defaultItems().mid(0, 2));
  onboarding->setButtonBack(new VelunoraButton("Back", QString()));
  CurrentValues::publish(&paymentConfig);
  ViewControllerPhotoPaymentOnboarding* pager = showPager();
  const QRect skipAtRest = rectOf("onboardingSkipButton");
  const QRect nextAtRest = rectOf("onboardingNextButton");
  const QRect bar = rectOf("onboardingButtonsBar");
  // Reads the fading effect on skip, or -1 when there is none, so an expectation near 0.5 fails
  // plainly once the effect is gone.
  const auto opacity = [&] {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(pager->skipButton()->graphicsEffect());
    return effect ? effect->opacity() : -1.0;
  };
  // Two halves make the whole run of the button animation.
  const int half = ViewControllerPhotoPaymentOnboarding::kButtonsAnimationMs / 2;

  // To the last page: the title changes at once, skip fades and gives its room to back and next.
  pager->setCurrentIndex(1);
  EXPECT_EQ(pager->nextButton()->title(), onboarding->buttonFinish()->title);
  // Halfway, skip is still shown at about half opacity and half width. Next has grown only part of
  // the way toward half the bar less the 16 gap.
  advance(half);
  EXPECT_TRUE(pager->skipButton()->isVisibleTo(window()));
  EXPECT_NEAR(opacity(), 0.5, 0.05);
  EXPECT_NEAR(rectOf("onboardingSkipButton").width(), skipAtRest.width() / 2.0, 2);
  const QRect nextHalfWay = rectOf("onboardingNextButton");
  EXPECT_GT(nextHalfWay.width(), nextAtRest.width());
  EXPECT_LT(nextHalfWay.width(), (bar.width() - 16) / 2 - 1);
  EXPECT_EQ(nextHalfWay.right(), bar.right()) << "next keeps to the trailing edge";
  advance(half);
  EXPECT_TRUE(pager->skipButton()->isHidden());
  EXPECT_EQ(pager->skipButton()->graphicsEffect(), nullptr);
  // The end is the bar of two equal buttons the layout gives without any animation.
  const QRect back = rectOf("onboardingBackButton");
  const QRect next = rectOf("onboardingNextButton");
  EXPECT_EQ(back.left(), bar.left());
  EXPECT_EQ(next.right(), bar.right());
  EXPECT_EQ(next.left() - back.right() - 1, 16);
  EXPECT_LE(qAbs(back.width() - next.width()), 1);

  // Back again: skip grows from nothing, fading in, and ends where it started.
  pager->setCurrentIndex(0);
  advance(half);
  EXPECT_NEAR(opacity(), 0.5, 0.05);
  EXPECT_NEAR(rectOf("onboardingSkipButton").width(), skipAtRest.width() / 2.0, 2);
  EXPECT_EQ(rectOf("onboardingSkipButton").left(), bar.left());
  // A change of mind half-way turns back from where the buttons stand.
  const int skipWidthThen = rectOf("onboardingSkipButton").width();
  pager->setCurrentIndex(1);
  advance(half / 3);
  EXPECT_LT(rectOf("onboardingSkipButton").width(), skipWidthThen);
  EXPECT_LT(opacity(), 0.5);
  pager->setCurrentIndex(0);
  // Twice half is the full run, enough to finish from any point; the resting layout must then
  // match to the pixel.
  advance(2 * half);
  EXPECT_FALSE(pager->skipButton()->isHidden());
  EXPECT_EQ(pager->skipButton()->graphicsEffect(), nullptr);
  EXPECT_EQ(rectOf("onboardingSkipButton"), skipAtRest);
  EXPECT_EQ(rectOf("onboardingNextButton"), nextAtRest);
  EXPECT_EQ(pager->nextButton()->title(), onboarding->buttonNext()->title);
}

TEST_F(GuidanceScreenTest, PagerGeometryAndLooks) {
  // Seven photo-payment pages, so the dots are shown.
  paymentConfig.onboarding()->setItems(Onboarding::defaultItemsPhotoPayment());
  CurrentValues::publish(&paymentConfig);
  for (bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    setDark(dark);
    ViewControllerPhotoPaymentOnboarding* pager = showPager();
    // The bar is 16 from each side and 32 above the first row below the safe area; the dots are 50
    // high, 48 above the bar and centred.
    const QRect bar = rectOf("onboardingButtonsBar");
    EXPECT_EQ(bar.left(), 16);
    EXPECT_EQ(bar.width(), kWindowWidth - 32);
    EXPECT_EQ(bar.bottom() + 1, kSafeBottomEdge - 32);
    const QRect dots = rectOf("onboardingPageControl");
    EXPECT_EQ(dots.height(), 50);
    EXPECT_EQ(dots.bottom() + 1, bar.top() - 48);
    EXPECT_LE(qAbs(dots.center().x() - kWindowWidth / 2), 1);
    EXPECT_FALSE(pager->pageControl()->isHidden());
    EXPECT_EQ(pager->pageControl()->numberOfPages(), 7);
    const QRect pages = rectOf("onboardingCollectionView");
    // The pages fill the space from the safe top down to the dots.
    EXPECT_EQ(pages, QRect(0, kSafeTop, kWindowWidth, dots.top() - kSafeTop));
    const QRect image = rectOf("onboardingImage");
    const QRect title = rectOf("onboardingTitle");
    // The picture is 32 from each side, 120 high and 32 above the title; the title is centred
    // vertically in the page, and the message starts 16 below it.
    EXPECT_EQ(image.left(), 32);
    EXPECT_EQ(image.width(), kWindowWidth - 64);
    EXPECT_EQ(image.height(), 120);
    EXPECT_EQ(image.bottom() + 1, title.top() - 32);
    EXPECT_LE(qAbs(title.center().y() - pages.center().y()), 1) << "the title centred in the page";
    EXPECT_EQ(rectOf("onboardingMessage").top(), title.bottom() + 1 + 16);
    shot(QString("onboarding-%1").arg(dark ? "dark" : "light"));
    // Showing the pager leaves the dark flag as setDark put it.
    EXPECT_EQ(CurrentValues::currentColorConfiguration()->hasDarkMode, dark);
    // Closes the pager, so the next pass shows a new one.
    pager->skipButtonClicked();
    runUntilIdle();
  }
}

TEST_F(GuidanceScreenTest, HintDialogCardFollowsItsTextsAndClosesWithItsCallback) {
  CurrentValues::publish(&paymentConfig);
  ScanHintPopup* popup = paymentConfig.onboarding()->scanHintPopup();
  struct Case {
    const char* name;
    QString title;
    QString message;
    int cardHeight;
  };
  // The card is 310 wide and centred: 450 high without a title, 500 with one, whether or not the
  // message is empty.
  const Case cases[] = {
      {"no title", QString(), popup->message, 450},
      {"title", "Automatic edges", popup->message, 500},
      {"title, empty message", "Automatic edges", "", 500},
  };
  auto* scan = new stand_in::ViewControllerScan();
  presentOverWindow(scan);
  for (bool dark : {false, true}) {
    setDark(dark);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (dark ? ", dark" : ", light"));
      popup->title = c.title;
      popup->message = c.message;
      int done = 0;
      // The cases set the texts on the published configuration's popup and show a new default
      // popup; the card height of each case relies on it showing those texts.
      ScanHintPopup().show(scan, [&] { ++done; });
      advance(Presenter::kTransitionMs);
      const QRect card = rectOf("scanHintCard");
      EXPECT_EQ(card.size(), QSize(310, c.cardHeight));
      EXPECT_EQ(card.center(), window()->rect().center());
      const QRect title = rectOf("scanHintTitle");
      const QRect message = rectOf("scanHintMessage");
      const QRect image = rectOf("scanHintImage");
      const QRect close = rectOf("closeScanHintButton");
      // Close is 42 high, centred and 16 above the card's bottom; the picture spans the card less
      // 16 on each side and ends 16 above close.
      EXPECT_EQ(close.height(), 42);
      EXPECT_EQ(close.bottom() + 1, card.bottom() + 1 - 16);
      EXPECT_EQ(close.center().x(), card.center().x());
      EXPECT_EQ(image.bottom() + 1, close.top() - 16);
      EXPECT_EQ(image.left(), card.left() + 16);
      EXPECT_EQ(image.width(), 310 - 32);
      // Without a title the message moves to the top; with an empty message the picture follows
      // the title directly, 16 below it.
      if (c.title.isEmpty()) {
        EXPECT_EQ(message.top(), card.top() + 16);
      } else {
        EXPECT_EQ(title.top(), card.top() + 16);
        EXPECT_LE(title.height(), 80);
        EXPECT_EQ(message.top(), title.bottom() + 1 + 16);
      }
      EXPECT_EQ(image.top(), (c.message.isEmpty() ? title.bottom() + 1 : message.bottom() + 1) + 16);
      EXPECT_FALSE(find<ImageView>("scanHintImage")->image().isNull());
      shot(QString("hint-%1-%2").arg(c.cardHeight).arg(dark ? "dark" : "light"));
      tap("closeScanHintButton");
      EXPECT_EQ(done, 1) << "at once, not after the dismissal";
      advance(Presenter::kTransitionMs);
      EXPECT_EQ(Presenter::presentedOver(scan), nullptr);
    }
  }
  // Without a callback it just closes.
  auto* dialog = new ViewControllerEdgeDetectionDialog();
  scan->present(dialog, false);
  tap("closeScanHintButton");
  advance(Presenter::kTransitionMs);
  EXPECT_EQ(Presenter::presentedOver(scan), nullptr);
}

TEST_F(GuidanceScreenTest, ScanTipsRowsWrapAroundAFixedPictureAndFollowTheAppearance) {
  DocumentScannerConfiguration config;
  config.setScanTips(new ScanTips());
  // A new ScanTips has four default items and a toolbar item with a null title and the "help"
  // icon.
  EXPECT_EQ(config.scanTips()->items().size(), 4);
  EXPECT_TRUE(config.scanTips()->toolbarItem()->title.isNull());
  EXPECT_EQ(config.scanTips()->toolbarItem()->icon, "help");
  // Twelve repeats make a message long enough to wrap over several lines.
  auto* longTip = new VelunoraListItem("photoPaymentLightHint", "Light",
                                       QString("Scan in bright, even light. ").repeated(12));
  config.scanTips()->setItems({config.scanTips()->items().first(), longTip});
  config.textConfig()->textTitleScanTipsPage = "Tips";
  auto* flow = new NavigationControllerVelunora(new stand_in::ViewControllerScan());
  flow->scanConfig = &config;
  flow->configure();
  flow->presentOnTop();
  advance(Presenter::kTransitionMs);
  auto* tips = new ViewControllerScanTips();
  flow->push(tips, false);
  runUntilIdle();
  ASSERT_EQ(tips->tableView()->numberOfRows(), 2);
  auto* shortRow = static_cast<ScanTipsCell*>(tips->tableView()->cellAt(0));
  auto* longRow = static_cast<ScanTipsCell*>(tips->tableView()->cellAt(1));
  EXPECT_GT(longRow->height(), shortRow->height() + 100) << "a long message wraps and the row grows";
  // The picture is a 48-pixel square at 16, centred in the row. The title starts at 16 + 48 + 24 =
  // 88 and keeps 16 from the top and right. The subtitle is 8 below the title and 16 above the
  // row's bottom, so the row's height follows the text.
  for (ScanTipsCell* row : {shortRow, longRow}) {
    EXPECT_EQ(row->imgView()->geometry().size(), QSize(48, 48));
    EXPECT_EQ(row->imgView()->geometry().left(), 16);
    EXPECT_LE(qAbs(row->imgView()->geometry().center().y() - row->rect().center().y()), 1);
    EXPECT_EQ(row->titleLabel()->geometry().left(), 16 + 48 + 24);
    EXPECT_EQ(row->titleLabel()->geometry().top(), 16);
    EXPECT_EQ(row->subtitleLabel()->geometry().top(), row->titleLabel()->geometry().bottom() + 1 + 8);
    EXPECT_EQ(row->subtitleLabel()->geometry().bottom() + 1, row->height() - 16);
    EXPECT_EQ(row->titleLabel()->geometry().right() + 1, row->width() - 16);
  }
  EXPECT_EQ(qobject_cast<QLabel*>(tips->titleView())->text(), "Tips");
  // A point in the middle, 5 px above the bottom of the tips screen, in window coordinates,
  // compared with the surface colour.
  const QPoint background = tips->mapTo(window(), QPoint(tips->width() / 2, tips->height() - 5));
  EXPECT_EQ(window()->grab().toImage().pixelColor(background), config.colorConfig()->colour(ColorConfiguration::Role::SurfaceBelowImage));
  shot("scan-tips-light");
  // Only the system style changes here; the configuration's dark flag follows, and the same point
  // turns to (9, 9, 9).
  Appearance::instance().setStyle(Appearance::Style::Dark);
  runUntilIdle();
  EXPECT_TRUE(config.colorConfig()->hasDarkMode);
  EXPECT_EQ(window()->grab().toImage().pixelColor(background), QColor(9, 9, 9)) << "the dark surface";
  shot("scan-tips-dark");
  config.scanTips()->setItems({});
  tips->tableView()->reloadData();
  EXPECT_EQ(tips->tableView()->numberOfRows(), 0);
}

// The guidance pictures are drawn for the 48 x 48 square of a tips row (and the introduction's 120 points
// high): square, and reaching across most of the square rather than a small sketch amid a wide canvas.
TEST_F(GuidanceScreenTest, GuidancePicturesFillTheSquareOfATipsRow) {
  QStringList names;
  // Image names of the default tips and introduction pages for photo payment; a picture used in
  // both counts once, giving seven in all.
  for (const VelunoraListItems* items : {&ScanTips::defaultItemsPhotoPayment(), &Onboarding::defaultItemsPhotoPayment()}) {
    for (const VelunoraListItem* item : *items) names << item->image;
  }
  names.removeDuplicates();
  ASSERT_EQ(names.size(), 7);
  for (const QString& name : names) {
    SCOPED_TRACE(name.toStdString());
    const Image picture = Helper::image(name);
    ASSERT_FALSE(picture.isNull());
    // A picture that is square in points can fill the whole 48 x 48 view under AspectFit.
    EXPECT_EQ(picture.pointSize().width(), picture.pointSize().height());
    ImageView view;
    view.setContentMode(ImageView::ContentMode::AspectFit);
    view.setImage(picture);
    view.resize(48, 48);
    // Rendered into a transparent image, so untouched pixels keep alpha 0.
    QImage drawn(48, 48, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    view.render(&drawn);
    // The bounding box of every pixel more than half opaque; uniting with an empty QRect gives the
    // other rect, so the first such pixel starts the box.
    QRect ink;
    for (int y = 0; y < drawn.height(); ++y) {
      for (int x = 0; x < drawn.width(); ++x) {
        if (qAlpha(drawn.pixel(x, y)) > 128) ink |= QRect(x, y, 1, 1);
      }
    }
    // The ink must reach across at least 40 of the 48 pixels in each direction.
    EXPECT_GE(ink.width(), 40);
    EXPECT_GE(ink.height(), 40);
  }
}

TEST_F(GuidanceScreenTest, ResetClearsEachMarkOnItsOwn) {
  struct Case {
    bool onboarding;
    bool hint;
  };
  // All four combinations. Both marks are set before each case, so only the mark that was asked
  // for is cleared: {true, false} leaves OnboardingShown false and EdgeDetectionDialogShown true.
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(QString("onboarding %1, hint %2").arg(c.onboarding).arg(c.hint).toStdString());
    settings().setValue("OnboardingShown", true);
    settings().setValue("EdgeDetectionDialogShown", true);
    Onboarding().reset(c.onboarding, c.hint);
    EXPECT_EQ(settings().value("OnboardingShown").toBool(), !c.onboarding);
    EXPECT_EQ(settings().value("EdgeDetectionDialogShown").toBool(), !c.hint);
  }
}

}  // namespace
