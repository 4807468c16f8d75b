// What a host implements to learn how a photo payment ended. Called on the main thread, once per flow.
#pragma once

#include <QString>

class PhotoPaymentDelegate {
 public:
  virtual ~PhotoPaymentDelegate() = default;
  // The payment JSON (from the analysis or a payment QR code); a null text when the flow was cancelled,
  // failed or found nothing.
  virtual void didFinishPhotoPayment(const QString& withPaymentData) = 0;
};
