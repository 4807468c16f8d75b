/*
 * Narrows the file picker to documents: the dialog filter comes from the extensions given at
 * construction, and each picked file is handed over as a fresh temporary copy.
 */
#include "platform/kit/DocumentPicker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

DocumentPicker::DocumentPicker(const QStringList& contentTypes) : m_contentTypes(contentTypes) {
  setObjectName("documentPicker");
}

QStringList DocumentPicker::nameFilters() const {
  QStringList patterns;
  for (const QString& type : m_contentTypes) patterns.append("*." + type);
  // Types pdf and xml give one filter, "Documents (*.pdf *.xml)".
  return {QStringLiteral("Documents (%1)").arg(patterns.join(' '))};
}

QUrl DocumentPicker::adopt(const QUrl& picked) const {
  const QFileInfo source(picked.toLocalFile());
  // A name of our own, so that nothing in the picked name reaches the path but its kind.
  const QString copy = QDir::temp().filePath(QStringLiteral("velunora-import-%1.%2")
                                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces),
                                                      source.suffix().toLower()));
  // The empty URL makes finishPicking leave this file out of what it hands over.
  if (!QFile::copy(source.absoluteFilePath(), copy)) return QUrl();
  return QUrl::fromLocalFile(copy);
}
