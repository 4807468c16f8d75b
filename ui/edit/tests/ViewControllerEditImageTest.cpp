/*
 * Drives the page-editing screen through the edit-flow fixture. Each test loads a page stack into
 * the core, starts the flow from a numbered source, and stands in for the user with taps, alert
 * actions and advance(). The tests cover: the tab bar, navigation bar and page view against
 * safe-area insets; deletion, finishing and back press by flow kind; rotation while a call is
 * blocked; the all-pages filter's progress; and importing given files or picked photos with their
 * failure alerts. How the flow ended is read from the recorded events, and page count and current
 * page from realCore().
 */
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include <algorithm>

#include "platform/kit/AlertView.h"
#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "platform/kit/ImageView.h"
#include "platform/kit/NavigationContainer.h"
#include "platform/kit/Presenter.h"
#include "platform/testing/InkRows.h"
#include "ui/edit/EditScreenFactories.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/ButtonConfiguration.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/BarButtonItem.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"
#include "ui/shared/LivePipeline.h"
#include "ui/shared/ProgressDialog.h"
#include "ui/shared/ScreenFactories.h"
#include "ui/shared/ShrinkToFitLabel.h"
#include "ui/shared/TabBarItem.h"
#include "ui/shared/VelunoraTabBar.h"

namespace edit_test {
namespace {

class EditScreenTest : public EditFlowTest {
 public:
  // Lets dialogs, transitions and the work between them run out.
  void settle() {
    // Four separate steps rather than one: work scheduled during one step gets later steps to run
    // in, 1600 in all.
    for (int i = 0; i < 4; ++i) advance(400);
  }
};

// Every page-edit permission is turned on, so the bar shows every item the flow's kind allows.
void allowEverything(PageEditConfiguration* edit) {
  edit->allowPageRotation = edit->allowPageFilter = edit->allowPageCropping = edit->allowPageArrangement = true;
  edit->allowPageRetake = edit->allowPageAdd = edit->allowPageDeletion = true;
}

// Items are sorted by x position so the names read left to right, as drawn, whatever the bar's own
// item order.
QStringList tabOrder(ViewControllerEditImage* edit) {
  QList<TabBarItem*> items = edit->bottomTabBar->items();
  std::sort(items.begin(), items.end(), [](TabBarItem* a, TabBarItem* b) { return a->x() < b->x(); });
  QStringList names;
  for (TabBarItem* item : items) names << item->objectName();
  return names;
}

TEST_F(EditScreenTest, TabBarShowsTheAllowedItemsCropFirstAndRetakeOnlyInCameraFlows) {
  loadStack(1);
  allowEverything(config->pageEditConfig());
  startFlow(0);
  // Source 0, which the test name calls a camera flow, shows six tabs with crop first and no close
  // item. Finish is first of three right-hand items.
  EXPECT_EQ(tabOrder(edit), (QStringList{"croppingEditButton", "rotateEditButton", "filterEditButton",
                                         "pageArrangeEditButton", "retakeEditButton", "addPageEditButton"}));
  EXPECT_EQ(edit->closeItem, nullptr);
  EXPECT_EQ(edit->rightBarItems().size(), 3);
  EXPECT_EQ(edit->rightBarItems().first(), static_cast<QWidget*>(edit->finishItem));
  // Deleting the flow ends the first case before the second flow starts.
  delete flow.data();

  // Source 1 drops retake, leaving five tabs, and gains a close item.
  startFlow(1);
  EXPECT_EQ(tabOrder(edit).size(), 5);
  EXPECT_FALSE(tabOrder(edit).contains("retakeEditButton"));
  ASSERT_NE(edit->closeItem, nullptr);
  EXPECT_EQ(edit->closeItem->objectName(), "closeEditButton");
}

TEST_F(EditScreenTest, NoTabFlagsHidesTheBarAndThePageViewReachesTheSafeBottom) {
  loadStack(1);
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  PageEditConfiguration* edit = config->pageEditConfig();
  edit->allowPageRotation = edit->allowPageFilter = edit->allowPageCropping = edit->allowPageArrangement = false;
  edit->allowPageRetake = edit->allowPageAdd = edit->allowPageDeletion = false;
  startFlow(0);
  EXPECT_FALSE(this->edit->bottomTabBar->isVisibleTo(this->edit));
  // With the bar hidden, the page view runs down to the safe bottom: window height minus the 34
  // bottom inset.
  EXPECT_EQ(rectOf("scalableImageView").bottom() + 1, kWindowHeight - 34);
  EXPECT_EQ(this->edit->rightBarItems(), QList<QWidget*>{static_cast<QWidget*>(this->edit->finishItem)});
  // Insets are global device traits; resetting them keeps later tests free of them.
  DeviceTraits::setSafeAreaInsets(QMargins());
}

TEST_F(EditScreenTest, GeometryOfPageViewAndTabBar) {
  loadStack(2);
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  startFlow(0);
  const QRect bar = rectOf("tabBar");
  // The bar spans the window width and sits directly on the 34-pixel bottom inset.
  EXPECT_EQ(bar, QRect(0, kWindowHeight - 34 - ViewControllerEditImage::kTabBarHeight, kWindowWidth,
                       ViewControllerEditImage::kTabBarHeight));
  const QRect page = rectOf("scalableImageView");
  EXPECT_EQ(page.bottom() + 1, bar.top());
  EXPECT_EQ(page.top(), rectOf("ViewControllerEditImage").top());
  // The badge is 85 by 30, centred, with its bottom 12 above the page view's bottom. With page
  // bottom + 1 = B, its top is B - 42.
  EXPECT_EQ(rectOf("pageNumberView"), QRect((kWindowWidth - 85) / 2, page.bottom() + 1 - 12 - 30, 85, 30));
  EXPECT_EQ(edit->scalableImageView->pageNumberView->text(), "1 / 2");
  DeviceTraits::setSafeAreaInsets(QMargins());
}

// The photo payment's bar: back chevron, a long title, an icon and "Done". The chevron is drawn as
// tall as the phone's and on the line of "Done"; the title stays on one line between the items.
TEST_F(EditScreenTest, BarShowsAFullChevronOnTheLineOfDoneAndTheTitleOnOneLine) {
  loadStack(1);
  config->textConfig()->textTitleEditPage = "Page overview";
  config->buttonConfig()->buttonEditDelete()->icon = "deleteOutlined";
  config->buttonConfig()->buttonEditFinish()->title = "Done";
  startFlow(0);
  // A second's advance lets the bar lay out and paint before the window is grabbed.
  advance(1000);
  const QImage picture = window()->grab().toImage();

  // Ink: the bar's foreground against its background.
  constexpr int kInk = 150;
  const InkRows chevron = inkRows(picture, rectOf("navigationBackButton"), kInk);
  const InkRows done = inkRows(picture, rectOf("finishEditButton"), kInk);
  ASSERT_TRUE(chevron.any());
  ASSERT_TRUE(done.any());
  // The chevron is at least 17 rows of ink tall, and its middle is within 2 pixels of the middle
  // of "Done".
  EXPECT_GE(chevron.height(), 17);
  EXPECT_NEAR(chevron.middle(), done.middle(), 2.0);

  auto* title = find<ShrinkToFitLabel>("titleLabel");
  ASSERT_NE(title, nullptr);
  // A fitted size of 17 means the title needed no shrinking.
  EXPECT_EQ(title->fittedFont().pixelSize(), 17);
  const QRect titleRect = rectOf("titleLabel");
  EXPECT_TRUE(rectOf("navigationBar").contains(titleRect));
  // The title lies strictly between the back button and the delete button.
  EXPECT_GT(titleRect.left(), rectOf("navigationBackButton").right());
  EXPECT_LT(titleRect.right(), rectOf("deleteEditButton").left());
  const InkRows text = inkRows(picture, titleRect, kInk);
  // Ink that starts below the label's top, ends above its bottom and is no taller than one font
  // line shows the text is neither clipped nor wrapped.
  EXPECT_GT(text.first, titleRect.top());
  EXPECT_LT(text.last, titleRect.bottom());
  EXPECT_LE(text.height(), QFontMetrics(title->fittedFont()).height()) << "one line";
}

TEST_F(EditScreenTest, DeletingTheOnlyPageLeavesTheFlowByItsKind) {
  for (int64_t source : {0, 1}) {
    loadStack(1);
    startFlow(source);
    tap("deleteEditButton");
    settle();
    EXPECT_EQ(realCore().libNPages(), 0) << source;
    if (source == 0) {
      EXPECT_EQ(flow->topScreen()->objectName(), "scan");
    } else {
      EXPECT_EQ(events, QStringList{"scan:false"});
    }
    // Deleting the flow and running until idle finishes deferred work. Clearing events keeps each
    // pass's check to its own run.
    delete flow.data();
    runUntilIdle();
    events.clear();
  }
}

TEST_F(EditScreenTest, DeleteSheetRemovesTheCurrentPageOrAll) {
  // Three pages with the second shown.
  loadStack(3, 2);
  startFlow(1);
  tap("deleteEditButton");
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->actionIdentifiers(),
            (QStringList{"deleteCurrentPageAction", "deleteAllPagesAction", "deleteCancelAction"}));
  alert()->triggerAction("deleteCurrentPageAction");
  settle();
  EXPECT_EQ(realCore().libNPages(), 2);
  // After deleting the current page, the view shows the page that is now current, at its size.
  EXPECT_EQ(edit->scalableImageView->imageView->image().pixels().size(), currentPageSize());

