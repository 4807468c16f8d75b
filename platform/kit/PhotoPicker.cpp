/*
 * Hands a fixed Configuration to the file picker: its selection limit, and an image-extension
 * filter unless imagesOnly is off.
 */
#include "platform/kit/PhotoPicker.h"

PhotoPicker::PhotoPicker(const Configuration& configuration) : m_configuration(configuration) {
  setObjectName("photoPicker");
}

QStringList PhotoPicker::nameFilters() const {
  if (!m_configuration.imagesOnly) return {QStringLiteral("All files (*)")};
  return {QStringLiteral("Images (*.jpg *.jpeg *.png *.heic *.tif *.tiff *.bmp *.webp)")};
}
