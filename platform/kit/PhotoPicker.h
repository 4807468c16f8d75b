// The photo picker: images only, with a selection limit (0: no limit) and the "compatible" asset
// representation (files as they are: JPEG, PNG, ...). Main thread only.
#pragma once

#include "platform/kit/FilePicker.h"

class PhotoPicker : public FilePicker {
  Q_OBJECT
 public:
  struct Configuration {
    int selectionLimit = 1;
    QString preferredAssetRepresentationMode = QStringLiteral("compatible");
    bool imagesOnly = true;
  };

  explicit PhotoPicker(const Configuration& configuration);

  const Configuration& configuration() const { return m_configuration; }
  int selectionLimit() const override { return m_configuration.selectionLimit; }
  QStringList nameFilters() const override;

 private:
  const Configuration m_configuration;
};