  // The next libRemovePage fails once, so the following current-page deletion ends in the
  // ErrorDeletingPage alert.
  core().failCall("libRemovePage", 1);
  tap("deleteEditButton");
  alert()->triggerAction("deleteCurrentPageAction");
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), "ErrorDeletingPage");
  alert()->triggerAction("errorOkAction");
  settle();

  tap("deleteEditButton");
  // Deleting all pages empties the core and, in a source 1 flow, ends it with "scan:false".
  alert()->triggerAction("deleteAllPagesAction");
  settle();
  EXPECT_EQ(realCore().libNPages(), 0);
  EXPECT_EQ(events, QStringList{"scan:false"});
}

TEST_F(EditScreenTest, FinishGoesToConfirmationToAnalysisOrToTheHost) {
  struct Case {
    bool confirmPages;
    bool photoPayment;
    QString event;
  };
  // The photo payment's analysis of a plain page finds nothing usable and ends the flow without data.
  const Case cases[] = {{true, false, "arrange confirm"}, {false, true, "payment:"}, {false, false, "scan:true"}};
  for (const Case& c : cases) {
    loadStack(1);
    config->confirmPages = c.confirmPages;
    photoPayment = c.photoPayment;
    startFlow(0);
    tap("finishEditButton");
    // Settling twice gives the longer chains, such as finish through analysis, time to reach their
    // event.
    settle();
    settle();
    // Exactly one event: the case's own, with nothing before or after it.
    ASSERT_EQ(events.size(), 1) << events.join(",").toStdString();
    EXPECT_TRUE(events.first().startsWith(c.event)) << events.first().toStdString();
    // With confirmation on, the finish button's published title becomes "Next".
    if (c.confirmPages) {
      EXPECT_EQ(CurrentValues::currentButtonConfiguration()->buttonEditFinish()->title, "Next");
    }
    // Photo payment is both a fixture flag and a global current value; both are reset so the next
    // case doesn't inherit it.
    photoPayment = false;
    CurrentValues::setPhotoPaymentMode(false);
    delete flow.data();
    runUntilIdle();
    events.clear();
  }
}

