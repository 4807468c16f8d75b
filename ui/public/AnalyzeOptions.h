// The option bits of the core's document analysis, shared by the host's AnalyzeConfiguration and the
// photo-payment flow's PaymentAnalyzeConfiguration: the bits in flags with the masks of the core.
#pragma once

#include <QObject>
#include <QString>

class AnalyzeOptions : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool readBIC READ readBIC WRITE setReadBIC)
  Q_PROPERTY(bool readPaymentState READ readPaymentState WRITE setReadPaymentState)
  Q_PROPERTY(bool readCurrency READ readCurrency WRITE setReadCurrency)
  Q_PROPERTY(bool readSEPACreditor READ readSEPACreditor WRITE setReadSEPACreditor)
 public:
  bool readBIC() const { return (flags & maskReadBIC) != 0; }
  bool readPaymentState() const { return (flags & maskReadPaymentState) != 0; }
  bool readCurrency() const { return (flags & maskReadCurrency) != 0; }
  bool readSEPACreditor() const { return (flags & maskReadSEPACreditor) != 0; }
  void setReadBIC(bool on) { setOption(maskReadBIC, on); }
  void setReadPaymentState(bool on) { setOption(maskReadPaymentState, on); }
  void setReadCurrency(bool on) { setOption(maskReadCurrency, on); }
  void setReadSEPACreditor(bool on) { setOption(maskReadSEPACreditor, on); }

  int32_t flags = 0;
  QString ownIBAN;
  const int32_t maskReadBIC = 1;
  const int32_t maskReadPaymentState = 2;
  const int32_t maskReadCurrency = 4;
  const int32_t maskReadSEPACreditor = 8;

 protected:
  explicit AnalyzeOptions(QObject* parent) : QObject(parent) {}
  virtual void optionWritten() {}

 private:
  void setOption(int32_t mask, bool on);
};
