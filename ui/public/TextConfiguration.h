// The font name, font sizes and texts of the library's screens. Texts are QStrings where a null string
// is absent; sizes are QVariants where an invalid one is absent. Localized defaults are looked up once,
// when the configuration is built. Main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// A plain value holder: the property interface reads and writes the public fields directly and
// emits no signals, so nothing announces a change made while a screen is shown.
class TextConfiguration : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString font MEMBER font)
  Q_PROPERTY(QVariant textSizeBottomToolbar MEMBER textSizeBottomToolbar)
  Q_PROPERTY(QVariant textSizeTopToolbar MEMBER textSizeTopToolbar)
  Q_PROPERTY(QVariant textSizeScanButtons MEMBER textSizeScanButtons)
  Q_PROPERTY(QVariant textSizeTitle MEMBER textSizeTitle)
  Q_PROPERTY(QString textTitleScanPage MEMBER textTitleScanPage)
  Q_PROPERTY(QString textTitleEditPage MEMBER textTitleEditPage)
  Q_PROPERTY(QString textTitleFilterPage MEMBER textTitleFilterPage)
  Q_PROPERTY(QString textTitleCroppingPage MEMBER textTitleCroppingPage)
  Q_PROPERTY(QString textTitleArrangementPage MEMBER textTitleArrangementPage)
  Q_PROPERTY(QString textTitleConfirmationPage MEMBER textTitleConfirmationPage)
  Q_PROPERTY(QString textDocumentTitle MEMBER textDocumentTitle)
  Q_PROPERTY(QString textFocusHint MEMBER textFocusHint)
  Q_PROPERTY(QString textFirstPageHint MEMBER textFirstPageHint)
  Q_PROPERTY(QString textLastPageHint MEMBER textLastPageHint)
  Q_PROPERTY(QString textOnePageHint MEMBER textOnePageHint)
  Q_PROPERTY(QString textScanProgress MEMBER textScanProgress)
  Q_PROPERTY(QString textDeleteDialogCurrentPage MEMBER textDeleteDialogCurrentPage)
  Q_PROPERTY(QString textDeleteDialogAllPages MEMBER textDeleteDialogAllPages)
  Q_PROPERTY(QString textDeleteDialogCancel MEMBER textDeleteDialogCancel)
  Q_PROPERTY(QString textTitleScanTipsPage MEMBER textTitleScanTipsPage)
 public:
  Q_INVOKABLE explicit TextConfiguration(QObject* parent = nullptr);

  // The font is null unless a host sets it; the constructor gives it no default.
  QString font;
  // None of the four sizes gets a default, so each one stays absent until it is written.
  QVariant textSizeBottomToolbar;
  QVariant textSizeTopToolbar;
  QVariant textSizeScanButtons;
  QVariant textSizeTitle;
  // These have no localized default here; PhotoPaymentConfiguration sets the scan and edit titles
  // to the localized "ScanInvoice" and "PageOverview".
  QString textTitleScanPage;
  QString textTitleEditPage;
  QString textTitleFilterPage;
  // The cropping title has no default in either constructor shown and starts null.
  QString textTitleCroppingPage;
  QString textTitleArrangementPage;
  QString textTitleConfirmationPage;
  QString textDocumentTitle;
  // The focus, first-page, last-page and one-page hints and the progress text each get a localized
  // default in the constructor.
  QString textFocusHint;
  QString textFirstPageHint;
  QString textLastPageHint;
  QString textOnePageHint;
  QString textScanProgress;
  // These are the delete dialog's three texts (current page, all pages and cancel), each one
  // localized at construction.
  QString textDeleteDialogCurrentPage;
  QString textDeleteDialogAllPages;
  QString textDeleteDialogCancel;
  QString textTitleScanTipsPage;
};