TEST_F(EditScreenTest, BackPressRemovesThePageOnlyInSinglePageCameraFlows) {
  struct Case {
    int64_t source;
    bool multiPage;
    int pagesLeft;
  };
  // Back press removes the shown page only for source 0 with multiPage off, so of two pages one
  // remains. Multi-page or source 1 keeps both.
  const Case cases[] = {{0, false, 1}, {0, true, 2}, {1, false, 2}};
  for (const Case& c : cases) {
    loadStack(2);
    config->multiPage = c.multiPage;
    startFlow(c.source);
    edit->handleBackPress();
    EXPECT_EQ(realCore().libNPages(), c.pagesLeft) << c.source << c.multiPage;
    delete flow.data();
    runUntilIdle();
    events.clear();
  }
}

TEST_F(EditScreenTest, RotateTappedTwiceQuicklyRotatesOnce) {
  loadStack(1);
  startFlow(0);
  // libRotate blocks for 500, so the second tap lands while the button is disabled and only one
  // rotation runs.
  core().blockCall("libRotate", 500);
  tap("rotateEditButton");
  tap("rotateEditButton");
  EXPECT_FALSE(edit->rotateItem->isEnabled());
  advance(500);
  EXPECT_TRUE(edit->rotateItem->isEnabled());
  EXPECT_EQ(core().calls("libRotate"), 1);
  // Page 1 rotated once shows with width and height swapped.
  EXPECT_EQ(edit->scalableImageView->imageView->image().pixels().size(), stackPageSize(1).transposed());
}

