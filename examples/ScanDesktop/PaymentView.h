// The payment data a photo payment handed to the host, as the window shows it: the fields that are filled
// in (payee, the invoice's address, IBAN and BIC, amount, invoice number, date, reference), then the
// payment JSON itself, selectable for copying (identifier "hostPaymentJson"; the fields' are
// "hostPaymentAmount", "hostPaymentIBAN", ...). Main thread only.
#pragma once

#include <QWidget>

class QFormLayout;
class QLabel;
class QPlainTextEdit;

class PaymentView : public QWidget {
  Q_OBJECT
 public:
  explicit PaymentView(QWidget* parent = nullptr);

  // Shows the fields of paymentData and the JSON as it came; a text that is no JSON object is shown as
  // it came, without fields.
  void showPayment(const QString& paymentData);

 private:
  // A row of label and value, the value's identifier "hostPayment" + id; none for an empty value.
  void addRow(const QString& label, const QString& id, const QString& value);

  QLabel* m_heading;
  QFormLayout* m_fields;
  QPlainTextEdit* m_json;
};
