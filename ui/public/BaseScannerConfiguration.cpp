/*
 * Builds a scanner configuration with fresh default sub-configurations, and passes each write of
 * auto-capture or the default scan filter on to the module-wide device bridge and current scan
 * filter.
 */
#include "ui/public/BaseScannerConfiguration.h"

#include "ui/public/DeviceConfigBridge.h"
#include "ui/shared/CurrentValues.h"

// Every sub-configuration except scan tips starts as a new child of this object; scanTips stays
// null.
BaseScannerConfiguration::BaseScannerConfiguration(QObject* parent)
    : QObject(parent),
      m_pageEditConfig(new PageEditConfiguration(this)),
      m_colorConfig(new ColorConfiguration(this)),
      m_textConfig(new TextConfiguration(this)),
      m_buttonConfig(new ButtonConfiguration(this)),
      m_onboarding(new Onboarding(this)) {
  // Every configuration built makes its defaults the module-wide ones, not only the one of a flow.
  setAutoCapture(true);
  setDefaultScanFilter(8);
}

void BaseScannerConfiguration::setAutoCapture(bool on) {
  m_autoCapture = on;
  // Written through on every call, even when the value is unchanged.
  DeviceConfigBridge::shared().setAutomatischAusloesen(on);
}

void BaseScannerConfiguration::setDefaultScanFilter(qint64 filter) {
  m_defaultScanFilter = filter;
  CurrentValues::currentScanFilter.store(filter);
}

void BaseScannerConfiguration::setOnboarding(Onboarding* onboarding) { adoptOptional(this, onboarding, m_onboarding); }

void BaseScannerConfiguration::setScanTips(ScanTips* scanTips) { adoptOptional(this, scanTips, m_scanTips); }