TEST_F(EditScreenTest, FilterForAllPagesConvertsTheOthersAndReturnsToTheShownPage) {
  // Four pages with page 2 shown. The other three (1, 3, 4) are converted, and progress steps in
  // quarters, 25 to 100.
  loadStack(4, 2);
  startFlow(0);
  auto* dialog = new ProgressDialog("ProcessingPages", false);
  QList<int> progress;
  QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged, [&](int value) { progress << value; });
  // show runs the lambda as the dialog's work, handing it the dialog to report progress into and
  // to close.
  dialog->show(edit, [&] { edit->didChangeFilterAllPages(ImageManager::Filter::Gray, dialog); }, 0);
  settle();
  EXPECT_EQ(core().convertedPages, (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(progress, (QList<int>{25, 50, 75, 100}));
  // The shown page is restored to 2 afterwards, with the dialog gone and no alert.
  EXPECT_EQ(realCore().libNAktPage(), 2);
  EXPECT_EQ(Presenter::presentedOver(edit), nullptr);
  EXPECT_EQ(alert(), nullptr);
}

TEST_F(EditScreenTest, FilterForAllPagesOnAnEmptyStackClosesTheDialogAtOnce) {
  loadStack(1);
  startFlow(0);
  // Emptying the core after the flow starts leaves the all-pages filter nothing to do: no
  // conversion, and the dialog closes at once.
  realCore().libFreeAllScannedPages();
  auto* dialog = new ProgressDialog("ProcessingPages", false);
  dialog->show(edit, [&] { edit->didChangeFilterAllPages(ImageManager::Filter::Gray, dialog); }, 0);
  settle();
  EXPECT_EQ(Presenter::presentedOver(edit), nullptr);
  EXPECT_EQ(core().calls("libConvert"), 0);
}

TEST_F(EditScreenTest, GivenFilesAreImportedByTheirBytesOrThroughDecoding) {
  realCore().libInitScanStapel();
  // A JPEG, an upper-case .BMP and a .png all become pages, and the last imported is shown as "3 /
  // 3".
  config->sourceImages = {writeFile("one.jpeg", pageJpeg(1)), writeFile("two.BMP", pageImage(2, ".bmp")),
                          writeFile("three.png", pageImage(3, ".png"))};
  config->autoCrop = false;
  startFlow(1);
  settle();
  EXPECT_EQ(realCore().libNPages(), 3);
  EXPECT_EQ(alert(), nullptr);
  EXPECT_TRUE(edit->finishItem->isEnabled());
  EXPECT_EQ(edit->scalableImageView->pageNumberView->text(), "3 / 3");
}

TEST_F(EditScreenTest, ImportFailuresAreCountedInOneAlertAndAllFailingOnAnEmptyStackEndsTheFlow) {
  realCore().libInitScanStapel();
  // One damaged PNG between two JPEGs: two pages are added, one alert counts the single failure,
  // and the trace says "1 of 3".
  config->sourceImages = {writeFile("one.jpg", pageJpeg(1)), writeFile("damaged.png", "\x89PNG\r\n\x1a\n broken"),
                          writeFile("two.jpg", pageJpeg(2))};
  startFlow(1);
  settle();
  EXPECT_EQ(realCore().libNPages(), 2);
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedFormat("ErrorBatchScanWithCount", 1));
  EXPECT_TRUE(core().traces().contains("3 ViewControllerEditImage importImageOnDemand 1 of 3 images failed"));
  delete flow.data();
  runUntilIdle();

  realCore().libInitScanStapel();
  // The second file's URL is resolved to a name that was never written, so both files fail: the
  // stack stays empty, finish is disabled, and OK ends the flow with "scan:false".
  config->sourceImages = {writeFile("damaged.jpg", "not a picture"), writeFile("missing.jpg", QByteArray()).resolved(QUrl("gone.jpg"))};
  startFlow(1);
  settle();
  ASSERT_NE(alert(), nullptr);
  EXPECT_EQ(alert()->message(), Bundle::localizedFormat("ErrorBatchScanWithCount", 2));
  EXPECT_TRUE(core().traces().contains("3 ViewControllerEditImage importImageOnDemand 2 of 2 images failed"));
  EXPECT_FALSE(edit->finishItem->isEnabled());
  alert()->triggerAction("errorOkAction");
  settle();
  EXPECT_EQ(events, QStringList{"scan:false"});
}

