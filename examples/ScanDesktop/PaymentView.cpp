/*
 * Builds the payment panel the host shows after a photo payment. showPayment empties the form,
 * puts the raw text in the read-only box, parses it as a JSON object and calls addRow once per
 * field, then shows the panel. addRow skips empty values, so only the fields that are filled in
 * get a row. joined assembles the address lines and amount, and grouped lays out IBANs in blocks
 * of four.
 */
#include "examples/ScanDesktop/PaymentView.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// The non-empty parts, joined.
QString joined(const QStringList& parts, const QString& separator) {
  QStringList kept;
  for (const QString& part : parts) {
    // Parts are trimmed and blank ones dropped, so an address without Name2 has no empty line;
    // {"80331", " München"} with " " gives "80331 München".
    if (!part.trimmed().isEmpty()) kept << part.trimmed();
  }
  return kept.join(separator);
}

// An IBAN in groups of four, as it is printed on an invoice.
QString grouped(const QString& iban) {
  QStringList groups;
  const QString compact = QString(iban).remove(' ');
  // A 22-character IBAN gives five groups of four and one of two, "DE89 3704 0044 0532 0130 00";
  // an empty text gives "" and so no row.
  for (int i = 0; i < compact.size(); i += 4) groups << compact.mid(i, 4);
  return groups.join(' ');
}

}  // namespace

PaymentView::PaymentView(QWidget* parent)
    : QWidget(parent), m_heading(new QLabel("Payment data", this)), m_fields(new QFormLayout()),
      m_json(new QPlainTextEdit(this)) {
  setObjectName("hostPayment");
  m_heading->setObjectName("hostPaymentHeading");
  m_fields->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_fields->setRowWrapPolicy(QFormLayout::WrapLongRows);
  m_fields->setHorizontalSpacing(16);
  m_fields->setVerticalSpacing(6);
  m_json->setObjectName("hostPaymentJson");
  m_json->setReadOnly(true);
  m_json->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_json->setFixedHeight(160);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(16, 16, 16, 16);
  layout->setSpacing(12);
  layout->addWidget(m_heading);
  layout->addLayout(m_fields);
  layout->addWidget(m_json);
}

void PaymentView::showPayment(const QString& paymentData) {
  while (m_fields->rowCount() > 0) m_fields->removeRow(0);
  m_json->setPlainText(paymentData);
  // Text that does not parse gives an empty object, every lookup below returns "", and no rows are
  // added while the JSON box still shows the text.
  const QJsonObject payment = QJsonDocument::fromJson(paymentData.toUtf8()).object();
  const QJsonObject address = payment.value("Address").toObject();
  addRow("Payee", "Payee", payment.value("SEPACreditor").toString());
  addRow("Address", "Address", joined({address.value("Name1").toString(), address.value("Name2").toString(),
                            address.value("Name3").toString(), address.value("Street").toString(),
                            joined({address.value("Zipcode").toString(), address.value("City").toString()}, " ")},
                           "\n"));
  addRow("Phone", "Phone", address.value("Phone").toString());
  addRow("Customer number", "CustomerNumber", address.value("CustomerId").toString());
  // Bank accounts come as objects with BIC and IBAN, or as a plain list of IBANs.
  for (const QJsonValue& bank : address.value("Bank").toArray()) {
    addRow("IBAN", "IBAN", grouped(bank.toObject().value("IBAN").toString()));
    addRow("BIC", "BIC", bank.toObject().value("BIC").toString());
  }
  for (const QJsonValue& iban : address.value("IBAN").toArray()) addRow("IBAN", "IBAN", grouped(iban.toString()));
  addRow("Amount", "Amount", joined({payment.value("Amount").toString(), payment.value("Currency").toString()}, " "));
  addRow("Invoice number", "InvoiceNumber", payment.value("InvoiceId").toString());
  addRow("Date", "Date", payment.value("Date").toString());
  addRow("Reference", "Reference", payment.value("Reference").toString());
  show();
}

void PaymentView::addRow(const QString& label, const QString& id, const QString& value) {
  // An empty value gets no row, which keeps absent fields out of the form.
  if (value.isEmpty()) return;
  auto* field = new QLabel(value);
  field->setObjectName("hostPayment" + id);
  field->setWordWrap(true);
  field->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_fields->addRow(label, field);
}
