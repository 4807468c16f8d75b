// Options of the core's document analysis that a host hands to DocumentDataReader; they take effect
// only when handed to the core.
#pragma once

#include "ui/public/AnalyzeOptions.h"

class AnalyzeConfiguration : public AnalyzeOptions {
  Q_OBJECT
 public:
  Q_INVOKABLE explicit AnalyzeConfiguration(QObject* parent = nullptr) : AnalyzeOptions(parent) {}
};
