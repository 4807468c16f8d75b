// A host's delegates that write down every report, for the tests of the flows.
#pragma once

#include <QString>
#include <QStringList>

#include "ui/public/PhotoPaymentDelegate.h"
#include "ui/public/ScanDelegate.h"

// Appends "name:true" or "name:false" to a shared log for each finished scan, so the reports of
// several delegates keep one order.
class RecordingScanDelegate : public ScanDelegate {
 public:
  // The log is not owned and must outlive the delegate.
  explicit RecordingScanDelegate(QStringList* log, QString name = "scan") : m_log(log), m_name(std::move(name)) {}
  void didFinishScan(bool withResult) override { m_log->append(m_name + (withResult ? ":true" : ":false")); }

 private:
  QStringList* m_log;
  QString m_name;
};

class RecordingPaymentDelegate : public PhotoPaymentDelegate {
 public:
  explicit RecordingPaymentDelegate(QStringList* log, QString name = "payment") : m_log(log), m_name(std::move(name)) {}
  void didFinishPhotoPayment(const QString& data) override {
    // A null string, as for a cancelled payment, logs "payment:none"; an empty but non-null one
    // logs "payment:".
    m_log->append(m_name + ":" + (data.isNull() ? QString("none") : data));
  }

 private:
  QStringList* m_log;
  QString m_name;
};
