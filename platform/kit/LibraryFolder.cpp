#include "platform/kit/LibraryFolder.h"

#include <QDir>
#include <QStandardPaths>

QString LibraryFolder::path() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  return folder.isEmpty() ? folder : QDir::cleanPath(folder);
}