TEST_F(EditScreenTest, PickedPhotosAndPhotosPickedOnTheScanScreenBecomePages) {
  realCore().libInitScanStapel();
  // Source 3 with importedImages set through startFlow's callback, before the screen runs: the two
  // photos become pages.
  startFlow(3, [&](ViewControllerEditImage* screen) {
    screen->importedImages = QList<QUrl>{writeFile("a.jpg", pageJpeg(1)), writeFile("b.png", pageImage(2, ".png"))};
  });
  settle();
  EXPECT_EQ(realCore().libNPages(), 2);
  EXPECT_EQ(alert(), nullptr);

  // A pending picker result is consumed by didAddPage, adding a third page and clearing the
  // pending value.
  LivePipeline::pendingPickerResults = QList<QUrl>{writeFile("c.jpg", pageJpeg(3))};
  edit->didAddPage();
  settle();
  EXPECT_EQ(realCore().libNPages(), 3);
  EXPECT_FALSE(LivePipeline::pendingPickerResults.has_value());
  EXPECT_EQ(edit->scalableImageView->imageView->image().pixels().size(), currentPageSize());
}

TEST_F(EditScreenTest, ClosingDuringAnImportStopsBeforeTheNextImage) {
  realCore().libInitScanStapel();
  config->sourceImages = {writeFile("one.jpg", pageJpeg(1)), writeFile("two.jpg", pageJpeg(2)),
                          writeFile("three.jpg", pageJpeg(3))};
  // Loading blocks for 500, so the close tap lands during the first image. That image completes,
  // the next isn't started, and the flow ends with one page.
  core().blockCall("libLoadOrgJPEGFile", 500);
  startFlow(1);
  tap("closeEditButton");
  advance(500);
  settle();
  EXPECT_EQ(realCore().libNPages(), 1);
  EXPECT_EQ(events, QStringList{"scan:false"});
}

}  // namespace
}  // namespace edit_test

namespace edit_test {
namespace {

TEST_F(EditScreenTest, RegisteredAsTheFlowsEditScreenWithThePickedPhotos) {
  // Registering installs the screen's factory, so makeEdit must build a ViewControllerEditImage
  // carrying the photos. Both the edit and scan factories are cleared afterwards for later tests.
  ViewControllerEditImage::registerAsEditScreen();
  const QList<QUrl> photos{QUrl::fromLocalFile("/tmp/a.jpg")};
  std::unique_ptr<Screen> screen(ScreenFactories::makeEdit(photos));
  auto* made = qobject_cast<ViewControllerEditImage*>(screen.get());
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->importedImages, photos);
  ScreenFactories::setEdit({});
  EditScreenFactories::setScan({});
}

}  // namespace
}  // namespace edit_test
