// Options of the core's document analysis. An AnalyzeConfiguration takes effect only when handed to the
// core; a PaymentAnalyzeConfiguration (of a photo-payment flow) sends its options to the core at every
// switch write. Both hold the option bits in flags and the masks of the core.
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

class AnalyzeConfiguration : public AnalyzeOptions {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit AnalyzeConfiguration(QObject* parent = nullptr) : AnalyzeOptions(parent) {}
};

class PaymentAnalyzeConfiguration : public AnalyzeOptions {
  Q_OBJECT
 public:
  explicit PaymentAnalyzeConfiguration(QObject* parent = nullptr) : AnalyzeOptions(parent) {}

 protected:
  // Sends BIC, payment state and SEPA creditor (never the currency) with an empty own IBAN to the core.
  void optionWritten() override;
};

// Switches of the edit and page-arrangement screens.
class PageEditConfiguration : public QObject {
  Q_OBJECT
  Q_PROPERTY(bool allowPageRotation MEMBER allowPageRotation)
  Q_PROPERTY(bool allowPageFilter MEMBER allowPageFilter)
  Q_PROPERTY(bool allowPageCropping MEMBER allowPageCropping)
  Q_PROPERTY(bool allowPageArrangement MEMBER allowPageArrangement)
  Q_PROPERTY(bool allowPageRetake MEMBER allowPageRetake)
  Q_PROPERTY(bool allowPageAdd MEMBER allowPageAdd)
  Q_PROPERTY(bool allowPageDeletion MEMBER allowPageDeletion)
  Q_PROPERTY(bool pageArrangementShowDeleteButton MEMBER pageArrangementShowDeleteButton)
  Q_PROPERTY(bool pageArrangementShowPageNumber MEMBER pageArrangementShowPageNumber)
 public:
  Q_INVOKABLE explicit PageEditConfiguration(QObject* parent = nullptr) : QObject(parent) {}

  bool allowPageRotation = true;
  bool allowPageFilter = true;
  bool allowPageCropping = true;
  bool allowPageArrangement = true;
  bool allowPageRetake = false;
  bool allowPageAdd = false;
  bool allowPageDeletion = true;
  bool pageArrangementShowDeleteButton = false;
  bool pageArrangementShowPageNumber = true;
};
