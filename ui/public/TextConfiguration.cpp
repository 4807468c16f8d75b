/*
 * Fills the texts that have library-wide localized defaults. The scan, edit and cropping titles,
 * the document title, the font and all sizes stay null or invalid until a host or a derived
 * configuration sets them.
 */
#include "ui/public/TextConfiguration.h"

#include "ui/shared/Bundle.h"

TextConfiguration::TextConfiguration(QObject* parent) : QObject(parent) {
  textTitleFilterPage = Bundle::localizedString("Filter");
  textTitleArrangementPage = Bundle::localizedString("Arrange");
  textTitleConfirmationPage = Bundle::localizedString("Confirm");
  textFocusHint = Bundle::localizedString("HoldStill");
  textFirstPageHint = Bundle::localizedString("AlreadyFirstPage");
  textLastPageHint = Bundle::localizedString("AlreadyLastPage");
  textOnePageHint = Bundle::localizedString("OnlyOnePageAvailable");
  textScanProgress = Bundle::localizedString("ProcessingPages");
  textDeleteDialogCurrentPage = Bundle::localizedString("DeleteCurrentPage");
  textDeleteDialogAllPages = Bundle::localizedString("DeleteAllPages");
  textDeleteDialogCancel = Bundle::localizedString("Cancel");
  textTitleScanTipsPage = Bundle::localizedString("ScanTips");
}
