// The configuration of a document scan.
#pragma once

#include "ui/public/BaseScannerConfiguration.h"

class DocumentScannerConfiguration : public BaseScannerConfiguration {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit DocumentScannerConfiguration(QObject* parent = nullptr) : BaseScannerConfiguration(parent) {}
};
