/*
 * Each switch write builds a fresh AnalyzeConfiguration from the current switches and hands its
 * flags and own IBAN to the core. A trace line is written when the core refuses them.
 */
#include "ui/public/PaymentAnalyzeConfiguration.h"

#include "platform/coreapi/CoreApi.h"
#include "ui/public/AnalyzeConfiguration.h"

void PaymentAnalyzeConfiguration::optionWritten() {
  AnalyzeConfiguration pushed;
  pushed.setReadBIC(readBIC());
  pushed.setReadPaymentState(readPaymentState());
  pushed.setReadSEPACreditor(readSEPACreditor());
  CoreApi& core = CoreApi::current();
  if (!core.libAnalyzeConfig(pushed.flags, pushed.ownIBAN.toStdString())) {
    core.libWriteTrace(3, "PhotoPaymentConfiguration setAnalyzeConfig failed");
  }
}
