#include <QAbstractButton>
#include <QLabel>

#include "platform/kit/Appearance.h"
#include "platform/kit/ImageView.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerPageCropping.h"
#include "ui/edit/ViewCroppingImage.h"
#include "ui/edit/ViewScalableImage.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"

namespace edit_test {
namespace {

// The edit and cropping screens in desktop windows of every shape, light and dark (PNG artefacts).
class DesktopWindowTest : public EditFlowTest {
 public:
  // Every control the user sees lies whole in the window, cut off by nothing around it.
  void expectControlsWhole() {
    int seen = 0;
    for (QAbstractButton* control : window()->findChildren<QAbstractButton*>()) {
      if (!control->isVisibleTo(window())) continue;
      ++seen;
      SCOPED_TRACE(control->objectName().toStdString());
      EXPECT_EQ(shownRectOf(control), QRect(control->mapTo(window(), QPoint(0, 0)), control->size()));
    }
    EXPECT_GE(seen, 3);
  }
};

TEST_F(DesktopWindowTest, EditAndCroppingScreensStayWholeAndTheCounterOffThePage) {
  Bundle::setEmptyStringTablesForTest(false);
  ViewControllerPageCropping::registerAsCroppingScreen();
  config->pageEditConfig()->allowPageRetake = true;
  config->pageEditConfig()->allowPageAdd = true;
  config->colorConfig()->hasDarkMode = true;
  ASSERT_NO_FATAL_FAILURE(loadSamplePhotos({"page-1.jpg", "page-2.jpg"}));
  startFlow(0);
  // Landscape and portrait desktop windows, full HD, and the smallest window ScanDesktop allows.
  const QSize windows[] = {{1280, 800}, {1024, 768}, {800, 1000}, {1920, 1080}, {370, 500}};
  bool dark = false;
  for (const QSize size : windows) {
    const QString name = QString("%1x%2-%3").arg(size.width()).arg(size.height()).arg(dark ? "dark" : "light");
    SCOPED_TRACE(name.toStdString());
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    window()->resize(size);
    advance(1000);
    expectControlsWhole();
    // The whole page shows, and the counter below or beside it: neither its body nor its footer covered.
    ViewScalableImage* pageView = edit->scalableImageView;
    const QRect page(pageView->imageView->mapTo(window(), QPoint(0, 0)), pageView->imageView->size());
    EXPECT_EQ(shownRectOf(pageView->imageView), page);
    const QRect counter = rectOf("pageNumberView");
    EXPECT_EQ(shownRectOf(pageView->pageNumberView), counter);
    EXPECT_FALSE(counter.intersects(page)) << counter.y() << " " << page.bottom();
    shot("edit-window-" + name);

    tap("croppingEditButton");
    advance(1000);
    auto* cropping = qobject_cast<ViewControllerPageCropping*>(flow->topScreen());
    ASSERT_NE(cropping, nullptr);
    expectControlsWhole();
    const QRect photo = rectOf("croppingPhotoView");
    EXPECT_EQ(shownRectOf(cropping->croppingImageView->imageView), photo);
    CroppingDrawingOverlayView* overlay = cropping->croppingImageView->croppingDrawingOverlayView;
    ASSERT_EQ(overlay->croppingPoints.size(), 4u);
    for (const QPointF& corner : overlay->croppingPoints) {
      EXPECT_TRUE(window()->rect().contains(overlay->mapTo(window(), corner.toPoint())));
    }
    shot("crop-window-" + name);
    flow->popScreen(false);
    advance(500);
    dark = !dark;
  }
}

}  // namespace
}  // namespace edit_test
