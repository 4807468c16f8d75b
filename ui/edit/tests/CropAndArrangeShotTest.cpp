/*
 * Screenshot test that walks a camera flow over three sample photos through the cropping screen,
 * with a handle held so the magnifier shows, and then the arrangement screen, once light and once
 * dark. Style and colour configuration are set before startFlow, so each pass builds a new flow on
 * the current look. Each pass deletes its flow at the end, so the next startFlow begins without
 * it. Safe-area insets and the dark-mode flag are module-wide, so they are put back after the
 * loop.
 */
#include <QApplication>
#include <QMouseEvent>

#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "ui/edit/Magnifier.h"
#include "ui/edit/ViewControllerPageArrangement.h"
#include "ui/edit/ViewControllerPageCropping.h"
#include "ui/edit/ViewCroppingImage.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"

namespace edit_test {
namespace {

// The cropping screen with a finger on a handle (magnifier shown) and the arrangement screen, on
// photographed pages with the library's texts, on a phone's safe area, light and dark (PNG artefacts).
class CropAndArrangeShotTest : public EditFlowTest {};

TEST_F(CropAndArrangeShotTest, CroppingAndArrangementOnRealPages) {
  // Real string tables, so the shots carry the library's texts rather than the empty tables
  // PageStackTest::SetUp selects.
  Bundle::setEmptyStringTablesForTest(false);
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  // Registered after EditFlowTest::SetUp installed plain named screens for cropping and
  // arrangement.
  ViewControllerPageCropping::registerAsCroppingScreen();
  ViewControllerPageArrangement::registerAsArrangementScreen();
  config->pageEditConfig()->pageArrangementShowDeleteButton = true;
  ASSERT_NO_FATAL_FAILURE(loadSamplePhotos({"page-1.jpg", "page-2.jpg", "page-1.jpg"}));
  for (const bool dark : {false, true}) {
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    CurrentValues::currentColorConfiguration()->hasDarkMode = dark;
    startFlow(0);
    advance(1000);
    const QString suffix = dark ? "-dark" : "-light";
    tap("croppingEditButton");
    advance(1000);
    auto* cropping = qobject_cast<ViewControllerPageCropping*>(flow->topScreen());
    ASSERT_NE(cropping, nullptr);
    // A finger holding the bottom-left handle a little inside the photo.
    CroppingDrawingOverlayView* overlay = cropping->croppingImageView->croppingDrawingOverlayView;
    // Corner 2 is bottom-left in the order right-top, right-bottom, left-bottom, left-top; +30 in
    // x and -40 in y moves inward.
    const QPointF at = overlay->croppingPoints[2] + QPointF(30, -40);
    // The press lands exactly on the corner so that corner is taken, and the following move drags
    // it.
    QMouseEvent press(QEvent::MouseButtonPress, overlay->croppingPoints[2], overlay->mapToGlobal(overlay->croppingPoints[2]),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &press);
    QMouseEvent move(QEvent::MouseMove, at, overlay->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &move);
    runUntilIdle();
    EXPECT_TRUE(cropping->croppingImageView->magnifier->shouldDisplay);
    shot("crop-page" + suffix);
    // Released only after the shot, so the magnifier is still up in the image.
    QMouseEvent release(QEvent::MouseButtonRelease, at, overlay->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(overlay, &release);
    flow->popScreen(false);
    advance(1000);
    tap("pageArrangeEditButton");
    advance(1000);
    shot("arrange-pages" + suffix);
    // Deleting through the QPointer nulls flow, so TearDown will not delete it twice.
    delete flow.data();
    runUntilIdle();
  }
  CurrentValues::currentColorConfiguration()->hasDarkMode = false;
  DeviceTraits::setSafeAreaInsets(QMargins());
}

}  // namespace
}  // namespace edit_test
