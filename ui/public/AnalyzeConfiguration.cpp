/*
 * Writes analysis option bits and, for the payment configuration, passes the BIC, payment-state
 * and SEPA-creditor bits to the core after every write.
 */
#include "ui/public/AnalyzeConfiguration.h"

#include "platform/coreapi/CoreApi.h"

void AnalyzeOptions::setOption(int32_t mask, bool on) {
  flags = on ? (flags | mask) : (flags & ~mask);
  optionWritten();
}

void PaymentAnalyzeConfiguration::optionWritten() {
  AnalyzeConfiguration pushed;
  // The currency bit is not copied, so the core does not receive it from here.
  pushed.setReadBIC(readBIC());
  pushed.setReadPaymentState(readPaymentState());
  pushed.setReadSEPACreditor(readSEPACreditor());
  CoreApi& core = CoreApi::current();
  if (!core.libAnalyzeConfig(pushed.flags, pushed.ownIBAN.toStdString())) {
    core.libWriteTrace(3, "PhotoPaymentConfiguration setAnalyzeConfig failed");
  }
}
