// The document picker: one file of the given kinds (PDF, XML), opened as a copy: the owner gets a
// copy in the temporary folder that it may keep, change or delete; the picked file stays untouched.
// A file that cannot be copied is left out. Main thread only.
#pragma once

#include "platform/kit/FilePicker.h"

class DocumentPicker : public FilePicker {
  Q_OBJECT
 public:
  // contentTypes: file extensions without the dot ("pdf", "xml").
  explicit DocumentPicker(const QStringList& contentTypes);

  const QStringList& contentTypes() const { return m_contentTypes; }
  int selectionLimit() const override { return 1; }
  QStringList nameFilters() const override;

 protected:
  QUrl adopt(const QUrl& picked) const override;

 private:
  const QStringList m_contentTypes;
};
