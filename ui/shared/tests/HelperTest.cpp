/*
 * Tests the shared UI helpers: icon size warnings written as core trace lines, image lookup across
 * the shipped library and host image folders, template tinting, image and title insets, and the
 * widget and window lookups. Each test runs on UiHarness. SetUp and TearDown clear the registered
 * host image folders, so a folder added by one test never reaches another. The trace test swaps in
 * a StubCore for each case and puts the harness's core back at the end.
 */
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <vector>

#include "platform/kit/NavigationContainer.h"
#include "platform/kit/TransitionCoordinator.h"
#include "platform/testing/UiHarness.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/Helper.h"

namespace {

class HelperTest : public UiHarness {
 public:
  void SetUp() override {
    UiHarness::SetUp();
    // Cleared once the harness is up, so each test's lookups see only the folders that test
    // registers.
    Bundle::clearHostImageFoldersForTest();
  }
  void TearDown() override {
    // The QTemporaryDir member is destroyed only after TearDown, so the registration is dropped
    // while its path still exists.
    Bundle::clearHostImageFoldersForTest();
    UiHarness::TearDown();
  }
  // A host image folder holding name.png of the given pixel size.
  void addHostImage(const QString& name, QSize size, QColor colour = Qt::red) {
    // ARGB32 keeps an alpha channel, so the saved PNG holds the fill colour exactly.
    QImage pixels(size, QImage::Format_ARGB32);
    pixels.fill(colour);
    // ASSERT_TRUE in a void helper returns only from the helper, not from the calling test.
    ASSERT_TRUE(pixels.save(hostFolder.filePath(name + ".png")));
  }
  QTemporaryDir hostFolder;
};

// The pixel buffer is the point size times the ratio, rounded, and the device pixel ratio turns it
// back into points: 45.5 x 30.5 at ratio 2 gives 91 x 61 pixels.
Image imageOfPoints(double width, double height, double ratio) {
  QImage pixels(qRound(width * ratio), qRound(height * ratio), QImage::Format_ARGB32);
  pixels.setDevicePixelRatio(ratio);
  return Image(pixels);
}

TEST_F(HelperTest, WarnsOnceForAnIconLargerThan44Points) {
  struct Case {
    const char* name;
    Image image;
    // Each expected trace line pairs a level with its text; the list is empty when the icon fits
    // within 44 x 44 points.
    std::vector<StubCore::TraceLine> expected;
  };
  // The cases cover each side over the limit on its own, exactly the limit, and ratio-2 images,
  // where points are truncated.
  const std::vector<Case> cases = {
      {"wide", imageOfPoints(45, 30, 1),
       {{11, "Icon wide is 45x30 pt and is shown in this size, max. 44x44 pt is recommended."}}},
      {"square", imageOfPoints(44, 44, 1), {}},
      {"tall", imageOfPoints(10, 60, 1),
       {{11, "Icon tall is 10x60 pt and is shown in this size, max. 44x44 pt is recommended."}}},
      // 91 x 61 pixels at ratio 2 are 45.5 x 30.5 points: truncated, not rounded.
      {"retina", imageOfPoints(45.5, 30.5, 2),
       {{11, "Icon retina is 45x30 pt and is shown in this size, max. 44x44 pt is recommended."}}},
      {"retinaSmall", imageOfPoints(44, 44, 2), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh stub for each case means each expected list holds only that case's warnings, so one
    // line means exactly one warning.
    StubCore core;
    CoreApi::setCurrentForTest(&core);
    Helper::warnIconSize(c.image, c.name);
    EXPECT_EQ(core.traceLines(), c.expected);
  }
  // The stub from the last iteration has already gone out of scope, so the harness's core must
  // become current again.
  CoreApi::setCurrentForTest(&this->core());
}

TEST_F(HelperTest, LibraryImageWinsOverTheHostsAndTheHostFillsGaps) {
  addHostImage("warning", QSize(10, 10));
  addHostImage("hostOnly", QSize(64, 32));
  // Both files go into one folder; "warning" also ships in the library, "hostOnly" does not.
  Bundle::addHostImageFolder(hostFolder.path());

  const Image library = Helper::image("warning");
  ASSERT_FALSE(library.isNull());
  EXPECT_EQ(library.pointSize(), QSizeF(24, 24)) << "the shipped 24-point icon, not the host's 10-pixel one";
  EXPECT_FALSE(library.isTemplate());

  const Image host = Helper::image("hostOnly");
  EXPECT_EQ(host.pointSize(), QSizeF(64, 32));
  // Only the fallback variant reaches the host folders, and it marks what it finds there as a
  // template.
  EXPECT_TRUE(Helper::templateImageWithFallback("hostOnly").isTemplate());
  EXPECT_TRUE(Helper::templateImage("hostOnly").isNull()) << "template images come from the library only";
  EXPECT_TRUE(Helper::templateImage("cross").isTemplate());

  // An unknown name gives a null image from both lookups rather than an error.
  EXPECT_TRUE(Helper::image("nowhere").isNull());
  EXPECT_TRUE(Helper::templateImageWithFallback("nowhere").isNull());
}

TEST_F(HelperTest, EveryImageTheScreensNameShipsAndDrawsSomething) {
  const char* names[] = {
      // default icons of the button configuration and the scan tips
      "rotateRight", "crop", "filter", "pageArrangement", "retake", "fullRect", "loadPoints", "finish", "torch",
      "camera", "addOutlined", "folder", "deleteOutlined", "help", "cross", "warning",
      // guidance pictures
      "HintEdgeDetection", "photoPaymentSafeHint", "photoPaymentLightHint", "photoPaymentFlatHint",
      "photoPaymentDocDetectionHint", "photoPaymentMultidocHint", "photoPaymentCheckHint", "photoPaymentGiroCodeHint"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const Image image = Helper::image(name);
    ASSERT_FALSE(image.isNull());
    // The image is rendered with a blue tint, so template images draw visible pixels too.
    const QImage pixels = image.rendered(QColor(0, 0, 255));
    int drawn = 0;
    for (int y = 0; y < pixels.height(); ++y) {
      for (int x = 0; x < pixels.width(); ++x) drawn += qAlpha(pixels.pixel(x, y)) > 0;
    }
    // More than a twentieth of the pixels must be drawn: for a 24 x 24 icon, more than 28 of its
    // 576 pixels.
    EXPECT_GT(drawn, pixels.width() * pixels.height() / 20) << "not an empty picture";
  }
}

TEST_F(HelperTest, TemplateImageIsDrawnInTheTint) {
  const QImage tinted = Helper::templateImage("warning").rendered(QColor(0, 0, 255));
  // Point (12, 20) lies inside the shipped 24-point triangle; (0, 0) lies outside it.
  const QColor inside = tinted.pixelColor(12, 20);  // the triangle's base
  EXPECT_EQ(inside, QColor(0, 0, 255));
  EXPECT_EQ(tinted.pixelColor(0, 0).alpha(), 0) << "transparent stays transparent";
}

TEST_F(HelperTest, HostRetinaImageIsMeasuredInPoints) {
  QImage pixels(90, 60, QImage::Format_ARGB32);
  pixels.fill(Qt::blue);
  // The @2x suffix makes the 90 x 60 pixels count as 45 x 30 points.
  ASSERT_TRUE(pixels.save(hostFolder.filePath("badge@2x.png")));
  Bundle::addHostImageFolder(hostFolder.path());
  EXPECT_EQ(Helper::image("badge").pointSize(), QSizeF(45, 30));
}

TEST_F(HelperTest, ImageTitleSpacingInsetsFollowTheLayoutDirection) {
  // The spacing is split in half: left to right, the image moves 5 left and the title 5 right;
  // right to left mirrors this; zero gives null margins.
  const auto ltr = Helper::imageTitleSpacing(10, Qt::LeftToRight);
  EXPECT_EQ(ltr.image, QMarginsF(-5, 0, 5, 0));
  EXPECT_EQ(ltr.title, QMarginsF(5, 0, -5, 0));
  const auto rtl = Helper::imageTitleSpacing(10, Qt::RightToLeft);
  EXPECT_EQ(rtl.image, QMarginsF(5, 0, -5, 0));
  EXPECT_EQ(rtl.title, QMarginsF(-5, 0, 5, 0));
  const auto none = Helper::imageTitleSpacing(0, Qt::LeftToRight);
  EXPECT_TRUE(none.image.isNull() && none.title.isNull());
}

TEST_F(HelperTest, ParentViewControllerIsTheNearestScreenAbove) {
  auto* root = new Screen();
  auto* container = new NavigationContainer(root);
  presentOverWindow(container);
  auto* label = new QWidget(root);
  auto* deeper = new QWidget(label);
  // The lookup climbs past plain widgets to the nearest Screen; a Screen's own answer is its
  // container, and the top window has none.
  EXPECT_EQ(parentViewController(deeper), root);
  EXPECT_EQ(parentViewController(root), container);
  EXPECT_EQ(parentViewController(window()), nullptr);
}

TEST_F(HelperTest, KeyWindowIsTheActiveWindowElseTheFirstVisible) {
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  EXPECT_EQ(activeKeyWindow(), &other) << "key status wins over order";
  QApplication::setActiveWindow(nullptr);
  // With no active window, some visible window is returned; which one is not checked here.
  EXPECT_NE(activeKeyWindow(), nullptr);
  other.hide();
  // With the other window hidden, only the harness window is still visible.
  EXPECT_EQ(activeKeyWindow(), window());
  window()->hide();
  EXPECT_EQ(activeKeyWindow(), nullptr);
}

TEST_F(HelperTest, BackHandlingRunsOnlyAfterACompletedInteractivePop) {
  auto* container = new NavigationContainer(new Screen());
  presentOverWindow(container);
  int handled = 0;
  // Both rounds share one container and one counter, so handled stays 0 after the cancelled pop
  // and becomes 1 after the completed one.
  for (bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "completed");
    // Pushed without animation, so the interactive pop has a screen to return from.
    container->push(new Screen(), false);
    ASSERT_TRUE(container->beginInteractivePop());
    container->transitionCoordinator()->notifyWhenInteractionChanges(
        [&](const TransitionContext& context) { runUnlessCancelled(context, [&] { ++handled; }); });
    cancel ? container->cancelInteractivePop() : container->finishInteractivePop();
    // Lets the coordinator deliver the interaction change before the count is checked.
    runUntilIdle();
    EXPECT_EQ(handled, cancel ? 0 : 1);
  }
}

}  // namespace
