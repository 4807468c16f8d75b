/*
 * Builds the part shared by every scan configuration: it owns the page-edit, colour, text and
 * button settings and an introduction, while scan tips start absent. Auto-capture and the default
 * filter are written both to the object and to module-wide state (the device config bridge and
 * CurrentValues), so the last write from any configuration wins. PhotoPaymentConfiguration then
 * adjusts these defaults after the base constructor has run.
 */
#include "ui/public/ScannerConfiguration.h"

#include "ui/public/Bundle.h"
#include "ui/public/CurrentValues.h"
#include "ui/public/DeviceConfigBridge.h"

BaseScannerConfiguration::BaseScannerConfiguration(QObject* parent)
    : QObject(parent),
      m_pageEditConfig(new PageEditConfiguration(this)),
      m_colorConfig(new ColorConfiguration(this)),
      m_textConfig(new TextConfiguration(this)),
      m_buttonConfig(new ButtonConfiguration(this)),
      m_onboarding(new Onboarding(this)) {
  // Every configuration built makes its defaults the module-wide ones, not only the one of a flow.
  setAutoCapture(true);
  // 8 is ScanFilter::Illustration.
  setDefaultScanFilter(8);
}

void BaseScannerConfiguration::setAutoCapture(bool on) {
  m_autoCapture = on;
  DeviceConfigBridge::shared().setAutomatischAusloesen(on);
}

void BaseScannerConfiguration::setDefaultScanFilter(qint64 filter) {
  m_defaultScanFilter = filter;
  // The same raw number goes to the member and to the module-wide current value.
  CurrentValues::currentScanFilter.store(filter);
}

void BaseScannerConfiguration::setOnboarding(Onboarding* onboarding) { adoptOptional(this, onboarding, m_onboarding); }

// Tips start absent here, so a base configuration offers no tips button until a ScanTips is set.
void BaseScannerConfiguration::setScanTips(ScanTips* scanTips) { adoptOptional(this, scanTips, m_scanTips); }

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
  // Photo payment turns automatic cropping off and vibration on; auto-capture and the filter keep
  // the base defaults.
  autoCrop = false;
  vibrateOnCapture = true;
  source = 4;
  auto* tips = new ScanTips(this);
  tips->setItems(ScanTips::defaultItemsPhotoPayment());
  setScanTips(tips);
  if (Onboarding* intro = onboarding()) intro->setItems(Onboarding::defaultItemsPhotoPayment());
  m_analyzeConfig->setReadBIC(true);
  m_analyzeConfig->setReadSEPACreditor(true);
}

void PhotoPaymentConfiguration::setEmptyResultScreen(EmptyResultScreen* screen) {
  adoptOptional(this, screen, m_emptyResultScreen);
}
