// The analysis options of a photo-payment flow: every switch write sends them to the core at once.
#pragma once

#include "ui/public/AnalyzeOptions.h"

class PaymentAnalyzeConfiguration : public AnalyzeOptions {
  Q_OBJECT
 public:
  explicit PaymentAnalyzeConfiguration(QObject* parent = nullptr) : AnalyzeOptions(parent) {}

 protected:
  // Sends BIC, payment state and SEPA creditor (never the currency) with an empty own IBAN to the core.
  void optionWritten() override;
};
