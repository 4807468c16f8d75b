/*
 * Turns the base scanner configuration into the photo-payment one: invoice titles, a restricted
 * page editor, a camera start with import, and payment tips and introduction pages. It also adds
 * its own analysis options and a no-result screen.
 */
#include "ui/public/PhotoPaymentConfiguration.h"

#include "ui/shared/Bundle.h"

PhotoPaymentConfiguration::PhotoPaymentConfiguration(QObject* parent)
    : BaseScannerConfiguration(parent),
      m_analyzeConfig(new PaymentAnalyzeConfiguration(this)),
      m_emptyResultScreen(new EmptyResultScreen(this)) {
  textConfig()->textTitleScanPage = Bundle::localizedString("ScanInvoice");
  textConfig()->textTitleEditPage = Bundle::localizedString("PageOverview");
  buttonConfig()->buttonEditDelete()->icon = "deleteOutlined";
  PageEditConfiguration* pageEdit = pageEditConfig();
  pageEdit->allowPageRetake = true;
  pageEdit->allowPageFilter = false;
  pageEdit->allowPageRotation = false;
  pageEdit->allowPageArrangement = false;
  pageEdit->allowPageAdd = true;
  autoCrop = false;
  vibrateOnCapture = true;
  // 4 is Source::CameraWithImport.
  source = 4;
  auto* tips = new ScanTips(this);
  tips->setItems(ScanTips::defaultItemsPhotoPayment());
  setScanTips(tips);
  // The introduction pages are set only if onboarding() returns a non-null object.
  if (Onboarding* intro = onboarding()) intro->setItems(Onboarding::defaultItemsPhotoPayment());
  m_analyzeConfig->setReadBIC(true);
  m_analyzeConfig->setReadSEPACreditor(true);
}

void PhotoPaymentConfiguration::setEmptyResultScreen(EmptyResultScreen* screen) {
  adoptOptional(this, screen, m_emptyResultScreen);
}
