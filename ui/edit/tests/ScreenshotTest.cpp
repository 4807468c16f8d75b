#include "platform/kit/Appearance.h"
#include "platform/kit/DeviceTraits.h"
#include "ui/edit/ViewControllerEditImage.h"
#include "ui/edit/ViewControllerFilter.h"
#include "ui/edit/tests/EditFlowFixture.h"
#include "ui/public/DocumentScannerConfiguration.h"
#include "ui/shared/Bundle.h"
#include "ui/shared/CurrentValues.h"

namespace edit_test {
namespace {

// The edit and filter screens on a photographed page with the library's texts, on a phone's safe
// area, light and dark (PNG artefacts for review).
class ScreenshotTest : public EditFlowTest {};

TEST_F(ScreenshotTest, EditAndFilterScreensOnARealPage) {
  Bundle::setEmptyStringTablesForTest(false);
  DeviceTraits::setSafeAreaInsets(QMargins(0, 47, 0, 34));
  ASSERT_NO_FATAL_FAILURE(loadSamplePhotos({"page-1.jpg", "page-2.jpg"}));
  for (const bool dark : {false, true}) {
    Appearance::instance().setStyle(dark ? Appearance::Style::Dark : Appearance::Style::Light);
    CurrentValues::currentColorConfiguration()->hasDarkMode = dark;
    startFlow(0);
    advance(1000);
    const QString suffix = dark ? "-dark" : "-light";
    shot("edit-page" + suffix);
    tap("filterEditButton");
    advance(1000);
    shot("filter-page" + suffix);
    delete flow.data();
    runUntilIdle();
  }
  CurrentValues::currentColorConfiguration()->hasDarkMode = false;
  DeviceTraits::setSafeAreaInsets(QMargins());
}

}  // namespace
}  // namespace edit_test
