// The configuration of a photo payment: photo-payment texts, tips and introduction pages, a camera
// start with an import button, and the analysis options and no-result screen of the payment.
#pragma once

#include <QPointer>
#include <QUrl>

#include "ui/public/BaseScannerConfiguration.h"
#include "ui/public/EmptyResultScreen.h"
#include "ui/public/PaymentAnalyzeConfiguration.h"

class PhotoPaymentConfiguration : public BaseScannerConfiguration {
  Q_OBJECT
  Q_PROPERTY(bool allowGiroCode MEMBER allowGiroCode)
  Q_PROPERTY(PaymentAnalyzeConfiguration* analyzeConfig READ analyzeConfig)
  Q_PROPERTY(EmptyResultScreen* emptyResultScreen READ emptyResultScreen WRITE setEmptyResultScreen)
  Q_PROPERTY(QUrl externalURL MEMBER externalURL)
 public:
  // Photo-payment scan tips and introduction pages; pushes the analysis options to the core twice (BIC,
  // then BIC and SEPA creditor).
  Q_INVOKABLE explicit PhotoPaymentConfiguration(QObject* parent = nullptr);

  bool allowGiroCode = true;
  // Library-internal: the import menu offers an e-invoice file.
  bool allowXRechnungImport = false;
  PaymentAnalyzeConfiguration* analyzeConfig() const { return m_analyzeConfig; }
  // Null: an unusable payment result goes to the host instead of the no-result screen.
  EmptyResultScreen* emptyResultScreen() const { return m_emptyResultScreen; }
  void setEmptyResultScreen(EmptyResultScreen* screen);
  QUrl externalURL;  // empty: absent

 private:
  PaymentAnalyzeConfiguration* m_analyzeConfig;
  QPointer<EmptyResultScreen> m_emptyResultScreen;
};
