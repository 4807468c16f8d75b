// The configuration a host hands to a scan or photo-payment flow. Building any configuration, and every
// later write of autoCapture or defaultScanFilter, also writes the module-wide auto-capture flag and
// current scan filter. Sub-configurations are shared by reference (ui/shared/Adopt.h). Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include "ui/public/ButtonConfiguration.h"
#include "ui/public/ColorConfiguration.h"
#include "ui/public/Onboarding.h"
#include "ui/public/PageEditConfiguration.h"
#include "ui/public/ScanTips.h"
#include "ui/public/TextConfiguration.h"
#include "ui/shared/Adopt.h"

class BaseScannerConfiguration : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool allowCaptureModeSetting MEMBER allowCaptureModeSetting)
  Q_PROPERTY(bool autoCapture READ autoCapture WRITE setAutoCapture)
  Q_PROPERTY(qint64 defaultScanFilter READ defaultScanFilter WRITE setDefaultScanFilter)
  Q_PROPERTY(PageEditConfiguration* pageEditConfig READ pageEditConfig WRITE setPageEditConfig)
  Q_PROPERTY(ColorConfiguration* colorConfig READ colorConfig WRITE setColorConfig)
  Q_PROPERTY(qint64 source MEMBER source)
  Q_PROPERTY(QList<QUrl> sourceImages MEMBER sourceImages)
  Q_PROPERTY(bool autoCrop MEMBER autoCrop)
  Q_PROPERTY(bool multiPage MEMBER multiPage)
  Q_PROPERTY(TextConfiguration* textConfig READ textConfig WRITE setTextConfig)
  Q_PROPERTY(ButtonConfiguration* buttonConfig READ buttonConfig WRITE setButtonConfig)
  Q_PROPERTY(bool confirmPages MEMBER confirmPages)
  Q_PROPERTY(bool allowPageEditing MEMBER allowPageEditing)
  Q_PROPERTY(bool vibrateOnCapture MEMBER vibrateOnCapture)
  Q_PROPERTY(Onboarding* onboarding READ onboarding WRITE setOnboarding)
  Q_PROPERTY(ScanTips* scanTips READ scanTips WRITE setScanTips)
 public:
  bool allowCaptureModeSetting = false;
  qint64 source = 0;  // a Source raw value, stored unchecked
  QList<QUrl> sourceImages;
  bool autoCrop = true;
  bool multiPage = true;
  bool confirmPages = false;
  bool allowPageEditing = true;
  bool vibrateOnCapture = false;

  // The value last stored in this object, whatever the scan screen did to the shared flag since.
  bool autoCapture() const { return m_autoCapture; }
  // Also sets the shared auto-capture flag (nothing reaches the core here).
  void setAutoCapture(bool on);
  qint64 defaultScanFilter() const { return m_defaultScanFilter; }
  // Also makes filter the current scan filter of new pages; any number is taken unchecked.
  void setDefaultScanFilter(qint64 filter);

  // The four sub-configurations are never absent: null is ignored.
  PageEditConfiguration* pageEditConfig() const { return m_pageEditConfig; }
  void setPageEditConfig(PageEditConfiguration* config) { adoptRequired(this, config, m_pageEditConfig); }
  ColorConfiguration* colorConfig() const { return m_colorConfig; }
  void setColorConfig(ColorConfiguration* config) { adoptRequired(this, config, m_colorConfig); }
  TextConfiguration* textConfig() const { return m_textConfig; }
  void setTextConfig(TextConfiguration* config) { adoptRequired(this, config, m_textConfig); }
  ButtonConfiguration* buttonConfig() const { return m_buttonConfig; }
  void setButtonConfig(ButtonConfiguration* config) { adoptRequired(this, config, m_buttonConfig); }
  // Null: no introduction and no edge-detection hint.
  Onboarding* onboarding() const { return m_onboarding; }
  void setOnboarding(Onboarding* onboarding);
  // Null (the default): the scan screen offers no scan tips.
  ScanTips* scanTips() const { return m_scanTips; }
  void setScanTips(ScanTips* scanTips);

 protected:
  explicit BaseScannerConfiguration(QObject* parent);

 private:
  bool m_autoCapture = true;
  qint64 m_defaultScanFilter = 8;
  QPointer<PageEditConfiguration> m_pageEditConfig;
  QPointer<ColorConfiguration> m_colorConfig;
  QPointer<TextConfiguration> m_textConfig;
  QPointer<ButtonConfiguration> m_buttonConfig;
  QPointer<Onboarding> m_onboarding;
  QPointer<ScanTips> m_scanTips;
};
